// The main window's clear, read and transfer commands over every queue
// state, the Save tool and the answer to "Transfer now?", with recorded
// transfers and reads; and the transfers end to end on a phone that fails
// in the middle of a queue.

#include "pelmora/foundation/rowaccess.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/windowlinks/grid_commands.h"
#include "pelmora/windowlinks/tests/window_links_fixture.h"
#include "platform/rlx/testing/image_dump.h"

#include <QTimer>

namespace {

using adodb::Recordset;
using vb::Variant;
using WindowLinks::GridCommands;

// Returns a reference to the program state's own pointer, so a caller reaches the list that is in
// place at the moment of the call. The pointer must be set, since the callers here dereference it
// without a check.
std::shared_ptr<Recordset>& pendingOf(bool contacts)
{
    return contacts ? prog().ContactPendingRecordset : prog().CalendarPendingRecordset;
}

// Names the sides in a fixed order, calendar first, joined by one space: "cal", "card", "cal
// card", or an empty string for neither. The expected texts in the case table have to keep that
// order, because they are compared as whole strings.
QString sidesWith(bool calendar, bool contacts)
{
    QStringList s;
    if (calendar)
        s << QStringLiteral("cal");
    if (contacts)
        s << QStringLiteral("card");
    return s.join(u' ');
}

// Records the transfers and reads. A transfer that succeeds carries out its
// list and switches Save off, as the real ones do; one that fails keeps the
// list and leaves the running mark set.
class RecordedServices : public WindowLinks::GridCommandServices {
public:
    // The order of the entries matters: the test joins them with spaces and compares the result
    // with the row's expected text, so a transfer made after a read instead of before it fails the
    // row.
    QStringList calls;
    QString failing; // the sides whose transfer fails: "cal", "card"

    bool transferView() override
    {
        calls << QStringLiteral("Save");
        // Picks the list from the view flag when the call is made. With both lists queued in the
        // contact view, "Save" therefore carries out the contact list and leaves the calendar list
        // alone.
        return carryOut(prog().ContactsViewFlag != 0);
    }
    bool transferCalendar() override
    {
        calls << QStringLiteral("TransferCal");
        return carryOut(false);
    }
    bool transferContacts() override
    {
        calls << QStringLiteral("TransferCard");
        return carryOut(true);
    }
    // The four reads are only noted and add no rows. A grid found empty after a command was
    // therefore emptied by the command itself, and a read cannot hide that by filling it again.
    void readOutlookCalendar() override { calls << QStringLiteral("OutlookCal"); }
    void readOutlookContacts() override { calls << QStringLiteral("OutlookCard"); }
    void readPhoneCalendar() override { calls << QStringLiteral("PhoneCal"); }
    void readPhoneContacts() override { calls << QStringLiteral("PhoneCard"); }
    void showSummary() override { calls << QStringLiteral("Summary"); }
    void entryBackround() override { calls << QStringLiteral("Highlight"); }

private:
    // Stands in for a transfer of one list. Success empties the list and disables Save even if the
    // other list still holds a change; failure returns before either happens, so list and Save
    // stay as they were.
    bool carryOut(bool contacts)
    {
        // A substring test is enough to tell the sides apart, because neither "cal" nor "card"
        // contains the other, and "cal card" would match both.
        if (failing.contains(QLatin1String(contacts ? "card" : "cal"))) {
            // Leaves the mark the way an interrupted transfer does, so that the test can see
            // whether the calling command takes it back.
            prog().TransferRunning = -1;
            return false;
        }
        // Empties the list but keeps the recordset object, so pointers to it stay valid for the
        // next row of the table.
        PLMADODB::ClearRecordSet(*pendingOf(contacts));
        Main_Form::instance()
            .ActiveBar21.Bands(QStringLiteral("PLMTools"))
            .Tools(QStringLiteral("PLMSave"))
            .setEnabled(false);
        return true;
    }
};

// Prepares the grids, the queues and the Save tool for one row of the case table, and turns the
// state after the command into short texts that can be compared with that row.
class GridCommandsTest : public WindowLinksTest {
protected:
    // Both grids hold a row; `queue` names the pending lists that hold one.
    void prepare(int view, const QString& queue, bool save)
    {
        // All four tables are emptied first, because the row before may have left changes queued
        // or a grid cleared. Each entry of the loop is a pointer to a shared pointer, hence the
        // double dereference.
        ProgramState& p = prog();
        for (auto* table : {&p.CalendarGridRecordset, &p.ContactGridRecordset, &p.CalendarPendingRecordset,
                            &p.ContactPendingRecordset})
            PLMADODB::ClearRecordSet(**table);
        // One row in each grid is what makes emptiedGrids() meaningful: a record count of 0
        // afterwards can then only come from the command.
        addCalendarRow(3, QStringLiteral("Shown"));
        addContactRow(QStringLiteral("Ash"), QStringLiteral("Al"), QStringLiteral("1"),
                      QStringLiteral("Bonn"));
        // Switches the view through the window's own click handlers instead of setting the flag,
        // so that the window and the program state agree on the view shown.
        if (view == 0)
            w().vcalView_Click();
        else
            w().vcardView_click();
        for (bool contacts : {false, true}) {
            if (!queue.contains(QLatin1String(contacts ? "card" : "cal")))
                continue;
            // A blank new record is enough here, since the queue is judged by its record count and
            // the recorded transfers do not look at the fields.
            Recordset& pending = *pendingOf(contacts);
            if (contacts)
                PLMADODB::vCardCreateNewRecord(pending);
            else
                PLMADODB::vCalCreateNewRecord(pending);
            pending.Update();
        }
        // Set last and independently of the queue, so that nothing done earlier in the preparation
        // decides it. The table needs combinations such as Save on with both lists empty.
        saveTool().setEnabled(save);
    }
    forms::Tool& saveTool() { return tool("PLMTools", "PLMSave"); }
    // Names the grids without a row. It relies on prepare() having put a row into both.
    static QString emptiedGrids()
    {
        const ProgramState& p = prog();
        return sidesWith(p.CalendarGridRecordset->RecordCount() == 0,
                         p.ContactGridRecordset->RecordCount() == 0);
    }
    // Tests the opposite of emptiedGrids(): a side is named when its list still holds something.
    static QString queuedLists()
    {
        return sidesWith(pendingOf(false)->RecordCount() > 0, pendingOf(true)->RecordCount() > 0);
    }
};

// Each row is run as prepare, command, compare. The transfers and reads are replaced by
// RecordedServices, so the row shows which of them the command chose, in which order, and what it
// did to the grids, the queues and Save.
TEST_F(GridCommandsTest, QueuedChangesBeforeClearsReadsAndTransfers)
{
    using C = void (GridCommands::*)();
    struct Row {
        const char* name;
        C command;
        // Also decides which side the commands without a side in their name work on; the Cal and
        // Card commands are run in the other view as well, to show that they ignore it.
        int view;          // 0 calendar, 1 contacts
        const char* queue; // lists holding a change
        // Kept apart from the queue because the commands decide on different things. The ones for
        // the view shown ask when Save is enabled, even with empty lists ("phone view, Save on,
        // lists empty: asks"); the ones for both sides or a named side ask when a list holds a
        // change, even with Save off.
        bool save;         // Save enabled before
        // The button the question box is answered with, vbYes or vbNo.
        int answer;        // 0: no question
        const char* fails; // transfers that fail
        // The expected service calls in order, separated by spaces. An empty text means that no
        // service may be called.
        const char* calls;
        const char* emptied; // grids emptied
        const char* queueAfter;
        // Not simply "something is still queued": a successful transfer of one side leaves Save
        // off although the other list may hold changes, as in "clear contact view, Yes: contact
        // queue only".
        bool saveAfter;
        // The two defaults let most rows leave these out; they matter for the transfer commands,
        // which may show the summary.
        bool logPending = false;
        bool silent = false;
    };
    const int Y = msgbox::vbYes;
    const int N = msgbox::vbNo;
    // To read a row, take "clear both, contact transfer fails": both lists are queued and Yes is
    // answered. The contact transfer comes first and fails, so the calendar transfer is not tried,
    // neither grid is emptied, both lists stay queued and Save stays on. "transfer both, calendar
    // fails" differs: there the contacts are still transferred after the calendar has failed.
    const std::vector<Row> rows = {
        // Clearing the grid of the view shown: asks while Save is enabled.
        {"clear view, nothing queued", &GridCommands::clearGrid, 0, "", false, 0, "", "Highlight", "cal", "",
         false},
        {"clear view, Yes", &GridCommands::clearGrid, 0, "cal", true, Y, "", "Save Highlight", "cal", "",
         false},
        {"clear view, No empties the grid and keeps the queue", &GridCommands::clearGrid, 0, "cal", true, N, "",
         "Highlight", "cal", "cal", true},
        {"clear view, Save off: no question", &GridCommands::clearGrid, 0, "cal", false, 0, "", "Highlight",
         "cal", "cal", false},
        {"clear contact view, Yes: contact queue only", &GridCommands::clearGrid, 1, "cal card", true, Y, "",
         "Save Highlight", "card", "cal", false},
        {"clear view, Save fails", &GridCommands::clearGrid, 0, "cal", true, Y, "cal", "Save Highlight", "",
         "cal", true},
        // Clearing both: asks while either list holds a change.
        {"clear both, Yes: contacts first", &GridCommands::clearGridBoth, 0, "cal card", true, Y, "",
         "TransferCard TransferCal Highlight", "cal card", "", false},
        {"clear both, calendar queued, Yes", &GridCommands::clearGridBoth, 0, "cal", true, Y, "",
         "TransferCard TransferCal Highlight", "cal card", "", false},
        {"clear both, contact transfer fails", &GridCommands::clearGridBoth, 0, "cal card", true, Y, "card",
         "TransferCard Highlight", "", "cal card", true},
        {"clear both, No empties both and keeps both queues", &GridCommands::clearGridBoth, 1, "cal card", true,
         N, "", "Highlight", "cal card", "cal card", true},
        {"clear both, Save on, lists empty", &GridCommands::clearGridBoth, 0, "", true, 0, "", "Highlight",
         "cal card", "", true},
        // Clearing one side: asks while its list holds a change.
        {"clear calendar in contact view, No", &GridCommands::clearGridCal, 1, "cal", false, N, "",
         "Highlight", "cal", "cal", false},
        {"clear calendar, Yes", &GridCommands::clearGridCal, 0, "cal", true, Y, "", "TransferCal Highlight",
         "cal", "", false},
        {"clear calendar, contacts queued", &GridCommands::clearGridCal, 1, "card", true, 0, "", "Highlight",
         "cal", "card", true},
        {"clear contacts, Yes: no highlight", &GridCommands::clearGridCard, 1, "card", true, Y, "",
         "TransferCard", "card", "", false},
        {"clear contacts, transfer fails", &GridCommands::clearGridCard, 1, "card", true, Y, "card",
         "TransferCard", "", "card", true},
        {"clear contacts, No", &GridCommands::clearGridCard, 0, "cal card", false, N, "", "", "card",
         "cal card", false},
        // Reading Outlook.
        {"Outlook view, nothing to ask", &GridCommands::readOrganizer, 0, "", false, 0, "", "OutlookCal", "",
         "", false},
        {"Outlook view, Yes", &GridCommands::readOrganizer, 0, "cal", true, Y, "", "Save OutlookCal", "", "",
         false},
        {"Outlook contact view, No reads and keeps", &GridCommands::readOrganizer, 1, "cal card", true, N, "",
         "OutlookCard", "", "cal card", true},
        {"Outlook view, Save off", &GridCommands::readOrganizer, 1, "card", false, 0, "", "OutlookCard", "",
         "card", false},
        {"Outlook view, Save fails: nothing read", &GridCommands::readOrganizer, 0, "cal", true, Y, "cal",
         "Save", "", "cal", true},
        {"Outlook both, calendar queued, Yes", &GridCommands::readOrganizerBoth, 0, "cal", false, Y, "",
         "TransferCard TransferCal OutlookCal OutlookCard", "", "", false},
        {"Outlook both, No", &GridCommands::readOrganizerBoth, 0, "cal card", true, N, "",
         "OutlookCal OutlookCard", "", "cal card", true},
        {"Outlook both, contact transfer fails", &GridCommands::readOrganizerBoth, 0, "cal card", true, Y,
         "card", "TransferCard", "", "cal card", true},
        {"Outlook calendar in contact view, Yes: calendar list", &GridCommands::readOrganizerCal, 1,
         "cal card", true, Y, "", "TransferCal OutlookCal", "", "card", false},
        {"Outlook calendar, contacts queued", &GridCommands::readOrganizerCal, 0, "card", true, 0, "",
         "OutlookCal", "", "card", true},
        {"Outlook contacts, No", &GridCommands::readOrganizerCard, 0, "card", false, N, "", "OutlookCard", "",
         "card", false},
        {"Outlook contacts in calendar view, Yes: contact list", &GridCommands::readOrganizerCard, 0,
         "cal card", true, Y, "", "TransferCard OutlookCard", "", "cal", false},
        // Reading the phone.
        {"phone view, No reads and keeps", &GridCommands::readMobile, 0, "cal", true, N, "", "PhoneCal", "",
         "cal", true},
        {"phone contact view, Yes", &GridCommands::readMobile, 1, "cal card", true, Y, "", "Save PhoneCard",
         "", "cal", false},
        {"phone view, Save on, lists empty: asks", &GridCommands::readMobile, 0, "", true, Y, "",
         "Save PhoneCal", "", "", false},
        {"phone view, Save off", &GridCommands::readMobile, 0, "cal", false, 0, "", "PhoneCal", "", "cal",
         false},
        {"phone both, nothing queued", &GridCommands::readMobileBoth, 0, "", true, 0, "",
         "PhoneCal PhoneCard", "", "", true},
        {"phone both, contacts queued, Yes", &GridCommands::readMobileBoth, 1, "card", true, Y, "",
         "TransferCard TransferCal PhoneCal PhoneCard", "", "", false},
        {"phone both, contact transfer fails", &GridCommands::readMobileBoth, 0, "cal card", true, Y, "card",
         "TransferCard", "", "cal card", true},
        {"phone both, No", &GridCommands::readMobileBoth, 0, "cal card", true, N, "", "PhoneCal PhoneCard",
         "", "cal card", true},
        {"phone calendar in contact view, Yes: calendar list", &GridCommands::readMobileCal, 1, "cal", false,
         Y, "", "TransferCal PhoneCal", "", "", false},
        {"phone calendar, No", &GridCommands::readMobileCal, 0, "cal", true, N, "", "PhoneCal", "", "cal",
         true},
        {"phone contacts, transfer fails", &GridCommands::readMobileCard, 0, "card", true, Y, "card",
         "TransferCard", "", "card", true},
        {"phone contacts, No", &GridCommands::readMobileCard, 1, "cal card", true, N, "", "PhoneCard", "",
         "cal card", true},
        // Transfers: no question; the summary follows a logged failure.
        {"transfer both", &GridCommands::transferBoth, 0, "cal card", true, 0, "", "TransferCal TransferCard",
         "", "", false},
        {"transfer both, calendar fails", &GridCommands::transferBoth, 0, "cal card", true, 0, "cal",
         "TransferCal TransferCard Summary", "", "cal", true, true},
        {"transfer calendar, empty list", &GridCommands::transferCal, 1, "", false, 0, "", "TransferCal", "",
         "", false},
        {"transfer calendar, earlier failure unconfirmed", &GridCommands::transferCal, 0, "cal", true, 0, "",
         "TransferCal Summary", "", "", false, true},
        {"transfer contacts, fails", &GridCommands::transferCard, 1, "card", true, 0, "card", "TransferCard",
         "", "card", true},
        {"transfer contacts, silent run", &GridCommands::transferCard, 1, "card", true, 0, "", "TransferCard",
         "", "", false, true, true},
    };
    // One set of services and one command object serve all rows, so whatever a row changes in them
    // or in the program state has to be set again at the top of the loop or put back at its end.
    RecordedServices services;
    GridCommands commands(w(), services);
    ProgramState& p = prog();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        prepare(r.view, QString::fromLatin1(r.queue), r.save);
        services.calls.clear();
        services.failing = QString::fromLatin1(r.fails);
        // The summary follows this flag and not the transfer's result. "transfer contacts, fails"
        // has it at 0 and expects no summary; "transfer calendar, earlier failure unconfirmed"
        // succeeds with it at -1 and expects one. A silent run expects none even at -1.
        p.LogPendingFlag = r.logPending ? -1 : 0;
        p.GlobalCommandSilent = r.silent ? -1 : 0;
        boxes.clear();
        if (r.answer != 0)
            expectBox(QStringLiteral("Changes not yet transferred. Transfer now?"), r.answer);
        (commands.*r.command)();
        // Put back right after the command, so that the silent mode does not reach into the next
        // row.
        p.GlobalCommandSilent = 0;
        // An announced question that never came up is still pending here, which is how a command
        // that fails to ask is noticed.
        EXPECT_EQ(boxes.pending(), 0u);
        // The check for an empty list guards back(), which must not be called on an empty
        // container. A missing question has already failed the expectation above.
        if (r.answer != 0 && !boxes.shown().empty()) {
            EXPECT_EQ(boxes.shown().back().style, msgbox::vbYesNo | msgbox::vbExclamation);
        }
        EXPECT_EQ(services.calls.join(u' '), QString::fromLatin1(r.calls));
        EXPECT_EQ(emptiedGrids(), QString::fromLatin1(r.emptied));
        EXPECT_EQ(queuedLists(), QString::fromLatin1(r.queueAfter));
        // In "transfer both, calendar fails" the contact transfer succeeds last and switches Save
        // off, yet the row expects it on: the command has to enable it again because the calendar
        // list still holds its change.
        EXPECT_EQ(saveTool().Enabled(), r.saveAfter);
        // The transfer commands must leave the running mark at 0 themselves, also after a failed
        // transfer has set it to -1.
        if (r.command == &GridCommands::transferBoth || r.command == &GridCommands::transferCal ||
            r.command == &GridCommands::transferCard) {
            EXPECT_EQ(p.TransferRunning, 0);
        }
        // Starts the next row without a running mark, whatever the command before it left.
        p.TransferRunning = 0;
    }
    // A transfer that returns false is an ordinary outcome for the commands: they stop or go on,
    // but report no error of their own.
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A queue of three new phone appointments and one phone contact; the
// phone fails on the second appointment. Whichever command carries out the
// calendar queue, the first appointment is on the phone and the other two
// stay queued; nothing that was queued is lost.
struct FailedQueueCase {
    // The name of the command as run() takes it. It also gives the test its name, so it has to be
    // unique among the cases and begin with a prefix of three letters.
    const char* key;
    int answer;           // 0: the command does not ask
    bool contactsCarried; // the contact queue is carried out as well
    // How often the log summary is expected to come up while the command runs.
    int summaries;
};

// GoogleTest finds this by argument-dependent lookup and prints the key for a failing case instead
// of the bytes of the struct.
void PrintTo(const FailedQueueCase& c, std::ostream* os)
{
    *os << c.key;
}

class FailedQueueTest : public WindowLinksTest, public ::testing::WithParamInterface<FailedQueueCase> {
protected:
    void SetUp() override
    {
        // The base class comes first, so that the folder set below is the one that stands during
        // the test.
        WindowLinksTest::SetUp();
        // The contact transfer rewrites MobFile.txt: in this test's own folder.
        prog().HomeDir = QStringLiteral("c:\\Pelmora");
    }
    // Adds a row to the calendar grid that lives on the phone alone (Mobile set, PIM clear,
    // EntryType 2) and hands it to SendSingleEntry. The change is queued there and not written to
    // the phone, as the test's count of pending rows confirms.
    void queuePhoneAppointment(const QString& text)
    {
        Recordset& grid = *prog().CalendarGridRecordset;
        PLMADODB::vCalCreateNewRecord(grid);
        // Dates are day numbers with the time as a fraction of a day. Start is the day plus 15/24
        // = 0.625, StartDate is the whole day alone, and EndTime is a bare fraction, about 0.6458
        // for 15:30.
        const double day = oledate::DateSerial(2026, 12, 14);
        const std::vector<std::pair<const char*, Variant>> fields{
            {"Text", Variant(text)},
            {"Description", Variant(text)},
            {"Typ", Variant(QStringLiteral("1"))},
            {"MeetingStatus", Variant(true)},
            {"Start", Variant::fromDate(day + oledate::TimeSerial(15, 0, 0))},
            {"StartDate", Variant::fromDate(day)},
            {"StartTime", Variant(QStringLiteral("15:00"))},
            {"EndTime", Variant::fromDate(oledate::TimeSerial(15, 30, 0))},
            {"StartEndDiff", Variant(0)},
            {"Mobile", Variant(true)},
            {"PIM", Variant(false)},
            {"EntryType", Variant(2)},
            {"ValidFlag", Variant(true)},
            {"IsChanged", Variant(false)}};
        for (const auto& [field, value] : fields)
            rowaccess::set(grid, field, value);
        // Completes the new row before it is sent, since SendSingleEntry works on the grid's
        // current row.
        grid.Update();
        // A failing ASSERT leaves this helper only, not the test that called it. The test's own
        // check of the pending counts stops it in that case.
        ASSERT_TRUE(Mobile::SendSingleEntry(grid));
    }
    // The contact counterpart of queuePhoneAppointment(): a row that lives on the phone alone,
    // completed and then queued.
    void queuePhoneContact(const QString& last)
    {
        Recordset& grid = *prog().ContactGridRecordset;
        PLMADODB::vCardCreateNewRecord(grid);
        const std::vector<std::pair<const char*, Variant>> fields{
            {"LastName", Variant(last)},
            {"FirstName", Variant(QStringLiteral("Ed"))},
            {"Phone", Variant(QStringLiteral("0228 4"))},
            {"Mobile", Variant(true)},
            {"PIM", Variant(false)},
            {"EntryType", Variant(2)}};
        for (const auto& [field, value] : fields)
            rowaccess::set(grid, field, value);
        grid.Update();
        ASSERT_TRUE(Mobile::SendSinglevCardEntry(grid, true));
    }
    // Lists the rows in table order, so a comparison also checks the order of the queue. It moves
    // the table's own cursor and leaves it past the last row; code that needs a current row
    // afterwards must position it again.
    static QStringList texts(Recordset& table)
    {
        QStringList out;
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
            out << rowaccess::text(table, "Text");
        return out;
    }
};

TEST_P(FailedQueueTest, PhoneFailureKeepsTheFailedRowAndTheRestQueued)
{
    const FailedQueueCase& c = GetParam();
    ProgramState& p = prog();
    phoneWith({1});
    run("PLMReadMobileCal");
    // The entry already on the phone has to be in the grid before anything is queued; later it
    // shows that the failed transfer did not touch existing entries.
    ASSERT_EQ(p.CalendarGridRecordset->RecordCount(), 1);
    // The order of the queue decides which appointment fails: the second write is "Second new", so
    // "Third new" is still waiting behind it.
    for (const char* text : {"First new", "Second new", "Third new"})
        queuePhoneAppointment(QString::fromLatin1(text));
    queuePhoneContact(QStringLiteral("Elmwood"));
    ASSERT_EQ(p.CalendarPendingRecordset->RecordCount(), 3);
    ASSERT_EQ(p.ContactPendingRecordset->RecordCount(), 1);
    // One write passes, the next fails, and those after it succeed again. "Third new" would thus
    // be accepted, and its absence from the phone shows that the transfer stopped at the failure.
    // It also lets the later transfer succeed without the plan being removed.
    ASSERT_TRUE(
        image->setFaultPlan({QStringLiteral("WriteCalendarEntry after=1 times=1 hr=ATC_E_PHONEFAILURE")}));
    // Kept for comparing identity only: the command may change the rows, but must not put another
    // recordset in the table's place.
    const Recordset* gridBefore = p.CalendarGridRecordset.get();
    // An earlier failure not yet confirmed: the transfer commands show it.
    p.LogPendingFlag = -1;

    // Declared before the timer whose handler refers to it, so it outlives the timer.
    int summaries = 0;
    QTimer closer;
    // The summary is modal and would hold up run() for good. The timer keeps firing in the modal
    // loop and presses OK there; ticks without a shown summary do nothing.
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        logSummaryForm& summary = logSummaryForm::instance();
        if (!summary.isShownModally())
            return;
        ++summaries;
        summary.OKButton.Click();
    });
    closer.start();
    if (c.answer != 0)
        expectBox(QStringLiteral("Transfer now?"), c.answer);
    run(c.key);
    // The phone's failure is reported where it happened, once.
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("ATCWriteAppointment"));
    ErrorsCode::clearReports();

    // The failed appointment stays at the head of the queue and the written one has left it, so a
    // repeated transfer starts exactly where this one broke off.
    EXPECT_EQ(texts(*p.CalendarPendingRecordset), QStringList({"Second new", "Third new"}));
    const QString phone = rlx::testing::dumpText(*image);
    EXPECT_TRUE(phone.contains(QStringLiteral("First new")));
    EXPECT_FALSE(phone.contains(QStringLiteral("Second new")));
    EXPECT_FALSE(phone.contains(QStringLiteral("Third new")));
    EXPECT_TRUE(phone.contains(QStringLiteral("DESCRIPTION:M1")));
    // Only the command for both sides goes on to the contacts after the calendar has failed; in
    // the other cases the contact must still be queued and absent from the phone.
    EXPECT_EQ(p.ContactPendingRecordset->RecordCount(), c.contactsCarried ? 0 : 1);
    EXPECT_EQ(phone.contains(QStringLiteral("Elmwood")), c.contactsCarried);
    EXPECT_EQ(p.TransferRunning, 0);
    EXPECT_EQ(summaries, c.summaries);
    // No grid table was replaced, and the phone was not read.
    EXPECT_EQ(p.CalendarGridRecordset.get(), gridBefore);
    // The grid keeps its phone side; the phone is taken as gone until a
    // later contact write finds it again.
    EXPECT_EQ(p.MobileCalendarRead, -1);
    EXPECT_EQ(p.MobileInfoRead, c.contactsCarried ? -1 : 0);
    // Two appointments are still waiting, so Save has to remain usable, also where the contact
    // transfer succeeded after the failure.
    EXPECT_TRUE(tool("PLMTools", "PLMSave").Enabled());
    EXPECT_EQ(p.CommandBusy, 0);

    // Nothing is lost: a read that keeps the queue, then the transfer of
    // what is left, puts every appointment on the phone once.
    expectBox(QStringLiteral("Transfer now?"), msgbox::vbNo);
    // With No the read leaves the queue alone, so the same two appointments must be found in it
    // afterwards.
    run("PLMReadMobileCal");
    EXPECT_EQ(texts(*p.CalendarPendingRecordset), QStringList({"Second new", "Third new"}));
    // This command does not ask, so no box is announced for it. It writes the two remaining
    // appointments, which the phone now accepts.
    run("PLMTransferCal");
    EXPECT_EQ(p.CalendarPendingRecordset->RecordCount(), 0);
    const QString after = rlx::testing::dumpText(*image);
    // A count of exactly 1 catches both a lost entry and one written twice, such as "First new"
    // being sent again with the rest. The prefix ties the count to the description line, as the
    // same words are also set as the row's Text.
    for (const char* entry : {"M1", "First new", "Second new", "Third new"})
        EXPECT_EQ(after.count(QStringLiteral("DESCRIPTION:") + QString::fromLatin1(entry)), 1) << entry;
    // Stopped only here, so that a summary brought up by the second transfer is closed as well.
    closer.stop();
}

// The first two commands transfer without a question and show the unconfirmed failure. The other
// two ask first, and the Yes leads to the failing transfer; they show no summary.
INSTANTIATE_TEST_SUITE_P(Commands, FailedQueueTest,
                         ::testing::Values(FailedQueueCase{"PLMTransferCal", 0, false, 1},
                                           FailedQueueCase{"PLMTransferBoth", 0, true, 1},
                                           FailedQueueCase{"PLMClearWindowCal", msgbox::vbYes, false, 0},
                                           FailedQueueCase{"PLMReadMobileCal", msgbox::vbYes, false, 0}),
                         [](const ::testing::TestParamInfo<FailedQueueCase>& info) {
                             // Skips the three letters "PLM", so "PLMTransferCal" gives the test
                             // name "TransferCal".
                             return std::string(info.param.key + 3);
                         });

} // namespace
