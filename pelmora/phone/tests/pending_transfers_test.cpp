// Carrying out the pending lists: the dispatch of a queued row, and queue
// then Save end to end on the simulated phone, with faults in the middle.
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/phone/pending_lists.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/phone/transfer_dispatch.h"
#include "phonewrite_fixture.h"

#include "platform/system/paths.h"

namespace {

using namespace phonewrite;
using Mobile::TransferAction;

TEST(TransferDispatch, ActionFollowsSidesKindModeAndTarget)
{
    using A = TransferAction;
    // The two side flags are Variants and not bools, because a row's flag can also be empty, which
    // the last case needs.
    struct Row {
        const char* name;
        Variant mobile, pim;
        int entryType, mode, target;
        A action;
    };
    const Variant T(true), F(false), N;
    // Mode 1 writes and 2 deletes; target 1 is Outlook and 2 the phone. A row on one side goes
    // there whatever its target. On both sides kind 3 follows the target, kind 2 goes to Outlook
    // and kind 1 to the phone. On neither side a write does nothing, and a delete of kind 2 goes
    // to the phone and of kind 1 to Outlook, the reverse of before.
    const std::vector<Row> rows = {
        {"phone only, write, any target", T, F, 1, 1, 1, A::PhoneWrite},
        {"phone only, delete", T, F, 3, 2, 0, A::PhoneDelete},
        {"Outlook only, write", F, T, 2, 1, 2, A::OutlookWrite},
        {"Outlook only, delete", F, T, 0, 2, 0, A::OutlookDelete},
        {"both, kind 3, write to phone", T, T, 3, 1, 2, A::PhoneWrite},
        {"both, kind 3, write to Outlook", T, T, 3, 1, 1, A::OutlookWrite},
        {"both, kind 3, write to no target", T, T, 3, 1, 0, A::Nothing},
        {"both, kind 3, delete in Outlook", T, T, 3, 2, 1, A::OutlookDelete},
        {"both, kind 3, delete on phone", T, T, 3, 2, 2, A::PhoneDelete},
        {"both, kind 3, delete on no target", T, T, 3, 2, 0, A::Nothing},
        {"both, kind 2, write", T, T, 2, 1, 2, A::OutlookWrite},
        {"both, kind 2, delete", T, T, 2, 2, 2, A::OutlookDelete},
        {"both, kind 1, write", T, T, 1, 1, 1, A::PhoneWrite},
        {"both, kind 1, delete", T, T, 1, 2, 1, A::PhoneDelete},
        {"both, other kind", T, T, 4, 1, 2, A::Nothing},
        {"none, kind 3, write", F, F, 3, 1, 2, A::Nothing},
        {"none, kind 3, delete in Outlook", F, F, 3, 2, 1, A::OutlookDelete},
        {"none, kind 3, delete on phone", F, F, 3, 2, 2, A::PhoneDelete},
        {"none, kind 2, delete", F, F, 2, 2, 1, A::PhoneDelete},
        {"none, kind 1, delete", F, F, 1, 2, 2, A::OutlookDelete},
        {"none, kind 1, write", F, F, 1, 1, 2, A::Nothing},
        {"other mode", T, F, 1, 0, 2, A::Nothing},
        {"empty flag", N, F, 1, 1, 2, A::Nothing},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Mobile::DispatchTransfer(r.mobile, r.pim, r.entryType, r.mode, r.target), r.action);
    }
}

// Builds the queues through the same calls a user's edits go through, and leaves it to each test
// to carry them out, with or without a fault.
class PendingTransfers : public PhoneWriteTest {
protected:
    // The calendar queue of the end-to-end runs: two new appointments (no
    // place yet), an edit of the one at place 3, the delete of the one at
    // place 4 and a new Outlook-only appointment.
    void queueCalendar()
    {
        // The two entries are put straight into the phone's image, and the grid rows below point
        // to them by EntryID and SubType. The words THREE and FOUR make the old contents
        // recognisable in a dump.
        ASSERT_EQ(
            image().addCalendarEntry(3, QStringLiteral("BEGIN:VCALENDAR\r\nTHREE\r\nEND:VCALENDAR\r\n")),
            com::S_OK);
        ASSERT_EQ(image().addCalendarEntry(4, QStringLiteral("BEGIN:VCALENDAR\r\nFOUR\r\nEND:VCALENDAR\r\n")),
                  com::S_OK);
        addAppointment(QStringLiteral("Three"),
                       {{"EntryID", Variant(QStringLiteral("3"))}, {"SubType", Variant(3)}});
        addAppointment(QStringLiteral("Four"),
                       {{"EntryID", Variant(QStringLiteral("4"))}, {"SubType", Variant(4)}});
        // From here on SendSingleEntry puts the row into the pending list and leaves the phone
        // alone.
        prog().SaveTyp = 2;
        addAppointment(QStringLiteral("First new"));
        ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));
        addAppointment(QStringLiteral("Second new"));
        ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));
        // Adding rows has moved the grid to the newest one. The first row is "Three" and the one
        // after it "Four", so the edit and the delete below depend on the order in which the rows
        // were added.
        calGrid().MoveFirst();
        put(calGrid(), {{"Text", Variant(QStringLiteral("Three, edited"))},
                        {"Description", Variant(QStringLiteral("Three, edited"))},
                        {"IsChanged", Variant(true)}});
        ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));
        calGrid().MoveNext();
        Mobile::QueueDelete(calGrid(), calPending(), Mobile::Target::Phone);
        addAppointment(QStringLiteral("Outlook only"), {{"Mobile", Variant(false)},
                                                        {"PIM", Variant(true)},
                                                        {"EntryType", Variant(1)},
                                                        {"PIMNew", Variant(true)},
                                                        {"UID", Variant(QString())}});
        // The new item has no UID yet, so it gets temporary ids before it is queued; the Outlook
        // write is later recognised by them.
        Mobile::AssignCalendarTempIDs(calGrid());
        Mobile::QueueWrite(calGrid(), calPending(), Mobile::Target::Outlook);
        // Two new appointments, one edit, one delete and one Outlook item, in this order. The
        // tests below rely on it when they name the rows left over after a stop.
        ASSERT_EQ(calPending().RecordCount(), 5);
        ErrorsCode::clearReports();
    }
    // Two new contacts queued for the phone, in the contact view.
    void queueTwoContacts()
    {
        // The contact tests run in the contact view with SaveTyp 2, so both contacts wait in the
        // list and neither is on the phone when this returns.
        prog().ContactsViewFlag = 1;
        prog().SaveTyp = 2;
        addContact(QStringLiteral("Berg"), QStringLiteral("Ole"));
        ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));
        addContact(QStringLiteral("Lind"), QStringLiteral("Eva"));
        ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));
    }
};

TEST_F(PendingTransfers, CalendarQueueSavedEndToEnd)
{
    queueCalendar();
    ASSERT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));

    // The same golden dump is used by the fault test below: a Save in two halves has to leave the
    // phone as one undisturbed Save does.
    expectGolden(QStringLiteral("phonewrite/calendar_saved.dump"), dumpImage());
    EXPECT_EQ(calPending().RecordCount(), 0);
    EXPECT_FALSE(tools.saveEnabled());
    // The new rows got places of their own.
    EXPECT_EQ(column(calGrid(), "EntryID"),
              (std::vector<QString>{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("1"),
                                    QStringLiteral("2"), QStringLiteral("OL1")}));
    EXPECT_EQ(column(calGrid(), "UID").back(), QStringLiteral("OL1"));
    // The log has one row for each change on the phone, in the order of the queue. The Outlook
    // write adds none.
    EXPECT_EQ(column(calLog(), "Action"),
              (std::vector<QString>{QStringLiteral("created"), QStringLiteral("created"),
                                    QStringLiteral("changed"), QStringLiteral("deleted")}));
    // T52 is the temporary UID: the first pair of calendar ids is T51 for EntryID and T52 for UID.
    // Outlook answers with OL1, which replaces it in the grid.
    EXPECT_EQ(outlook.calls, QStringList{QStringLiteral("cal T52 1")});
    EXPECT_EQ(windows.progressTexts.size(), 5);
    // One text is shown for each queued row, counted from 1, so index 1 belongs to the second of
    // the five rows.
    EXPECT_EQ(windows.progressTexts[1], QStringLiteral("Calendar entries!\r\nTransfer change:2 / 5"));
    EXPECT_EQ(prog().TransferRunning, 0);
    EXPECT_EQ(windows.summaries, 0);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// Each queued new entry gets a phone place of its own, wherever the grid
// stands and also when its grid rows are gone (the clean-up after a phone
// error drops the phone-only rows, the list keeps the entries). The cases
// run on one phone: the second finds the first one's entries there.
TEST_F(PendingTransfers, NewEntriesGetPlacesOfTheirOwnWhereverTheGridStands)
{
    // The tag keeps the texts of the two rounds apart. Without it the second round would delete
    // grid rows of the first, and a text would occur twice in the dump.
    struct Case {
        const char* name;
        const char* tag; // in the entries' texts
        bool rowsGone;
        std::vector<QString> places;
    };
    const std::vector<Case> cases{
        {"grid past its last row", "A", false, {"1", "2", "3"}},
        {"grid rows gone", "B", true, {"4", "5", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().SaveTyp = 2;
        QStringList texts;
        for (const char* text : {"First", "Second", "Third"}) {
            texts << QStringLiteral("%1 new %2").arg(QLatin1String(text), QLatin1String(c.tag));
            addAppointment(texts.back());
            ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));
        }
        if (c.rowsGone) {
            // Removes this round's rows only. The first round's rows stay in the grid with places
            // 1 to 3, and the new entries have to go to 4 to 6.
            for (calGrid().MoveFirst(); !calGrid().isEOF(); calGrid().MoveNext())
                if (texts.contains(textOf(calGrid(), "Text")))
                    calGrid().Delete();
            calGrid().UpdateBatch();
            // The queued rows are copies of their own, so emptying the grid must not cost an entry
            // that is still to be written.
            ASSERT_EQ(calPending().RecordCount(), 3);
        } else {
            // Leaves the grid behind its last row, without a current one. A transfer that took the
            // place from the current grid row would fail here or give all three entries the same
            // place.
            calGrid().MoveLast();
            calGrid().MoveNext();
        }
        ASSERT_TRUE(Mobile::TransfervCal(calPending()));
        EXPECT_EQ(calPending().RecordCount(), 0);
        if (!c.rowsGone) {
            // The place is kept twice, as text in EntryID and as number in SubType, and the two
            // have to agree.
            EXPECT_EQ(column(calGrid(), "EntryID"), c.places);
            EXPECT_EQ(column(calGrid(), "SubType"), c.places);
        }
        const QString dump = dumpImage();
        for (const QString& place : c.places)
            EXPECT_TRUE(dump.contains(QStringLiteral("telecom/cal/%1.vcs").arg(place))) << place.toStdString();
        // Exactly one file per text: an entry written over another would give 0, one written twice
        // would give 2.
        for (const QString& text : texts)
            EXPECT_EQ(dump.count(text), 1) << text.toStdString() << "\n" << dump.toStdString();
    }
}

TEST_F(PendingTransfers, PhoneFaultInTheMiddleKeepsEveryChangeNotYetMade)
{
    queueCalendar();
    // The second phone write fails.
    faults({QStringLiteral("WriteCalendarEntry after=1 times=1 hr=ATC_E_PHONEFAILURE")});
    EXPECT_FALSE(Mobile::TransfertoMobile(cardPending(), calPending()));
    EXPECT_EQ(prog().TransferRunning, 0);
    // The grid keeps its phone side; the phone is taken as gone.
    EXPECT_EQ(sync.calendarCleanUps, 0);
    EXPECT_EQ(prog().MobileInfoRead, 0);
    // "First new" is done and out of the list. The row that failed stays at the head, and the rows
    // behind it have not been tried.
    EXPECT_EQ(column(calPending(), "Text"),
              (std::vector<QString>{QStringLiteral("Second new"), QStringLiteral("Three, edited"),
                                    QStringLiteral("Four"), QStringLiteral("Outlook only")}));
    EXPECT_TRUE(tools.saveEnabled());
    const QString half = dumpImage();
    // Place 1 is written, place 2 is not, and FOUR is still there because its delete comes after
    // the fault in the queue.
    EXPECT_TRUE(half.contains(QStringLiteral("telecom/cal/1.vcs")));
    EXPECT_FALSE(half.contains(QStringLiteral("telecom/cal/2.vcs")));
    EXPECT_TRUE(half.contains(QStringLiteral("FOUR")));

    // The next Save carries out the rest, the first write not again.
    ASSERT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));
    expectGolden(QStringLiteral("phonewrite/calendar_saved.dump"), dumpImage());
    EXPECT_EQ(calPending().RecordCount(), 0);
    EXPECT_EQ(prog().MobileInfoRead, -1);
    // Four writes, and the failed one as a transfer error.
    EXPECT_EQ(column(calLog(), "Error"), (std::vector<QString>{QStringLiteral("No"), QStringLiteral("Yes"),
                                                             QStringLiteral("No"), QStringLiteral("No"),
                                                             QStringLiteral("No")}));
    // A fault of the phone is counted as a transfer error, not as an error of the program.
    EXPECT_EQ(prog().TransferErrorCount, 1);
    EXPECT_EQ(prog().ProgramErrorCount, 0);
}

TEST_F(PendingTransfers, CancelKeepsTheRowsNotYetCarriedOut)
{
    queueCalendar();
    // The cancel takes effect after two rows. Those are out of the list, and three of the five
    // remain for a later Save.
    windows.cancelAfter = 2;
    EXPECT_FALSE(Mobile::TransfervCal(calPending()));
    EXPECT_EQ(calPending().RecordCount(), 3);
    EXPECT_EQ(sync.calendarCleanUps, 0);
    EXPECT_EQ(prog().TransferRunning, 0);
    EXPECT_EQ(windows.quits, 1);
}

TEST_F(PendingTransfers, AnErrorKeepsTheList)
{
    queueCalendar();
    // The Outlook row is the last in the queue, so the exception comes when the four phone rows
    // are already done. TransfervCal has to catch it, report it under its own name and return
    // false.
    outlook.throwOnWrite = true;
    EXPECT_FALSE(Mobile::TransfervCal(calPending()));
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("TransfervCal"));
    // The four phone rows are done; the Outlook row stays.
    EXPECT_EQ(column(calPending(), "Text"), (std::vector<QString>{QStringLiteral("Outlook only")}));
    EXPECT_TRUE(tools.saveEnabled());
    EXPECT_EQ(prog().TransferRunning, 0);
}

TEST_F(PendingTransfers, AFullPhoneWritesNothingAndKeepsTheRow)
{
    // Places 1 to 9 are taken by grid rows only; no calendar entry is put into the phone's image
    // here. The free place is thus refused on what the grid says, before anything is written.
    for (int i = 1; i <= 9; ++i)
        addAppointment(QStringLiteral("Place %1").arg(i), {{"EntryID", Variant(QString::number(i))}});
    prog().SaveTyp = 2;
    addAppointment(QStringLiteral("No room"));
    ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));
    const QString before = dumpImage();
    EXPECT_FALSE(Mobile::TransfervCal(calPending()));
    EXPECT_EQ(dumpImage(), before);
    EXPECT_EQ(calPending().RecordCount(), 1);
    EXPECT_EQ(sync.calendarCleanUps, 0);
    // The refused row is logged as an error and also stays in the list, so it can be saved once a
    // place is free.
    ASSERT_EQ(calLog().RecordCount(), 1);
    calLog().MoveFirst();
    EXPECT_EQ(textOf(calLog(), "Error"), QStringLiteral("Yes"));
}

TEST_F(PendingTransfers, SaveAfterALoggedFailureShowsTheSummaryAndKeepsThePhoneSide)
{
    // Stands for a failure logged before this Save. Both lists are empty, yet the call succeeds
    // and shows the summary.
    prog().LogPendingFlag = -1;
    EXPECT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));
    EXPECT_EQ(windows.summaries, 1);
    EXPECT_EQ(sync.calendarCleanUps, 0);
    // With silent commands on, a further Save must not open the summary, so the count stays at the
    // 1 of the first.
    prog().GlobalCommandSilent = -1;
    EXPECT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));
    EXPECT_EQ(windows.summaries, 1);
}

TEST_F(PendingTransfers, ContactQueueSavedEndToEnd)
{
    // The first card in the image becomes 1.vcf, the name the grid row below uses for its link.
    ASSERT_EQ(image().addCard(QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Gone;Old\r\nEND:VCARD\r\n")),
              com::S_OK);
    prog().ContactsViewFlag = 1;
    addContact(
        QStringLiteral("Gone"), QStringLiteral("Old"),
        {{"MobileID", Variant(QStringLiteral("1.vcf"))}, {"EntryID", Variant(QStringLiteral("1.vcf"))}});
    prog().SaveTyp = 2;
    Mobile::QueueDelete(cardGrid(), cardPending(), Mobile::Target::Phone);
    addContact(QStringLiteral("Berg"), QStringLiteral("Ole"));
    ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));
    addContact(QStringLiteral("Lind"), QStringLiteral("Eva"),
               {{"Mobile", Variant(false)},
                {"PIM", Variant(true)},
                {"EntryType", Variant(1)},
                {"PIMNew", Variant(true)}});
    // The contact is on neither side yet and has no id from either. It gets a temporary one before
    // it is queued, and the Outlook id replaces it after the write.
    Mobile::AssignContactTempID(cardGrid());
    Mobile::QueueWrite(cardGrid(), cardPending(), Mobile::Target::Outlook);
    ASSERT_EQ(cardPending().RecordCount(), 3);

    ASSERT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));
    expectGolden(QStringLiteral("phonewrite/contacts_queue_saved.dump"), dumpImage());
    EXPECT_EQ(cardPending().RecordCount(), 0);
    EXPECT_FALSE(tools.saveEnabled());
    // The order of the queue again: the delete first, then the new phone contact. The Outlook
    // contact is not logged.
    EXPECT_EQ(column(cardLog(), "Action"),
              (std::vector<QString>{QStringLiteral("deleted"), QStringLiteral("created")}));
    // The Outlook-only contact carries the Outlook id in both links.
    cardGrid().MoveLast();
    EXPECT_EQ(textOf(cardGrid(), "UID"), QStringLiteral("OL1"));
    EXPECT_EQ(textOf(cardGrid(), "EntryID"), QStringLiteral("OL1"));
    // The snapshot holds the phone contacts of the grid.
    QFile snapshot(platform::mapPath(QStringLiteral("c:\\pelmora\\MobFile.txt")));
    ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
    const Allgemein::SnapshotText written = Allgemein::snapshotText(snapshot.readAll());
    EXPECT_TRUE(written.escaped);
    EXPECT_TRUE(written.text.startsWith(QStringLiteral("\"1.vcf\t")));
    // "Berg" is 2.vcf although 1.vcf was deleted before it was written: the phone goes on from its
    // last used index and does not fill the gap.
    EXPECT_TRUE(written.text.contains(QStringLiteral("2.vcf\t\t1\t0\tBerg\tOle\t")));
}

TEST_F(PendingTransfers, ContactPhoneFaultKeepsTheRestAndTheSnapshot)
{
    queueTwoContacts();
    // The first contact's file is written and the second one's fails, so "Lind" alone stays in the
    // list.
    faults({QStringLiteral("WriteFile after=1 times=1 hr=ATC_E_PHONEFAILURE")});
    EXPECT_FALSE(Mobile::TransfertoMobile(cardPending(), calPending()));
    EXPECT_EQ(column(cardPending(), "LastName"), (std::vector<QString>{QStringLiteral("Lind")}));
    EXPECT_EQ(sync.contactCleanUps, 0);
    EXPECT_EQ(prog().MobileInfoRead, 0);
    EXPECT_EQ(column(cardLog(), "Error"), (std::vector<QString>{QStringLiteral("No"), QStringLiteral("Yes")}));
    EXPECT_EQ(prog().TransferErrorCount, 1);
    // A Save that broke off writes no snapshot. One taken now would describe a state the phone has
    // not reached, and the next sync compares against it.
    EXPECT_FALSE(QFile::exists(platform::mapPath(QStringLiteral("c:\\pelmora\\MobFile.txt"))));
    EXPECT_EQ(windows.clearGrids, 0);
}

TEST_F(PendingTransfers, AContactWrittenUnderAnUnknownNameIsNotWrittenAgain)
{
    queueTwoContacts();
    // The contact's file is written, but reading info.log, which tells its new name, fails once.
    // The write cannot be taken back, so the row has to leave the list even though its name is not
    // known.
    faults({QStringLiteral("OpenFile file=info.log times=1 hr=ATC_E_PHONEFAILURE")});
    EXPECT_FALSE(Mobile::TransfertoMobile(cardPending(), calPending()));
    // The first contact is on the phone; only the second waits.
    EXPECT_EQ(column(cardPending(), "LastName"), (std::vector<QString>{QStringLiteral("Lind")}));
    EXPECT_EQ(sync.contactCleanUps, 0);
    EXPECT_EQ(windows.clearGrids, 0);
    ASSERT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));
    const QString dump = dumpImage();
    // The second Save adds "Lind" only. If "Berg" were still queued it would be on the phone twice
    // and the total would be 3.
    EXPECT_TRUE(dump.contains(QStringLiteral("TOTAL-RECORDS:2")));
}

} // namespace
