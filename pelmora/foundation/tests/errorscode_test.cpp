/*
 * Sends errors through ErrorsCode::ErrorHandler and checks where they end up: the message box, the
 * row in the error log, the call to the trace server and the state in prog(). The fixture puts
 * fakes where the routine meets the main window and the trace server, so a test hands in an error
 * and then reads what the fakes, the boxes and the log table recorded. prog(), the registered
 * trace server and the window link outlive a single test, so setup builds them and teardown undoes
 * them. A box must be announced with expectBox before the call that shows it.
 */
#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/log_tables.h"
#include "platform/com/hresult.h"
#include "platform/rlx/rlx.h"
#include "platform/testsupport/testenv.h"

#include <QStringList>

#include <memory>

namespace {

// Error numbers are signed, while result codes are written here as unsigned hex: hr(0x80042229) is
// -2147212759, the number one case below expects as text. Without the cast the braced case tables
// would not compile, because the constant does not fit an int32_t.
constexpr int32_t hr(uint32_t v)
{
    return static_cast<int32_t>(v);
}

// Stores each call as one list of five texts with the method name first. Index 4 is therefore the
// last argument, which for setErrorItem is the error's text.
struct FakeTrace : Allgemein::TraceServer {
    std::vector<QStringList> calls;
    void invoke(const QString& method, const QString& a, const QString& b, const QString& c,
                const QString& d) override
    {
        calls.push_back({method, a, b, c, d});
    }
};

// Counts what the routine does to the main window. The single flag answers for visible and enabled
// together, so a test cannot tell the two apart.
struct FakeMainWindow : ErrorsCode::MainWindowLink {
    bool visible = true;
    int focus = 0;
    int clearToolDisabled = 0;
    bool isVisibleAndEnabled() const override { return visible; }
    void setFocus() override { ++focus; }
    void disableClearTool() override { ++clearToolDisabled; }
};

// Phone objects that only count their release.
struct FakeAtc : rlx::IATC {
    using HRESULT = com::HRESULT;
    using BSTR = com::BSTR;
    static constexpr HRESULT E_NOTIMPL = com::E_NOTIMPL;
    // Points to a counter in the test, because the object itself is gone when the count is read.
    // The counter has to outlive the last reference to the object.
    int* released;
    explicit FakeAtc(int* r) : released(r) {}
    ~FakeAtc() override { ++*released; }
    HRESULT SetPort(const BSTR&) override { return E_NOTIMPL; }
    HRESULT SetSMSOptions(const com::VARIANT&, const BSTR&) override { return E_NOTIMPL; }
    HRESULT GetManufacturer(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetPhoneName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetRange(int32_t, int32_t*, int32_t*) override { return E_NOTIMPL; }
    HRESULT SetSoundMode(int32_t) override { return E_NOTIMPL; }
    HRESULT SetRingTone(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT WriteMelody(int32_t, com::IStream*) override { return E_NOTIMPL; }
    HRESULT PlayRingTone() override { return E_NOTIMPL; }
    HRESULT StopRingTone() override { return E_NOTIMPL; }
    HRESULT ReadPicture(com::VARIANT*) override { return E_NOTIMPL; }
    HRESULT WritePicture(const com::VARIANT&) override { return E_NOTIMPL; }
    HRESULT ReadCalendarEntry(int32_t, BSTR*) override { return E_NOTIMPL; }
    HRESULT WriteCalendarEntry(int32_t, const BSTR&) override { return E_NOTIMPL; }
    HRESULT DeleteCalendarEntry(int32_t) override { return E_NOTIMPL; }
    HRESULT GetSoundMode(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetRingTone(int32_t*, int32_t*) override { return E_NOTIMPL; }
    HRESULT SetLanguage(int32_t) override { return E_NOTIMPL; }
};

// Counts its release in the same way as FakeAtc. The calls only answer E_NOTIMPL, as the test is
// about dropping the object and not about using it.
struct FakeStore : rlx::IRLXFileStore {
    int* released;
    explicit FakeStore(int* r) : released(r) {}
    ~FakeStore() override { ++*released; }
    com::HRESULT DeleteFile(const com::BSTR&) override { return com::E_NOTIMPL; }
    com::HRESULT ListFiles(const com::BSTR&, int32_t, com::VARIANT*) override { return com::E_NOTIMPL; }
    com::HRESULT OpenFile(const com::BSTR&, com::ComPtr<com::IStream>*) override { return com::E_NOTIMPL; }
    com::HRESULT WriteFile(const com::BSTR&, const com::VARIANT&, int32_t) override { return com::E_NOTIMPL; }
};

class ErrorRoutine : public testsupport::TestEnv {
protected:
    // prog().reset() comes before the English texts are filled in, since they live in prog() and
    // the reset would take them away again. The reports are cleared last, so that a test starts
    // with none.
    void SetUp() override
    {
        TestEnv::SetUp();
        prog().reset();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        testsupport::useNewLogTables();
        trace = std::make_shared<FakeTrace>();
        Allgemein::registerRunningObject(Allgemein::TraceServerProgID, trace);
        ErrorsCode::setMainWindowLink(&mainWindow);
        ErrorsCode::installErrorRoutine(true);
        ErrorsCode::clearReports();
    }
    // The window link is a plain pointer to a member of this fixture, so it has to be unset before
    // the fixture is destroyed. The routine is switched off first, while everything it uses is
    // still in place.
    void TearDown() override
    {
        ErrorsCode::installErrorRoutine(false);
        ErrorsCode::setMainWindowLink(nullptr);
        Allgemein::revokeRunningObject(Allgemein::TraceServerProgID);
        ErrorsCode::clearReports();
        prog().reset();
        TestEnv::TearDown();
    }

    // Rows count from 1, so RecordCount() is the index of the newest row. Column 2 holds the
    // description; the number is in column 1, the module in 3 and the procedure in 4, as
    // ATrapFeedsTheRoutine reads them.
    QString lastLogDesc()
    {
        auto& log = *prog().ErrorLogRecordset;
        return log.valueAt(log.RecordCount(), 2).toString();
    }

    std::shared_ptr<FakeTrace> trace;
    FakeMainWindow mainWindow;
};

// Builds an expected text from ids of the English table, so the cases need not repeat its wording:
// {711, 712} gives text 711, a line break and text 712. An id the table lacks would add an empty
// part, not an error.
QString texts(std::initializer_list<int> ids)
{
    QStringList parts;
    for (int id : ids)
        parts << LanguageTexts::english().value(id);
    return parts.join("\r\n");
}

TEST_F(ErrorRoutine, NumberModuleAndModelGiveTheBoxAndLogTexts)
{
    struct Case {
        int32_t number;
        const char* modul;
        const char* model;
        QString text;
    };
    // Number, module and model decide the text together, and names compare with their case:
    // 0x80070005 gives 720 and 721 only for RLX with KV62, but 726 for kv62 or for ATC. Likewise
    // 0x80042016 is a named result for ATC and plain 722 for atc or Mobile. The last rows mark the
    // edges of the numbers that fall back to 722: -2001 and -2147483647 still get it, while -2000
    // and 0x80000000 (-2147483648) get no text.
    const Case cases[] = {
        {-1988, "Mobile", "", ""},
        {-1987, "MOSOutlook", "", texts({714, 715, 716})},
        {-1996, "vCal", "", ""},
        {462, "ATC", "", texts({717, 718, 719})},
        {hr(0x80004005), "RLX", "", texts({723, 713})},
        {hr(0x80010001), "ATC", "", texts({724, 713})},
        {hr(0x80070005), "RLX", "KV62", texts({720, 721})},
        {hr(0x80070005), "RLX", "kv62", texts({726})},
        {hr(0x80070005), "ATC", "KV62", texts({726})},
        {hr(0x80070002), "Mobile", "", texts({711, 712})},
        {hr(0x9074010F), "MOSOutlook", "", texts({714, 715})},
        {hr(0x80042016), "ATC", "", "ATC_E_NOTFOUND"},
        {hr(0x80042000), "ATC", "", "ATC_E_PHONEFAILURE"},
        {hr(0x80042014), "ATC", "", "ATC_E_MEMORYFULL"},
        {hr(0x80042230), "ATC", "", "ATC_E_FEATUREPUKREQUIRED"},
        {hr(0x80042003), "ATC", "", texts({722})},
        {hr(0x80042016), "atc", "", texts({722})},
        {hr(0x80042016), "Mobile", "", texts({722})},
        {hr(0x80042229), "ATC", "", "-2147212759"},
        {hr(0x80070002), "ATC", "", texts({711, 712})},
        {-2001, "X", "", texts({722})},
        {-2147483647, "X", "", texts({722})},
        {hr(0x80000000), "X", "", ""},
        {-2000, "X", "", ""},
        {6, "X", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        SCOPED_TRACE(c.modul);
        prog().MobileModel = QString::fromLatin1(c.model);
        const QString number = QString::number(c.number);
        // The layout stays the same when there is no text. Number 6 gives "Description:", an empty
        // line, "Number:6" and then the raiser's description on a line of its own.
        const QString box = "Description:" + c.text + "\r\n\r\nNumber:" + number + "\r\nraised\r\n";
        expectBox(box);
        ErrorsCode::ErrorHandler(vb::Error(c.number, "raised"), c.modul, "Proc");
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().prompt, box);
        EXPECT_EQ(boxes.shown().back().title, "Pelmora");
        EXPECT_EQ(boxes.shown().back().style, msgbox::vbOKOnly | msgbox::vbExclamation);
        // Asks for the same text without handling an error. The totals after the loop equal the
        // number of cases, so this call must add no log row and no count.
        EXPECT_EQ(ErrorsCode::ErrorHandlerText(c.number, c.modul), c.text);
        // The log keeps every line on one, each followed by a blank.
        QString logged;
        // Line breaks become blanks, and the last line gets one too: text 720 and 721 are logged
        // as "720-text 721-text : raised ". With no text the row holds just "raised ", without the
        // colon.
        for (const QString& line :
             (c.text.isEmpty() ? QString("raised") : c.text + " : raised").split("\r\n"))
            logged += line + ' ';
        EXPECT_EQ(lastLogDesc(), logged);
        EXPECT_EQ(trace->calls.back(), (QStringList{"setErrorItem", c.modul, "Proc", number, c.text}));
    }
    // One row, one count and one focus call for each case: the routine handles every error once,
    // with a text or without.
    EXPECT_EQ(prog().ProgramErrorCount, static_cast<int16_t>(std::size(cases)));
    EXPECT_EQ(prog().ErrorLogRecordset->RecordCount(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(mainWindow.focus, static_cast<int>(std::size(cases)));
}

// The phone's results keep their names whatever another library registers.
TEST_F(ErrorRoutine, PhoneResultNamesAreTheRoutinesOwn)
{
    // Registers a foreign name for a number the routine knows. The text must still be
    // ATC_E_NOTFOUND, so it cannot come from this shared table.
    com::registerResultName(hr(0x80042016), "PIM_E_ELSEWHERE");
    EXPECT_EQ(ErrorsCode::ErrorHandlerText(hr(0x80042016), "ATC"), "ATC_E_NOTFOUND");
    // Puts the phone's name back, so that the test leaves no foreign name behind.
    com::registerResultName(hr(0x80042016), "ATC_E_NOTFOUND");
}

TEST_F(ErrorRoutine, ExtraTextFollowsOnItsOwnLine)
{
    expectBox("Description:ATC_E_NOTFOUND\r\nCOM1\r\n");
    ErrorsCode::ErrorHandler(vb::Error(hr(0x80042016), "d"), "ATC", "P", "COM1");
    // With no text for the number, the line break before the extra text still stands, so the box
    // shows an empty description and the file below it. The trace gets the same joined text, line
    // break included.
    expectBox("Description:\r\nLng\\PLMRES0407.dll\r\n");
    ErrorsCode::ErrorHandler(vb::Error(-1988, "d"), "X", "P", "Lng\\PLMRES0407.dll");
    EXPECT_EQ(trace->calls.back()[4], "\r\nLng\\PLMRES0407.dll");
}

// What the user was doing follows the box's own text; the supposed cause
// and the advice only where the error's own text gives none: one cause and
// one advice in every box. The log keeps the error's own text.
TEST_F(ErrorRoutine, AUserActionAddsWhatFailedAndOnlyTheCauseAndAdviceTheErrorLacks)
{
    const QString what = "Reading the calendar from the mobile failed.";
    const QString cause = "The mobile did not answer.";
    const QString advice = "Check the mobile.";
    struct Case {
        int32_t number;
        const char* modul;
        QString description;
        QString added;
    };
    const QString generic = "Automation error";
    // The first line of each expected addition is always what failed. A bare result name or text
    // 722 explains nothing, so cause and advice both follow. A description with the raiser's own
    // words, or a text that states a cause, drops the supposed cause and keeps the advice; 462 has
    // both already and gets neither.
    const Case cases[] = {
        {hr(0x80042001), "ATC", generic, what + "\r\n" + cause + "\r\n" + advice}, // a result's name alone
        {hr(0x80042003), "ATC", generic, what + "\r\n" + cause + "\r\n" + advice}, // communication failed
        // The raiser's own words name the cause.
        {hr(0x80042001), "ATC", "No mobile is connected to the PC.", what + "\r\n" + advice},
        {hr(0x80070002), "Mobile", "raised", what + "\r\n" + advice}, // its own cause
        {hr(0x80004005), "RLX", "raised", what + "\r\n" + advice},    // its own cause
        {462, "ATC", "raised", what},                                    // its own cause and advice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString() + " " + std::to_string(c.number));
        // The action holds for as long as this object lives. It ends with each turn of the loop,
        // so texts do not pile up and the call after the loop runs without one.
        const ErrorsCode::UserAction doing(what, cause, advice);
        expectBox("Description:");
        ErrorsCode::ErrorHandler(vb::Error(c.number, c.description), c.modul, "Proc");
        ASSERT_FALSE(boxes.shown().empty());
        const QString own = "Description:" + ErrorsCode::ErrorHandlerText(c.number, c.modul) + "\r\n\r\nNumber:" +
                            QString::number(c.number) + "\r\n" + c.description + "\r\n";
        // The addition stands after an empty line, below the complete box text. For 462 it is only
        // the line about what failed.
        EXPECT_EQ(boxes.shown().back().prompt, own + "\r\n" + c.added + "\r\n");
        EXPECT_FALSE(lastLogDesc().contains(what)) << lastLogDesc().toStdString();
    }
    // Without the action the box is the error's own.
    expectBox("Description:");
    ErrorsCode::ErrorHandler(vb::Error(462, "raised"), "ATC", "Proc");
    EXPECT_FALSE(boxes.shown().back().prompt.contains(what));
}

TEST_F(ErrorRoutine, BoxSuppression)
{
    struct Case {
        const char* what;
        bool silent;
        QString description;
        int32_t number;
        bool box;
    };
    // The order of the rows matters, as they share one program state. Number 5 with "d" shows a
    // box in the first row but not in the fifth, because the provider failure before it has raised
    // the suppress counter.
    const Case cases[] = {
        {"plain", false, "d", 5, true},
        {"silent run", true, "d", 5, false},
        {"tilde", false, "a~b", 5, false},
        {"first provider failure", false, "d", hr(0xA504011D), false},
        {"any error after it", false, "d", 5, false},
        {"the other provider failure", false, "d", hr(0x98A4011D), false},
    };
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flags in prog() use -1 for true and 0 for false.
        prog().GlobalCommandSilent = c.silent ? -1 : 0;
        const size_t before = boxes.shown().size();
        if (c.box)
            expectBox("Number:");
        ErrorsCode::ErrorHandler(vb::Error(c.number, c.description), "M", "P");
        EXPECT_EQ(boxes.shown().size(), before + (c.box ? 1 : 0));
        // Traced and logged either way.
        EXPECT_EQ(prog().ErrorLogRecordset->RecordCount(), ++rows);
        EXPECT_EQ(trace->calls.size(), static_cast<size_t>(rows));
    }
    // Only the two provider failures count. The silent run, the tilde and the plain error between
    // the failures leave the counter alone.
    EXPECT_EQ(prog().ErrorBoxSuppressCount, 2);
    // Listing the Outlook contact folders clears the counter: boxes come again.
    prog().ErrorBoxSuppressCount = 0;
    expectBox("Number:5");
    ErrorsCode::ErrorHandler(vb::Error(5, "d"), "M", "P");
}

TEST_F(ErrorRoutine, FirstReportSetsCanBeUnloadAlsoInSilentRuns)
{
    prog().GlobalCommandSilent = -1;
    EXPECT_EQ(prog().GlobalCanBeUnload, 0);
    // Number 0 is no error: it leaves no report and does not touch the flag. The next call, with
    // number 5, sets the flag to -1 although no box may be shown.
    ErrorsCode::ErrorHandler(vb::Error(0, ""), "M", "P");
    EXPECT_EQ(prog().GlobalCanBeUnload, 0);
    EXPECT_TRUE(ErrorsCode::reports().empty());
    ErrorsCode::ErrorHandler(vb::Error(5, "d"), "M", "P");
    EXPECT_EQ(prog().GlobalCanBeUnload, -1);
}

TEST_F(ErrorRoutine, ServerGoneReleasesThePhoneReferences)
{
    int atcReleased = 0, storeReleased = 0;
    // prog() holds the only reference to each object, so a count of 1 below proves that the object
    // was really destroyed and not just forgotten in one place.
    prog().ATCObject = std::make_shared<FakeAtc>(&atcReleased);
    prog().RLXFileStore = std::make_shared<FakeStore>(&storeReleased);
    prog().GlobalCommandSilent = -1;

    // An ordinary phone error must keep both references. Only the loss of the server makes them
    // useless.
    ErrorsCode::ErrorHandler(vb::Error(hr(0x80042016), "d"), "ATC", "P");
    EXPECT_TRUE(prog().ATCObject && prog().RLXFileStore);
    EXPECT_EQ(mainWindow.clearToolDisabled, 0);

    ErrorsCode::ErrorHandler(vb::Error(vb::err::RemoteServerGone, "d"), "ATC", "P");
    EXPECT_FALSE(prog().ATCObject);
    EXPECT_FALSE(prog().RLXFileStore);
    EXPECT_EQ(atcReleased, 1);
    EXPECT_EQ(storeReleased, 1);
    EXPECT_EQ(mainWindow.clearToolDisabled, 1);
    // Without references and without a main window the error is still handled.
    ErrorsCode::setMainWindowLink(nullptr);
    ErrorsCode::ErrorHandler(vb::Error(vb::err::RemoteServerGone, "d"), "ATC", "P");
    EXPECT_EQ(prog().ErrorLogRecordset->RecordCount(), 3);
}

TEST_F(ErrorRoutine, FocusOnlyToAVisibleEnabledMainWindow)
{
    // The box still has to come; only the focus call is left out.
    mainWindow.visible = false;
    expectBox("Number:");
    ErrorsCode::ErrorHandler(vb::Error(5, "d"), "M", "P");
    EXPECT_EQ(mainWindow.focus, 0);
}

TEST_F(ErrorRoutine, WithoutTraceServerOrTablesTheBoxStillComes)
{
    Allgemein::revokeRunningObject(Allgemein::TraceServerProgID);
    // Without the tables there is no row, and ProgramErrorCount stays 0 as well: the count goes
    // with the log and not with the box.
    prog().ADOAvailable = 0;
    expectBox("Number:5");
    ErrorsCode::ErrorHandler(vb::Error(5, "d"), "M", "P");
    EXPECT_TRUE(trace->calls.empty());
    EXPECT_EQ(prog().ErrorLogRecordset->RecordCount(), 0);
    EXPECT_EQ(prog().ProgramErrorCount, 0);
}

TEST_F(ErrorRoutine, ATrapFeedsTheRoutine)
{
    prog().GlobalCommandSilent = -1;
    // The raised 6 does not leave trapped(); the caller gets the fallback value 7. The log row
    // shows that the error went through the routine under the module and procedure given here.
    EXPECT_EQ(trapped("logModul", "LogInit", 7, []() -> int { vb::Raise(6); }), 7);
    auto& log = *prog().ErrorLogRecordset;
    EXPECT_EQ(log.valueAt(1, 1).toString(), "6");
    EXPECT_EQ(log.valueAt(1, 3).toString(), "logModul");
    EXPECT_EQ(log.valueAt(1, 4).toString(), "LogInit");
}

TEST(TraceHooks, PassTheirTextsInOrderAndIgnoreFailures)
{
    struct Throwing : Allgemein::TraceServer {
        void invoke(const QString&, const QString&, const QString&, const QString&, const QString&) override
        {
            vb::Raise(5);
        }
    };
    auto fake = std::make_shared<FakeTrace>();
    Allgemein::TraceVarItem("GlobalCanBeUnload", "-1", "M", "P"); // not running: nothing
    // Registered under an id written out here and not through the constant; the hooks must find
    // the server all the same.
    Allgemein::registerRunningObject("tarvex.server", fake);
    Allgemein::TraceDumpItem("", "12", "BEGIN:VCARD", "Send vCard:");
    Allgemein::TraceVarItem("GlobalCanBeUnload", "-1", "M", "P");
    // Two calls and not three: the one made before the registration left nothing behind, and
    // nothing was kept for later.
    EXPECT_EQ(fake->calls, (std::vector<QStringList>{{"setDumpItem", "", "12", "BEGIN:VCARD", "Send vCard:"},
                                                     {"setVarItem", "GlobalCanBeUnload", "-1", "M", "P"}}));
    Allgemein::registerRunningObject(Allgemein::TraceServerProgID, std::make_shared<Throwing>());
    // The server raises error 5 inside this call. Nothing is checked afterwards, as an exception
    // that got out would itself fail the test.
    Allgemein::TraceErrorItem("M", "P", "5", "t");
    Allgemein::revokeRunningObject(Allgemein::TraceServerProgID);
}

} // namespace
