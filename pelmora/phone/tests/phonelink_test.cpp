// Pelmora's link to the phone server, run against the simulated phone: the
// phone-command object and its port, phone information, the file store and
// the port lists.
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "platform/errors/vberror.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/serial/mscomm.h"
#include "platform/system/cp1252.h"
#include "platform/testsupport/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using phonetesting::setPort;

// Stands in for the main window and keeps the last state of each panel and tool, so a test can
// look at what the phone code switched.
struct FakeWindow : Mobile::PhoneWindowLink {
    std::map<QString, bool> tools;
    std::map<QString, QString> panels;
    std::map<QString, QString> pictures;
    int menus = 0;
    void setStatusPanel(const QString& key, const QString& text, const QString& picture) override
    {
        // An empty picture leaves the earlier one in place, while the text is replaced each time.
        panels[key] = text;
        if (!picture.isEmpty())
            pictures[key] = picture;
    }
    void setToolEnabled(const QString& band, const QString& tool, bool enabled) override
    {
        // Band and tool are joined by a dot, because the same tool name occurs in more than one
        // band.
        tools[band + u'.' + tool] = enabled;
    }
    void SetMenus_Click() override { ++menus; }
};

// Each test gets a fresh program and a simulated phone kept as a folder, so the phone's files can
// be read and altered directly, past the server.
class PhoneLink : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        imageDir = home() + QStringLiteral("/phone");
        // description() is virtual and called here, not in a constructor, so a derived fixture can
        // choose the phone before it is made. The call log is cleared afterwards to leave out the
        // calls of the set-up.
        phonetesting::makePhone(imageDir, description());
        rlx::clearCallLog();
        setPort(QStringLiteral("COM1"));
        Mobile::setPhoneWindowLink(&window);
    }
    void TearDown() override
    {
        // The window is a member of the fixture, so its link is taken away first. The program's
        // state is reset before the server is unregistered, which lets go of its phone objects
        // while the server is still known.
        Mobile::setPhoneWindowLink(nullptr);
        ErrorsCode::installErrorRoutine(false);
        prog().reset();
        rlx::unregisterServer();
        FreshProgram::TearDown();
    }
    virtual rlx::PhoneDescription description() const { return {}; }
    // The SetPort calls the server saw since the last look.
    static QStringList portCalls()
    {
        QStringList calls;
        for (const QString& line : rlx::callLog())
            if (line.contains(QLatin1String("SetPort")))
                calls << line;
        rlx::clearCallLog();
        return calls;
    }
    std::vector<int32_t> reportedNumbers() const
    {
        std::vector<int32_t> numbers;
        for (const auto& r : ErrorsCode::reports())
            numbers.push_back(r.error.Number);
        return numbers;
    }
    void writeImageFile(const QString& relative, const QByteArray& bytes) const
    {
        // Writes past the server, as if the phone had changed the file itself. A failed ASSERT in
        // here leaves only this helper, not the test that called it.
        QFile f(imageDir + u'/' + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readImageFile(const QString& relative) const
    {
        QFile f(imageDir + u'/' + relative);
        // A file that is missing or cannot be opened gives an empty array, the same as an empty
        // file; the tests therefore compare with full contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString imageDir;
    FakeWindow window;
};

TEST_F(PhoneLink, StartUpMakesTheObjectAndTheFileStoreAndSendsThePort)
{
    prog().Port = QStringLiteral("COM1");
    EXPECT_TRUE(ATC::InitPhoneLink());
    EXPECT_TRUE(prog().ATCObject);
    EXPECT_TRUE(prog().RLXFileStore);
    EXPECT_EQ(portCalls().size(), 1);
    // The start-up port does not count as sent: the first command sends it.
    EXPECT_TRUE(ATC::SetATCPort());
    EXPECT_EQ(portCalls().size(), 1);
    EXPECT_EQ(prog().ATCPortActive, QStringLiteral("COM1"));
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(PhoneLink, WithoutTheServerStartUpFailsWithItsReport)
{
    // Without a registered server the command object cannot be made. The reference has to stay
    // empty, so that later code sees there is no phone link.
    rlx::unregisterServer();
    EXPECT_FALSE(ATC::InitPhoneLink());
    EXPECT_FALSE(prog().ATCObject);
    ASSERT_EQ(reportedNumbers(), std::vector<int32_t>{ErrorsCode::AppErrorCode::NoPhoneCommandObject});
    const auto& r = ErrorsCode::reports().front();
    EXPECT_EQ(r.modul, QStringLiteral("RLX"));
    EXPECT_EQ(r.proc, QStringLiteral("ATCTest"));
    EXPECT_EQ(r.error.Source, QStringLiteral("ATCTEST"));
    EXPECT_TRUE(r.error.Description.endsWith(prog().LanguageTexts[601] + QStringLiteral("\r\n") +
                                             prog().LanguageTexts[602]));
}

TEST_F(PhoneLink, ThePortIsSentOnlyWhenItChanged)
{
    struct Step {
        const char* registryPort;
        bool sent;
    } steps[] = {
        {"COM1", true},  // nothing sent yet
        {"COM1", false}, // unchanged
        {"COM3", true},  // changed
        {"com3", true},  // letter case counts as a change
        {"com3", false},
    };
    // The steps build on each other, since each is compared with the port sent by the step before.
    // "com3" is sent once after "COM3" and then not again.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.registryPort);
        setPort(QString::fromLatin1(s.registryPort));
        EXPECT_TRUE(ATC::SetATCPort());
        EXPECT_EQ(portCalls().size(), s.sent ? 1 : 0);
        EXPECT_EQ(prog().ATCPortActive, QString::fromLatin1(s.registryPort));
    }
}

TEST_F(PhoneLink, ARefusedPortIsReportedAndTriedAgainByTheNextCommand)
{
    ASSERT_TRUE(ATC::SetATCPort());
    setPort(QStringLiteral("COM9")); // not a port of this PC
    EXPECT_FALSE(ATC::SetATCPort());
    // The active port stays at COM1 because COM9 was never accepted. The setting still differs
    // from it, and that is what makes the next command send the port again.
    EXPECT_EQ(prog().ATCPortActive, QStringLiteral("COM1"));
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().modul, QStringLiteral("ATC"));
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("SetATCPort"));
    // Drops the calls made so far, so the 1 below can only be the second try.
    portCalls();
    EXPECT_FALSE(ATC::SetATCPort());
    EXPECT_EQ(portCalls().size(), 1);
}

TEST_F(PhoneLink, AfterTheServerWentAwayTheNextCommandWorksOnANewObjectWithItsPort)
{
    prog().GlobalCommandSilent = -1;
    // The error routine is switched off in the other tests unless they install it. It is needed
    // here because it clears the program's references when the server is gone.
    ErrorsCode::installErrorRoutine();
    ASSERT_TRUE(ATC::InitPhoneLink());
    ASSERT_TRUE(ATC::ATCInfo());
    // This copy keeps the old object alive. It is used below to show that the program went on with
    // a different object, which a released address could not prove.
    const auto oldObject = prog().ATCObject;
    portCalls();

    ASSERT_TRUE(rlx::PhoneImage(imageDir).setFaultPlan({QStringLiteral("gone")}));
    EXPECT_FALSE(ATC::ATCInfo());
    EXPECT_EQ(reportedNumbers(), std::vector<int32_t>{vb::err::RemoteServerGone});
    // The error routine let go of both references.
    EXPECT_FALSE(prog().ATCObject);
    EXPECT_FALSE(prog().RLXFileStore);

    // The port setting did not change, yet the new object must get it: the
    // phone answers only over its port.
    EXPECT_TRUE(ATC::ATCInfo());
    EXPECT_TRUE(prog().ATCObject);
    EXPECT_NE(prog().ATCObject, oldObject);
    EXPECT_TRUE(prog().RLXFileStore);
    // The new object has had no port yet although the setting is still COM1. Comparing the setting
    // alone would skip the call, so losing the object must also make the port count as not sent.
    EXPECT_EQ(portCalls().size(), 1);
    EXPECT_EQ(ErrorsCode::reports().size(), 1u);
    // The old object stays dead.
    com::BSTR name;
    // Only the program's reference was renewed; calls through an old copy keep failing, so code
    // that holds one has to fetch the reference again.
    EXPECT_EQ(oldObject->GetPhoneName(&name), com::RPC_S_SERVER_UNAVAILABLE);
}

struct RangeCase {
    int32_t first, last;
    int16_t capacity;
};

// Found by GoogleTest through the argument type and used to show a parameter in its output, for
// example "0-99_capacity100".
void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.first << "-" << c.last << "_capacity" << c.capacity;
}

// Runs the same checks on phones that differ in their calendar range; manufacturer and model are
// set to values of their own, so they cannot be mistaken for the defaults.
class PhoneRanges : public PhoneLink, public ::testing::WithParamInterface<RangeCase> {
protected:
    rlx::PhoneDescription description() const override
    {
        rlx::PhoneDescription d;
        d.manufacturer = QStringLiteral("Acme");
        d.model = QStringLiteral("T10");
        d.calendarFirst = GetParam().first;
        d.calendarLast = GetParam().last;
        return d;
    }
};

TEST_P(PhoneRanges, InformationAndCapacity)
{
    EXPECT_TRUE(ATC::ATCInfo());
    const ProgramState& p = prog();
    EXPECT_EQ(p.MobileManufacturer, QStringLiteral("Acme"));
    EXPECT_EQ(p.MobileModel, QStringLiteral("T10"));
    EXPECT_EQ(p.MobileIndexRange.First, GetParam().first);
    EXPECT_EQ(p.MobileIndexRange.Last, GetParam().last);
    // A range from 0 holds one entry more than its last index, 0 to 99 giving 100. For 1 to 100
    // and for 5 to 100 the last index itself is the capacity, so the latter is 100 and not 96.
    EXPECT_EQ(p.MobileCapacity, GetParam().capacity);
    EXPECT_EQ(p.GlobalMaxMobileEntries, GetParam().capacity);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PhoneRanges,
                         ::testing::Values(RangeCase{0, 99, 100}, RangeCase{1, 100, 100},
                                           // a range from another index than 0 counts up to its last index
                                           RangeCase{5, 100, 100}));

TEST_F(PhoneLink, AFailedRangeKeepsTheNewNameAndReportsWithTheServersName)
{
    // Only the range query fails, after the name has been read. The new manufacturer is therefore
    // stored, while the capacity keeps the 7 set below.
    ASSERT_TRUE(rlx::PhoneImage(imageDir).setFaultPlan({QStringLiteral("GetRange hr=ATC_E_PHONEFAILURE")}));
    prog().MobileCapacity = 7;
    EXPECT_FALSE(ATC::ATCInfo());
    EXPECT_EQ(prog().MobileManufacturer, rlx::PhoneDescription{}.manufacturer);
    EXPECT_EQ(prog().MobileCapacity, 7);
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().error.Number, rlx::code::PHONEFAILURE);
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("ATCInfo"));
    EXPECT_EQ(ErrorsCode::ErrorHandlerText(rlx::code::PHONEFAILURE, QStringLiteral("ATC")),
              QStringLiteral("ATC_E_PHONEFAILURE"));
}

TEST_F(PhoneLink, InfoAllSetsTheToolsByItsResult)
{
    // In these rows AutoSync is on only when the phone answers and SaveTyp is 1. Clearing the
    // calendar follows the number of entries, off at 0 and on at 3, even when the phone does not
    // answer.
    struct Case {
        bool phoneAnswers;
        int16_t saveTyp, entries;
        bool autoSync, clear;
    } cases[] = {
        {true, 1, 0, true, false},
        {true, 2, 3, false, true},
        {false, 1, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phoneAnswers);
        prog().SaveTyp = c.saveTyp;
        prog().MobileEntryCount = c.entries;
        prog().MobileInfoRead = 0;
        // An empty plan removes the fault of an earlier round, so each case starts from its own
        // state.
        ASSERT_TRUE(rlx::PhoneImage(imageDir).setFaultPlan(
            c.phoneAnswers ? QStringList{} : QStringList{QStringLiteral("GetManufacturer hr=ATC_E_NOCONNECTION")}));
        EXPECT_EQ(RLX::RLXInfoAll(prog().RLXFileStore, prog().MobilePaths), c.phoneAnswers);
        EXPECT_EQ(prog().MobileInfoRead != 0, c.phoneAnswers);
        EXPECT_EQ(window.tools[QStringLiteral("PLMOrganizerMenu.PLMAutoSync")], c.autoSync);
        EXPECT_EQ(window.tools[QStringLiteral("PLMTools.PLMAutoSync")], c.autoSync);
        EXPECT_EQ(window.tools[QStringLiteral("PLMTools.PLMClearMobileCal")], c.clear);
    }
    // The silent read's variant changes nothing when the phone fails.
    window.tools.clear();
    EXPECT_FALSE(RLX::RLXInfovCal(prog().RLXFileStore, prog().MobilePaths));
    EXPECT_TRUE(window.tools.empty());
    // The last case's fault on GetManufacturer is still in force, and the contact variant succeeds
    // all the same.
    EXPECT_TRUE(RLX::RLXInfovCard(prog().RLXFileStore, prog().MobilePaths));
}

TEST_F(PhoneLink, ComDrvGateFollowsUseRLX)
{
    EXPECT_TRUE(ComDrvCode::InitComm());
    // UseRLX is on in a fresh program; with it off the gate has to refuse.
    prog().UseRLX = 0;
    EXPECT_FALSE(ComDrvCode::InitComm());
}

// ---- file store ----

TEST_F(PhoneLink, ListingAFolder)
{
    auto& store = prog().RLXFileStore; // empty: the first use obtains it
    // An empty folder answers 0 and leaves the list as it was. A caller has to go by the count,
    // since old names may still be in the list.
    std::vector<QString> names{QStringLiteral("kept")};
    EXPECT_EQ(RLX::DirMobileEntryFiles(store, QStringLiteral("\\telecom\\pb"), QStringLiteral("*.vcf"), names), 0);
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("kept")});
    EXPECT_TRUE(store);

    rlx::PhoneImage image(imageDir);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(image.addCard(QStringLiteral("BEGIN:VCARD\r\nN:A%1\r\nEND:VCARD\r\n").arg(i)), com::S_OK);
    // The folder is accepted with and without the closing backslash. A listing that finds files
    // replaces the list, so "kept" is gone.
    for (const QString& folder : {QStringLiteral("\\telecom\\pb\\"), QStringLiteral("\\telecom\\pb")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(RLX::DirMobileEntryFiles(store, folder, QStringLiteral("*.vcf"), names), 3);
        EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("1.vcf"), QStringLiteral("2.vcf"),
                                               QStringLiteral("3.vcf")}));
    }
    // A listing the server refuses.
    EXPECT_EQ(RLX::DirMobileEntryFiles(store, QStringLiteral("\\other\\"), QStringLiteral("*.vcf"), names), -1);
    EXPECT_EQ(ErrorsCode::reports().size(), 1u);
}

TEST_F(PhoneLink, TheInfoFileGivesARowPerLineWithTheTextsAroundItsFirstColon)
{
    prog().GlobalCommandSilent = -1;
    ASSERT_TRUE(ATC::InitPhoneLink());
    QFile info(imageDir + QStringLiteral("/telecom/pb/info.log"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The value ends at a second colon, so "MANU:Orvanta:x" gives "Orvanta". A line without a
    // colon gives an empty row, and so does the empty rest after the last line break, which makes
    // five rows out of four lines.
    info.write("MANU:Orvanta:x\r\nno colon\r\n:M62\r\nLAST-USED-INDEX:7\r\n");
    info.close();
    QString folder = prog().MobilePaths.ContactFolder;
    RLX::InfoTable table;
    ASSERT_TRUE(RLX::getMobileRLXInfo(prog().RLXFileStore, folder, QStringLiteral("info.log"), table));
    const std::vector<std::pair<QString, QString>> expected = {
        {"MANU", "Orvanta"}, {"", ""}, {"", "M62"}, {"LAST-USED-INDEX", "7"}, {"", ""}};
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].key, expected[i].first) << i;
        EXPECT_EQ(table[i].value, expected[i].second) << i;
    }
}

TEST_F(PhoneLink, AfterTheServerWentAwayACopiedFileStoreReferenceIsRenewed)
{
    // Callers work on a copy of the program's reference and copy it back.
    prog().GlobalCommandSilent = -1;
    ErrorsCode::installErrorRoutine();
    ASSERT_TRUE(ATC::InitPhoneLink());
    std::vector<QString> names;
    QString name;
    QString folder = prog().MobilePaths.ContactFolder;
    RLX::InfoTable table;
    // The three operations that take the reference by reference and may have to replace it.
    const std::function<bool(RLX::FileStoreRef&)> operations[] = {
        [&](RLX::FileStoreRef& r) { return RLX::DirMobileEntryFiles(r, folder, "*.vcf", names) >= 0; },
        [&](RLX::FileStoreRef& r) { return RLX::RLXWriteStream(r, "BEGIN:VCARD\r\n", folder, "new.vcf"); },
        [&](RLX::FileStoreRef& r) { return RLX::getMobileRLXInfo(r, folder, "info.log", table); },
    };
    for (const auto& operation : operations) {
        ErrorsCode::clearReports();
        // The plan is set again for each operation, because the one before has already recovered
        // on a new server object.
        ASSERT_TRUE(rlx::PhoneImage(imageDir).setFaultPlan({QStringLiteral("gone")}));
        RLX::FileStoreRef local = prog().RLXFileStore;
        // The operation fails while local still refers to the vanished server. If it left that
        // reference in place, copying it back would undo the clearing done by the error routine,
        // and the second run would fail too.
        EXPECT_FALSE(operation(local));
        prog().RLXFileStore = local;
        EXPECT_EQ(reportedNumbers(), std::vector<int32_t>{vb::err::RemoteServerGone});

        local = prog().RLXFileStore;
        EXPECT_TRUE(operation(local));
        prog().RLXFileStore = local;
        // Still the one report of the first run: renewing the reference is not itself reported as
        // an error.
        EXPECT_EQ(ErrorsCode::reports().size(), 1u);
    }
}

// A file store that cannot be made is not an empty phone book: each
// operation fails and says why.
TEST_F(PhoneLink, WithoutAFileStoreEveryOperationFailsAndSaysWhy)
{
    rlx::unregisterServer();
    RLX::FileStoreRef store;
    std::vector<QString> names;
    // Starts with a text in it to show that a failed look-up empties the name, so a caller cannot
    // go on with an old one.
    QString name = QStringLiteral("x");
    QString folder = QStringLiteral("\\telecom\\pb");
    RLX::InfoTable table;
    EXPECT_EQ(RLX::DirMobileEntryFiles(store, folder, QStringLiteral("*.vcf"), names), -1);
    EXPECT_FALSE(RLX::RLXWriteStream(store, QStringLiteral("text"), folder, QStringLiteral("new.vcf")));
    EXPECT_FALSE(RLX::getvCardMobileEntryName(store, name, prog().MobilePaths));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(RLX::getMobileRLXInfo(store, folder, QStringLiteral("info.log"), table));
    QStringList procs;
    for (const auto& r : ErrorsCode::reports()) {
        procs << r.proc;
        EXPECT_TRUE(r.error.Description.startsWith(QStringLiteral("The phone's file store cannot be created")))
            << r.error.Description.toStdString();
    }
    // The name look-up fails through the info file it reads first.
    EXPECT_EQ(procs, QStringList({"DirMobileEntryFiles", "RLXWriteStream", "getMobileRLXInfo", "getMobileRLXInfo"}));
    ErrorsCode::clearReports();
}

TEST_F(PhoneLink, ANewContactIsNamedByThePhoneAndARewriteReplacesIt)
{
    auto& store = prog().RLXFileStore;
    auto& paths = prog().MobilePaths;
    const QString card = QStringLiteral("BEGIN:VCARD\r\nN:M\u00fcller\r\nEND:VCARD\r\n");
    // The name for a new contact is recognised in any letter case. Both writes make a file, 1.vcf
    // and 2.vcf, and neither is stored under the name given.
    for (const QString& newName : {QStringLiteral("new.vcf"), QStringLiteral("NEW.VCF")}) {
        SCOPED_TRACE(newName.toStdString());
        EXPECT_TRUE(RLX::RLXWriteStream(store, card, paths.ContactFolder, newName));
    }
    QString name;
    EXPECT_TRUE(RLX::getvCardMobileEntryName(store, name, paths));
    // The look-up takes the last used index from the info file, here 2, and also brings the
    // program's last index and capacity up to date.
    EXPECT_EQ(name, QStringLiteral("2.vcf"));
    EXPECT_EQ(prog().MobileContactLastIndex, 2);
    EXPECT_EQ(prog().MobileContactCapacity, rlx::PhoneDescription{}.phonebookCapacity);
    EXPECT_NE(prog().MobileInfoRead, 0);
    EXPECT_EQ(readImageFile(QStringLiteral("telecom/pb/2.vcf")), platform::toCp1252(card));

    const QString changed = QStringLiteral("BEGIN:VCARD\r\nN:Meier\r\nEND:VCARD\r\n");
    // Any existing name replaces that file. The listing below still has two contacts, so the
    // rewrite has not made a third.
    EXPECT_TRUE(RLX::RLXWriteStream(store, changed, QStringLiteral("\\telecom\\pb"), QStringLiteral("2.vcf")));
    EXPECT_EQ(readImageFile(QStringLiteral("telecom/pb/2.vcf")), changed.toLatin1());
    std::vector<QString> names;
    EXPECT_EQ(RLX::DirMobileEntryFiles(store, paths.ContactFolder, QStringLiteral("*.vcf"), names), 2);
}

TEST_F(PhoneLink, AFailedRewriteLeavesTheOldContact)
{
    auto& store = prog().RLXFileStore;
    const QString card = QStringLiteral("BEGIN:VCARD\r\nN:Old\r\nEND:VCARD\r\n");
    ASSERT_TRUE(RLX::RLXWriteStream(store, card, prog().MobilePaths.ContactFolder, QStringLiteral("new.vcf")));
    // The fault hits the write of the new contents. The old card has to be whole afterwards, so
    // the rewrite must not give it up before the new text is stored.
    ASSERT_TRUE(rlx::PhoneImage(imageDir).setFaultPlan({QStringLiteral("WriteFile hr=ATC_E_MEMORYFAILURE")}));
    EXPECT_FALSE(RLX::RLXWriteStream(store, QStringLiteral("BEGIN:VCARD\r\nN:New\r\nEND:VCARD\r\n"),
                                     prog().MobilePaths.ContactFolder, QStringLiteral("1.vcf")));
    EXPECT_EQ(readImageFile(QStringLiteral("telecom/pb/1.vcf")), card.toLatin1());
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("RLXWriteStream"));
}

TEST_F(PhoneLink, TheInfoFileIsReadLineByLine)
{
    struct Case {
        const char* name;
        QByteArray content;
        bool ok;
        QString model;
        int16_t capacity, lastIndex;
    } cases[] = {
        {"keys in any case", "manu:Acme\r\nMOD:A:B\r\nmaximum-records:250\r\nLAST-USED-INDEX:17\r\n", true,
         QStringLiteral("A"), 250, 17},
        {"other keys and lines without colon", "X:1\r\nno colon\r\nMAXIMUM-RECORDS:9\r\n", true, QString(), 9, 0},
        {"one line without a break", "MAXIMUM-RECORDS:250", false, QString(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeImageFile(QStringLiteral("telecom/pb/info.log"), c.content);
        RLX::InfoTable table;
        QString folder = QStringLiteral("\\telecom\\pb");
        EXPECT_EQ(RLX::getMobileRLXInfo(prog().RLXFileStore, folder, QStringLiteral("info.log"), table), c.ok);
        // The folder is changed in the caller's variable: the missing backslash is added, also
        // when the file is then refused.
        EXPECT_EQ(folder, QStringLiteral("\\telecom\\pb\\"));
        if (!c.ok)
            continue;
        QString manufacturer, model;
        // Everything starts at 0 or empty in each round, so an expected 0 means that the key was
        // not in the file.
        int16_t capacity = 0, total = 0, lastIndex = 0;
        RLX::RLXInfoAuswertung(table, manufacturer, model, capacity, total, lastIndex);
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(capacity, c.capacity);
        EXPECT_EQ(lastIndex, c.lastIndex);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(PhoneLink, ABadInfoValueIsReportedAndEndsTheEvaluation)
{
    // 40000 does not fit a signed 16-bit number, whose top is 32767. The overflow leaves the
    // capacity at 1 and stops the evaluation, so the valid index in the next row is not taken over
    // either.
    const RLX::InfoTable table{{QStringLiteral("MAXIMUM-RECORDS"), QStringLiteral("40000")},
                               {QStringLiteral("LAST-USED-INDEX"), QStringLiteral("3")}};
    QString manufacturer, model;
    int16_t capacity = 1, total = 0, lastIndex = 0;
    RLX::RLXInfoAuswertung(table, manufacturer, model, capacity, total, lastIndex);
    EXPECT_EQ(reportedNumbers(), std::vector<int32_t>{vb::err::Overflow});
    EXPECT_EQ(capacity, 1);
    EXPECT_EQ(lastIndex, 0);
}

TEST_F(PhoneLink, TheNewContactsNameMustComeFromTheInfoFileAndExist)
{
    auto& store = prog().RLXFileStore;
    auto& paths = prog().MobilePaths;
    // Must not be used as a fallback. With no index in the info file, a name made from this 5
    // would link the new contact to some other file.
    prog().MobileContactLastIndex = 5; // from an earlier read
    struct Case {
        const char* name;
        QByteArray info;
    } cases[] = {
        {"no last index", "MAXIMUM-RECORDS:250\r\nTOTAL-RECORDS:0\r\n"},
        {"index of a missing file", "LAST-USED-INDEX:17\r\n"},
        {"index 0", "LAST-USED-INDEX:0\r\n"},
        {"negative index", "LAST-USED-INDEX:-3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeImageFile(QStringLiteral("telecom/pb/info.log"), c.info);
        // Each refused look-up has to clear this name as well as return false.
        QString name = QStringLiteral("stale.vcf");
        EXPECT_FALSE(RLX::getvCardMobileEntryName(store, name, paths));
        EXPECT_TRUE(name.isEmpty());
    }
    // The same index 17 that was refused above is accepted once its file exists, so the index
    // alone is not enough.
    writeImageFile(QStringLiteral("telecom/pb/17.vcf"), "BEGIN:VCARD\r\nEND:VCARD\r\n");
    writeImageFile(QStringLiteral("telecom/pb/info.log"), "LAST-USED-INDEX:17\r\n");
    QString name;
    EXPECT_TRUE(RLX::getvCardMobileEntryName(store, name, paths));
    EXPECT_EQ(name, QStringLiteral("17.vcf"));
}

// ---- port lists ----

TEST_F(PhoneLink, ThePortListComesFromTheServer)
{
    struct Case {
        const char* text;
        // Blanks around a name are cut off. A closing semicolon leaves an empty last entry,
        // whereas an empty text gives an empty list and not one empty entry.
        QStringList list;
    } cases[] = {
        {"COM1;COM3", {QStringLiteral("COM1"), QStringLiteral("COM3")}},
        {" COM1 ; COM3;", {QStringLiteral("COM1"), QStringLiteral("COM3"), QString()}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The hash of the text gives each case a folder of its own, so no phone is made on top of
        // an earlier one.
        const QString dir = home() + QStringLiteral("/ports") + QString::number(qHash(QString::fromLatin1(c.text)));
        rlx::PhoneDescription d;
        d.ports = QString::fromLatin1(c.text);
        rlx::PhoneImage::create(dir, d);
        rlx::registerServer(dir);
        // Created only after the server is registered for this case's folder, so that it answers
        // with the ports of this phone.
        auto ports = com::CreateObject<rlx::IRLXPorts>(rlx::CLSID_RLXPorts);
        QStringList list{QStringLiteral("old")};
        EXPECT_TRUE(RLX::RLXGetCommPort(ports.get(), list));
        EXPECT_EQ(list, c.list);
    }
    QStringList list{QStringLiteral("kept")};
    // Without a port object the call fails and leaves the list untouched; the successful calls
    // above replaced "old" even with an empty list.
    EXPECT_FALSE(RLX::RLXGetCommPort(nullptr, list));
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
}

TEST_F(PhoneLink, TheSerialProbeListsPortsThatAreThere)
{
    // Port n fails with the number in the table (0 opens).
    const std::map<int16_t, int32_t> numbers = {{1, 0},     {2, 8002},  {3, 8005}, {4, 8010},
                                                {5, 8012},  {6, 8015},  {7, 8019}, {8, 8003},
                                                {9, 8013},  {10, 8000}, {11, 57}};
    int open = 0;
    serial::setDeviceProbe([&](int16_t n) {
        const auto it = numbers.find(n);
        const int32_t number = it == numbers.end() ? serial::err::InvalidPortNumber : it->second;
        // Adds 1 for each successful opening. Only port 1 opens, so a total of 1 also shows that
        // it was tried once.
        open += number == 0;
        return number;
    });
    serial::MSComm control;
    QStringList list;
    EXPECT_TRUE(ComDrvCode::GetCommPort(control, list));
    EXPECT_EQ(list, (QStringList{"COM1", "COM3", "COM4", "COM6", "COM7", "COM8", "COM9", "COM10"}));
    EXPECT_EQ(open, 1);
    // The probe opened port 1 on this control and has to close it again, or the port would stay in
    // use.
    EXPECT_FALSE(control.PortOpen());
    // The probe is set outside the fixture and refers to local variables of this test, so it must
    // be removed before they go out of scope.
    serial::setDeviceProbe({});
}

} // namespace
