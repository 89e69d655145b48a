// A connection applies the suite's settings when it is made; the live
// connections receive a new port or new SMS options together.

#include "dravick_fixture.h"

#include "platform/rlx/testing/phone_double.h"

#include <QFile>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace dravicktest;

namespace {

// Builds the log line of a successful SetSMSOptions call. The 16 bytes are written as 32 hex
// digits, lowest byte of each number first, so 12 reads 0c000000. As S_OK is part of the line, a
// refused call cannot match it.
QString smsLine(const char* validityHex, const char* centre)
{
    return QStringLiteral("8 SetSMSOptions bytes(16:%1) \"%2\" -> S_OK")
        .arg(QLatin1String(validityHex), QLatin1String(centre));
}

// The suite key's values of one case; a missing member is a missing value.
struct SuiteValues {
    // 0x0407 is the 1031 that the expected SetLanguage line shows.
    std::optional<uint32_t> language = 0x0407;
    std::optional<uint32_t> smsvp = 1;
    std::optional<uint32_t> useSmsc = 2;
    std::optional<QString> smscNr = QStringLiteral("+491710760000");
    std::optional<QString> port = QStringLiteral("COM1");
};

// Each case fills the registry from one SuiteValues, makes a connection and compares the calls it
// sent. The cases with a missing value expect an empty log and the result 0, except for the
// language, which has a default.
TEST_F(DravickTest, TheRegistryDecidesWhatIsSentAtConnect)
{
    // Starts from the complete set and applies one change, so each case differs from the first in
    // a single value.
    const auto with = [](auto change) {
        SuiteValues v;
        change(v);
        return v;
    };
    const QString language = QStringLiteral("48 SetLanguage 1031 -> S_OK");
    const QString port = QStringLiteral("7 SetPort \"COM1\" -> S_OK");
    const char* const centre = "+491710760000";
    const struct {
        const char* what;
        SuiteValues values;
        QStringList calls;
        int result;
    } cases[] = {
        {"SMSVP 1 and the service centre",
         SuiteValues{},
         {language, port, smsLine("0c000000000000000000000000000000", centre)},
         1},
        {"SMSVP 2",
         with([](SuiteValues& v) { v.smsvp = 2; }),
         {language, port, smsLine("90000000000000000000000000000000", centre)},
         1},
        {"SMSVP 3",
         with([](SuiteValues& v) { v.smsvp = 3; }),
         {language, port, smsLine("00000000300000000000000000000000", centre)},
         1},
        {"SMSVP 4",
         with([](SuiteValues& v) { v.smsvp = 4; }),
         {language, port, smsLine("00000000000000000700000000000000", centre)},
         1},
        {"SMSVP outside the table",
         with([](SuiteValues& v) { v.smsvp = 9; }),
         {language, port, smsLine("00000000000000000000000000000000", centre)},
         1},
        {"UseSMSC 1 sends an empty number",
         with([](SuiteValues& v) { v.useSmsc = 1; }),
         {language, port, smsLine("0c000000000000000000000000000000", "")},
         1},
        {"Language missing: 2057",
         with([](SuiteValues& v) { v.language.reset(); }),
         {QStringLiteral("48 SetLanguage 2057 -> S_OK"), port,
          smsLine("0c000000000000000000000000000000", centre)},
         1},
        {"UseSMSC 2 without SMSCNr sends nothing", with([](SuiteValues& v) { v.smscNr.reset(); }), {}, 0},
        {"UseSMSC missing sends nothing", with([](SuiteValues& v) { v.useSmsc.reset(); }), {}, 0},
        {"SMSVP missing sends nothing", with([](SuiteValues& v) { v.smsvp.reset(); }), {}, 0},
        {"Port missing sends nothing, not even the language",
         with([](SuiteValues& v) { v.port.reset(); }),
         {},
         0},
        {"a port longer than 254 characters is missing",
         with([](SuiteValues& v) { v.port = QString(255, u'P'); }),
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty store; otherwise a value missing in this case would still be there
        // from the one before.
        QFile::remove(registry::storePath());
        if (c.values.language)
            setNumber(QStringLiteral("Language"), *c.values.language);
        if (c.values.smsvp)
            setNumber(QStringLiteral("SMSVP"), *c.values.smsvp);
        if (c.values.useSmsc)
            setNumber(QStringLiteral("UseSMSC"), *c.values.useSmsc);
        if (c.values.smscNr)
            setText(QStringLiteral("SMSCNr"), *c.values.smscNr);
        // The synchroniser writes the value as PORT: names have no case.
        if (c.values.port)
            setText(QStringLiteral("PORT"), *c.values.port);
        // Emptied right before the construction, so the log holds just the calls this connection
        // makes.
        rlx::clearCallLog();
        CDravick connection;
        // Compared before bSetSettings runs below, which would add the same calls a second time.
        EXPECT_EQ(rlx::callLog(), c.calls);
        // The constructor drops the result of the settings, so they are applied once more to see
        // it.
        EXPECT_EQ(connection.bSetSettings(), c.result);
    }
}

TEST_F(DravickTest, TheFirstServerFailureEndsTheSettingsWithTheErrorBox)
{
    usualSettings();
    // The fault strikes once, so the later bSetSettings on the same connection can succeed.
    addFault(QStringLiteral("SetPort hr=ATC_E_PHONEFAILURE times=1"));
    // 0x80042000 lies 0x1E00 above 0x80040200, which is the 7680 in the text.
    expectBox(QStringLiteral("Error -2147213312 (0x80042000):\nIDispatch error #7680"));
    CDravick connection;
    // There is no SetSMSOptions line: the refused port left the try block before that call.
    EXPECT_EQ(rlx::callLog(), (QStringList{QStringLiteral("48 SetLanguage 1031 -> S_OK"),
                                           QStringLiteral("7 SetPort \"COM1\" -> ATC_E_PHONEFAILURE")}));
    // One refused call gives one box; the step that was skipped adds none.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("CVN 5.0"));
    EXPECT_EQ(boxes.shown()[0].icon(), msgbox::vbCritical);
    // The connection is made all the same and works with the next settings.
    EXPECT_EQ(connection.bSetSettings(), 1);

    // Without the suite key the calls still go out, with an empty port the
    // phone refuses.
    QFile::remove(registry::storePath());
    expectBox(QStringLiteral("Error -2147024809 (0x80070057):\nNo port is named for the mobile; the PC's ports are COM1"));
    rlx::clearCallLog();
    // The 0 comes from the phone refusing the port. The absent key by itself leaves the result at
    // 1, because the reading is skipped as a whole.
    EXPECT_EQ(connection.bSetSettings(), 0);
    EXPECT_EQ(rlx::callLog(), (QStringList{QStringLiteral("48 SetLanguage 2057 -> S_OK"),
                                           QStringLiteral("7 SetPort \"\" -> E_INVALIDARG")}));
}

TEST_F(DravickTest, AValidityArrayThatCannotBeMadeSkipsOnlyTheSmsOptions)
{
    usualSettings();
    CDravick connection;
    rlx::clearCallLog();
    // Access to the array's bytes fails once, after the array itself was created.
    com::failAccessData(com::E_OUTOFMEMORY, 1);
    expectBox(QStringLiteral("Error -2147024882 (0x8007000e):\nNot enough memory"));
    // The converter catches its own error and shows the box, so bSetSettings sees no exception and
    // its result stays 1.
    EXPECT_EQ(connection.bSetSettings(), 1);
    // The two calls are the language and the port.
    EXPECT_EQ(rlx::callLog().size(), 2);

    // What the output held before is replaced, not kept beside.
    int32_t validity[4] = {1, 2, 3, 4};
    // The old content is longer than the new, so left-over bytes would show in the comparison
    // below.
    com::VARIANT out = com::variantFromBytes(QByteArray(100, 'x'));
    EXPECT_EQ(connection.bLongValidPeriodSMSToVariant(validity, out), 1);
    QByteArray bytes;
    ASSERT_TRUE(com::bytesFromVariant(out, &bytes));
    // Four numbers of four bytes each, lowest byte first: 1 reads 01000000.
    EXPECT_EQ(bytes.toHex(), QByteArray("01000000020000000300000004000000"));
}

TEST_F(DravickTest, ConnectionFailuresAndAnEmptyPhoneObject)
{
    usualSettings();
    const struct {
        const char* what;
        const char* rule;
        ConnectMobileErrors code;
    } cases[] = {
        {"out of memory", "create class=ATCPhone hr=E_OUTOFMEMORY times=1", OutOfMemory},
        {"another failure", "create class=ATCPhone hr=E_FAIL times=1", CreateFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fault is used up by one creation, so each case meets its own rule and not the one
        // before.
        addFault(QString::fromLatin1(c.rule));
        try {
            CDravick connection;
            ADD_FAILURE() << "no exception";
        } catch (const CConnectMobileException& e) {
            EXPECT_EQ(e.GetError(), c.code);
            // The code has to survive a copy, since exceptions may be copied on their way to a
            // handler.
            const CConnectMobileException copy(e);
            EXPECT_EQ(copy.GetError(), c.code);
        }
        // The constructor enters the object in the list only after connecting, so a failed
        // construction leaves no entry.
        EXPECT_EQ(CDravick::LiveConnectionCount(), 0);
    }
    rlx::unregisterServer();
    // With the class unregistered there is nothing to create, and the constructor throws without
    // any fault rule.
    EXPECT_THROW(CDravick(), CConnectMobileException);
    EXPECT_EQ(CConnectMobileException().GetError(), CreateFailed);

    // The server is registered again because the rest needs a connection that succeeds before its
    // phone object is taken away.
    rlx::registerServer(m_dir);
    CDravick connection;
    connection.m_ptrIAtc.reset();
    try {
        // The call through the emptied pointer has to end in a COM error, not in a null
        // dereference.
        connection.m_ptrIAtc->PlayRingTone();
        ADD_FAILURE() << "no exception";
    } catch (const com::_com_error& e) {
        EXPECT_EQ(e.Error(), com::E_POINTER);
    }
}

// A phone object that notes every call with its own number.
class NotingPhone final : public rlx::testing::PhoneDouble {
public:
    // The log and the counter belong to the test and are only pointed to, so they must outlive the
    // phone object. The counter goes up here and down in the destructor, which lets a test see
    // whether every phone object was released.
    explicit NotingPhone(int number, QStringList* log, int* alive)
        : PhoneDouble(com::E_NOTIMPL), m_number(number), m_log(log), m_alive(alive)
    {
        ++*m_alive;
    }
    ~NotingPhone() override { --*m_alive; }
    // The answer SetPort gives; the call is noted first, so a refused one still appears in the
    // log.
    com::HRESULT failSetPort = com::S_OK;

    com::HRESULT SetPort(const com::BSTR& port) override
    {
        note(QStringLiteral("SetPort ") + port);
        return failSetPort;
    }
    com::HRESULT SetSMSOptions(const com::VARIANT& v, const com::BSTR& centre) override
    {
        QByteArray bytes;
        com::bytesFromVariant(v, &bytes);
        note(QStringLiteral("SetSMSOptions %1 %2").arg(QString::fromLatin1(bytes.toHex()), centre));
        return com::S_OK;
    }
    // Succeeds without a note. A failure here would end bSetSettings at its first call and show a
    // box for each connection made.
    com::HRESULT SetLanguage(int32_t) override { return com::S_OK; }

private:
    void note(const QString& what) { *m_log << QStringLiteral("#%1 %2").arg(m_number).arg(what); }
    int m_number;
    QStringList* m_log;
    int* m_alive;
};

// Puts numbered NotingPhones in the place of the real phone object, so the log tells which
// connection was reached and in which order.
class LiveConnections : public DravickTest {
protected:
    void SetUp() override
    {
        DravickTest::SetUp();
        com::RegisterClassObject(rlx::CLSID_ATCPhone, {}, [this](com::ComPtr<com::IUnknown>* out) {
            // Numbers start at 1 and go up with each creation, also when an existing connection
            // connects again.
            auto phone = std::make_shared<NotingPhone>(++m_made, &m_calls, &m_alive);
            // Kept as a weak pointer, so the list does not hold the phone alive and expired()
            // tells when its last connection let go.
            m_phones.push_back(phone);
            *out = phone;
            return com::S_OK;
        });
    }
    // The calls a port change makes, in order.
    QStringList portChange(const QString& port)
    {
        m_calls.clear();
        // Reset by hand, because without a new construction a 1 from an earlier change would
        // remain.
        CDravick::m_bSetComPort = 0;
        if (!m_any)
            m_any = std::make_unique<CDravick>();
        // The construction above may have sent settings of its own; only the calls of the change
        // itself are to be returned.
        m_calls.clear();
        m_any->SelectPortForAllInstances(port);
        return m_calls;
    }

    QStringList m_calls;
    int m_made = 0;
    int m_alive = 0;
    // Number n stands at index n - 1.
    std::vector<std::weak_ptr<NotingPhone>> m_phones;
    // Declared last and so destroyed first, while the log and the counter its phone object points
    // to still exist.
    std::unique_ptr<CDravick> m_any; // the object the operations are called on
};

// Follows one set of connections through destruction, copying, assignment and reconnection, and
// after each step reads from the noted numbers which phone objects a change reaches. The steps
// build on each other, so their order and the numbers in the comments matter.
TEST_F(LiveConnections, ThreeConnectionsCopiesAndAssignments)
{
    // Without a live connection (a copy is none) only the remembered port
    // changes.
    {
        auto original = std::make_unique<CDravick>(); // #1
        CDravick copy(*original);
        // The copy still holds the phone object, but the only list entry went with the original.
        original.reset();
        EXPECT_EQ(CDravick::LiveConnectionCount(), 0);
        m_calls.clear();
        // The method works on the list and not on the object it is called on, so even the copy's
        // own phone is not called.
        copy.SelectPortForAllInstances(QStringLiteral("COM9"));
        int32_t validity[4] = {12, 0, 0, 0};
        copy.SetSMSOptionsForAllInstances(validity, QString());
        EXPECT_EQ(m_calls, QStringList());
        EXPECT_EQ(CDravick::m_bstrPort, QStringLiteral("COM9"));
    }
    // A construction empties it again.
    CDravick::m_bstrPort = QStringLiteral("old");
    // Made and destroyed at once; it uses up number 2 and leaves no entry.
    std::make_unique<CDravick>().reset(); // #2
    EXPECT_EQ(CDravick::m_bstrPort, QString());

    auto a = std::make_unique<CDravick>(); // #3
    auto b = std::make_unique<CDravick>(); // #4
    auto c = std::make_unique<CDravick>(); // #5
    // Made here and not left to portChange, which fixes its place as the last of the four.
    m_any = std::make_unique<CDravick>();  // #6
    EXPECT_EQ(portChange(QStringLiteral("COM3")),
              (QStringList{"#3 SetPort COM3", "#4 SetPort COM3", "#5 SetPort COM3", "#6 SetPort COM3"}));
    EXPECT_EQ(CDravick::m_bstrPort, QStringLiteral("COM3"));

    // The middle one goes: the first and the third stay in order.
    b.reset();
    EXPECT_EQ(portChange(QStringLiteral("COM1")),
              (QStringList{"#3 SetPort COM1", "#5 SetPort COM1", "#6 SetPort COM1"}));

    // A copy shares the phone object, is not a live connection, and takes no
    // one's place when it goes.
    {
        CDravick copy(*a);
        EXPECT_EQ(copy.m_ptrIAtc.get(), a->m_ptrIAtc.get());
        EXPECT_EQ(portChange(QStringLiteral("COM3")),
                  (QStringList{"#3 SetPort COM3", "#5 SetPort COM3", "#6 SetPort COM3"}));
    }
    // The copy is gone by now; had its destructor erased an entry, one of these three would be
    // missing.
    EXPECT_EQ(portChange(QStringLiteral("COM1")),
              (QStringList{"#3 SetPort COM1", "#5 SetPort COM1", "#6 SetPort COM1"}));

    // Assigned another's phone object, a connection releases its own and
    // reaches the new one: nothing is called on a phone object that is gone.
    *c = *a;
    // Index 4 is phone #5, which only c held, so the assignment released it.
    EXPECT_TRUE(m_phones[4].expired());
    // #3 is called twice because the list holds connections, not phone objects, and a and c now
    // share one.
    EXPECT_EQ(portChange(QStringLiteral("COM3")),
              (QStringList{"#3 SetPort COM3", "#3 SetPort COM3", "#6 SetPort COM3"}));

    // Connected again, a connection keeps its place with its new phone object.
    a->bConnectMobile(); // #7
    // #7 stands where #3 stood for a, while #3 lives on through c.
    EXPECT_EQ(portChange(QStringLiteral("COM1")),
              (QStringList{"#7 SetPort COM1", "#3 SetPort COM1", "#6 SetPort COM1"}));

    // SMS options reach the same connections.
    m_calls.clear();
    // The third number fills bytes 8 to 11, so the 07 follows sixteen zero digits in the text
    // below.
    int32_t validity[4] = {0, 0, 7, 0};
    m_any->SetSMSOptionsForAllInstances(validity, QStringLiteral("+49"));
    const QString sms = QStringLiteral("SetSMSOptions 00000000000000000700000000000000 +49");
    EXPECT_EQ(m_calls, (QStringList{"#7 " + sms, "#3 " + sms, "#6 " + sms}));

    // One connection failing shows its box and the others still get the port.
    m_phones[2].lock()->failSetPort = com::E_FAIL;
    expectBox(QStringLiteral("Error -2147467259 (0x80004005):\nUnspecified error"));
    // #6 comes after the failing #3, which shows that the walk goes on past an error.
    EXPECT_EQ(portChange(QStringLiteral("COM3")),
              (QStringList{"#7 SetPort COM3", "#3 SetPort COM3", "#6 SetPort COM3"}));
    // An ordinary failure gets a box and leaves the flag alone; only RPC_E_WRONG_THREAD raises it.
    EXPECT_EQ(CDravick::m_bSetComPort, 0);

    a.reset();
    c.reset();
    m_any.reset();
    EXPECT_EQ(CDravick::LiveConnectionCount(), 0);
    // No connection is left, so no phone object may be either; a reference kept somewhere would
    // leave the counter above 0.
    EXPECT_EQ(m_alive, 0);
}

// Keeps a connection alive on a second thread while this one sends a port and SMS options to both.
// The flag and the two locked hand-overs fix the order, so the log can be compared line by line.
TEST_F(DravickTest, AConnectionOfAnotherThreadIsPassedOverWithoutABox)
{
    usualSettings();
    std::mutex mutex;
    std::condition_variable changed;
    bool made = false;
    bool done = false;
    std::thread other([&] {
        // Constructed and destroyed on this thread; the wait below keeps it alive while the main
        // thread makes its calls.
        CDravick theirs;
        std::unique_lock lock(mutex);
        made = true;
        changed.notify_all();
        // The wait gives the mutex up, which lets the main thread see made; the predicate covers
        // early wake-ups.
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock lock(mutex);
        // Ensures that the other connection is listed before ours; without it the order of the
        // logged calls could vary.
        changed.wait(lock, [&] { return made; });
    }
    // Its construction sets m_bSetComPort to 0, so the 1 checked below comes from the port change.
    CDravick ours;
    rlx::clearCallLog();
    ours.SelectPortForAllInstances(QStringLiteral("COM3"));
    EXPECT_EQ(CDravick::m_bSetComPort, 1);
    int32_t validity[4] = {12, 0, 0, 0};
    ours.SetSMSOptionsForAllInstances(validity, QStringLiteral("+49"));
    // The call to the other thread's phone is tried and refused first, and ours still follows, for
    // the port and for the SMS options alike.
    EXPECT_EQ(
        rlx::callLog(),
        (QStringList{QStringLiteral("7 SetPort \"COM3\" -> RPC_E_WRONG_THREAD"),
                     QStringLiteral("7 SetPort \"COM3\" -> S_OK"),
                     QStringLiteral("8 SetSMSOptions bytes(16:0c000000000000000000000000000000) \"+49\" -> "
                                    "RPC_E_WRONG_THREAD"),
                     smsLine("0c000000000000000000000000000000", "+49")}));
    {
        std::lock_guard lock(mutex);
        // Set under the lock, so the change cannot fall between the other thread's check of the
        // predicate and its sleep, where the notification would be lost.
        done = true;
    }
    changed.notify_all();
    other.join();
    // After the join the other connection's destructor has run, so only ours is still counted.
    EXPECT_EQ(CDravick::LiveConnectionCount(), 1);
}

} // namespace
