// The writers of single phone entries, at once and queued, against the
// simulated phone: the phone image afterwards, the rows and the log.
#include "pelmora/phone/pending_transfers.h"
#include "phonewrite_fixture.h"

namespace {

using namespace phonewrite;

// The cases put rows into the calendar and contact grids, hand them to the Mobile writers and then
// compare the phone image, the rows, the logs and the error reports. SaveTyp 2 makes a send queue
// the entry: the image stays as it was until TransfertoMobile carries out the two pending lists.
// Faults and expected message boxes are set up before the call that meets them, and faults are
// cleared where a later step needs a working phone. ReplaceEntry runs one body over several kinds
// of phone and fault, to show that a replaced entry is never lost.
class PhoneWriters : public PhoneWriteTest {};

TEST_F(PhoneWriters, CalendarEntryWrittenAtOnceAtItsPlace)
{
    // 40 characters: the phone shows 32; the row keeps them all.
    const QString longText = QStringLiteral("Project meeting with the whole team now");
    // The EntryID names the place on the phone: 7 becomes the file 7.vcs in the checks below.
    addAppointment(longText, {{"EntryID", Variant(QStringLiteral("7"))}});
    ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));

    // The queued case below compares with this same golden file, so both routes must leave an
    // identical image.
    expectGolden(QStringLiteral("phonewrite/calendar_written.dump"), dumpImage());
    EXPECT_EQ(textOf(calGrid(), "EntryFile"), QStringLiteral("7.vcs"));
    EXPECT_EQ(textOf(calGrid(), "EntryPath"), QStringLiteral("\\telecom\\cal\\"));
    EXPECT_EQ(textOf(calGrid(), "Text"), longText);
    EXPECT_EQ(textOf(calGrid(), "Description"), longText);
    // The writer stores the phone's place and file name in the row, and must not leave that edit
    // open.
    EXPECT_EQ(calGrid().EditMode(), adodb::adEditNone);
    ASSERT_EQ(calLog().RecordCount(), 1);
    calLog().MoveFirst();
    EXPECT_EQ(textOf(calLog(), "Transfer"), QStringLiteral("Mobile"));
    EXPECT_EQ(textOf(calLog(), "Action"), QStringLiteral("created"));
    EXPECT_EQ(textOf(calLog(), "Error"), QStringLiteral("No"));
    // Comparing the two counters checks that each switch to the wait cursor was undone, however
    // often it happened.
    EXPECT_EQ(windows.cursorOn, windows.cursorOff);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(PhoneWriters, CalendarEntryQueuedThenSavedGivesTheSameImage)
{
    // With 2 the send puts the entry into the pending list; nothing may reach the phone or the log
    // yet.
    prog().SaveTyp = 2;
    const QString before = dumpImage();
    addAppointment(QStringLiteral("Project meeting with the whole team now"),
                   {{"EntryID", Variant(QStringLiteral("7"))}});
    ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));

    EXPECT_EQ(dumpImage(), before);
    EXPECT_EQ(calLog().RecordCount(), 0);
    EXPECT_TRUE(tools.saveEnabled());
    // While queued, the row's file name carries -1 instead of a place. The EntryID 7 is kept, and
    // the save below still puts the entry at 7.vcs.
    EXPECT_EQ(textOf(calGrid(), "EntryFile"), QStringLiteral("-1.vcs"));
    ASSERT_EQ(calPending().RecordCount(), 1);
    calPending().MoveFirst();
    // DispatchTransfer reads mode 1 as a write. TransferNew 2 means the phone, which matters for
    // entries of type 3 held on both sides.
    EXPECT_EQ(rowaccess::number(calPending(), "TransferMode"), 1);
    EXPECT_EQ(rowaccess::number(calPending(), "TransferNew"), 2);

    ASSERT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));
    expectGolden(QStringLiteral("phonewrite/calendar_written.dump"), dumpImage());
    // A row leaves the list once it is carried out, and an empty list switches the save tool off
    // again.
    EXPECT_EQ(calPending().RecordCount(), 0);
    EXPECT_FALSE(tools.saveEnabled());
    EXPECT_EQ(calLog().RecordCount(), 1);
}

TEST_F(PhoneWriters, ChangedEntryReplacesTheOldOneAndARefusedTextKeepsIt)
{
    // Place 7 is occupied first, so that the dump can tell a replaced entry from a kept one.
    // Without it the send would meet an empty place and prove nothing about replacing.
    ASSERT_EQ(image().addCalendarEntry(7, QStringLiteral("BEGIN:VCALENDAR\r\nOLD\r\nEND:VCALENDAR\r\n")),
              com::S_OK);
    addAppointment(
        QStringLiteral("Changed"),
        {{"EntryID", Variant(QStringLiteral("7"))}, {"SubType", Variant(7)}, {"IsChanged", Variant(true)}});
    const QString before = dumpImage();
    // times=1 limits the fault to one write. Later writes succeed, so the old entry can be put
    // back if it was touched.
    faults({QStringLiteral("WriteCalendarEntry times=1 hr=ATC_E_TEXTTOOLONG")});
    // A refused text is the entry's failure: its log row names it and the
    // server's answer, and the log shows it.
    expectBox(QStringLiteral("ATC_E_TEXTTOOLONG"));
    // WriteCalendarEntry is called directly because its result tells Refused from Failed;
    // SendSingleEntry would return false for both.
    EXPECT_EQ(Mobile::WriteCalendarEntry(calGrid()), Mobile::CalendarWrite::Refused);
    faults({});
    // The old entry is back at its place.
    EXPECT_EQ(dumpImage(), before);
    ASSERT_EQ(calLog().RecordCount(), 1);
    calLog().MoveFirst();
    EXPECT_EQ(textOf(calLog(), "Text"), QStringLiteral("Changed"));
    EXPECT_TRUE(textOf(calLog(), "ErrorDesc").contains(QStringLiteral("ATC_E_TEXTTOOLONG")));
    // A refused text belongs in the log and is no program error, so nothing is reported.
    EXPECT_TRUE(ErrorsCode::reports().empty());

    // The same row is sent again without a fault. It must still count as changed after the
    // refusal, or the log would say created.
    ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));
    expectGolden(QStringLiteral("phonewrite/calendar_replaced.dump"), dumpImage());
    calLog().MoveLast();
    EXPECT_EQ(textOf(calLog(), "Action"), QStringLiteral("changed"));
}

// A changed entry takes the place of the old one; a write that fails
// leaves the old entry there, never neither of them, whether the phone
// writes over an occupied place or refuses to.
struct ReplaceCase {
    // Becomes the last part of the test's name, so it must be unique and hold no spaces or
    // punctuation.
    const char* name;
    bool strict; // the phone refuses to write over an occupied place
    // The fault to set on the phone, or null for a phone that works.
    const char* fault;
    // The result expected from SendSingleEntry; it also decides whether the new or the old text
    // must be on the phone.
    bool written;
    bool refused = false; // the phone refused the text: the entry's own failure, logged by name
};

// googletest finds this by argument lookup and prints the case's name in failure messages instead
// of the bytes of the struct.
void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceEntry : public PhoneWriteTest, public ::testing::WithParamInterface<ReplaceCase> {
protected:
    // Gives the simulated phone the strictness of the case. GetParam() can be used this early
    // because googletest sets the parameter before it constructs the fixture.
    rlx::PhoneDescription description() const override
    {
        rlx::PhoneDescription d = phonetesting::calendarPlaces(1, 9);
        d.strict = GetParam().strict;
        return d;
    }
};

TEST_P(ReplaceEntry, TheOldEntryOrTheNewOneStaysAtItsPlace)
{
    const ReplaceCase& c = GetParam();
    ASSERT_EQ(image().addCalendarEntry(7, QStringLiteral("BEGIN:VCALENDAR\r\nOLD\r\nEND:VCALENDAR\r\n")),
              com::S_OK);
    addAppointment(
        QStringLiteral("Changed"),
        {{"EntryID", Variant(QStringLiteral("7"))}, {"SubType", Variant(7)}, {"IsChanged", Variant(true)}});
    if (c.fault)
        faults({QString::fromLatin1(c.fault)});
    // A refused text is shown to the user in a box. The cases with ATC_E_PHONEFAILURE expect none.
    if (c.refused)
        expectBox(QStringLiteral("ATC_E_TEXTTOOLONG"));
    EXPECT_EQ(Mobile::SendSingleEntry(calGrid()), c.written);
    faults({});
    const QString phone = dumpImage();
    // Whatever the outcome, place 7 must hold a file. The next two checks then demand exactly one
    // of the texts: with written true OLD is gone and Changed is there, with written false the
    // reverse.
    EXPECT_TRUE(phone.contains(QStringLiteral("[telecom/cal/7.vcs]"))) << phone.toStdString();
    EXPECT_EQ(phone.contains(QStringLiteral("OLD")), !c.written) << phone.toStdString();
    EXPECT_EQ(phone.contains(QStringLiteral("DESCRIPTION:Changed")), c.written) << phone.toStdString();
    // An outcome goes either to the log or to the reports. WritesOverButEveryWriteFails gives no
    // log row and one report; RefusesAndTheNewTextFailsOnce gives one log row and no report.
    const bool logged = c.written || c.refused;
    EXPECT_EQ(calLog().RecordCount(), logged ? 1 : 0);
    EXPECT_EQ(ErrorsCode::reports().size(), logged ? 0u : 1u);
}

// Where every write fails, a deleted entry could not be written back, so OLD can survive only if
// the writer does not delete it before such a failure. With after=1 times=1 the first write passes
// the fault and the second meets it, which hits the new text after the strict phone has turned
// down the first try.
INSTANTIATE_TEST_SUITE_P(
    Phones, ReplaceEntry,
    ::testing::Values(
        ReplaceCase{"WritesOver", false, nullptr, true},
        ReplaceCase{"WritesOverWithoutTheDeleteItCannotDo", false, "DeleteCalendarEntry hr=ATC_E_PHONEFAILURE", true},
        ReplaceCase{"WritesOverButRefusesTheTextOnce", false, "WriteCalendarEntry times=1 hr=ATC_E_TEXTTOOLONG", false, true},
        ReplaceCase{"WritesOverButEveryWriteFails", false, "WriteCalendarEntry hr=ATC_E_PHONEFAILURE", false},
        ReplaceCase{"Refuses", true, nullptr, true},
        ReplaceCase{"RefusesAndEveryWriteFails", true, "WriteCalendarEntry hr=ATC_E_PHONEFAILURE", false},
        ReplaceCase{"RefusesAndTheNewTextFailsOnce", true, "WriteCalendarEntry after=1 times=1 hr=ATC_E_TEXTTOOLONG",
                    false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneWriters, ANewEntryIsWrittenWhateverTheGridsCurrentRow)
{
    // The grid stands on an edited row; the entry written is a new one to an
    // empty place, which has nothing to delete.
    addAppointment(QStringLiteral("Edited"),
                   {{"IsChanged", Variant(true)}, {"EntryID", Variant(QStringLiteral("3"))}});
    // Only the new entry is queued; the edited one stays in the grid as a decoy.
    prog().SaveTyp = 2;
    addAppointment(QStringLiteral("New"), {{"EntryID", Variant(QStringLiteral("5"))}});
    ASSERT_TRUE(Mobile::SendSingleEntry(calGrid()));
    calGrid().MoveFirst();
    // Back to writing at once, so that the next send goes to the phone and does not queue the row
    // again.
    prog().SaveTyp = 1;
    calPending().MoveFirst();
    // The list is passed, not the grid. IsChanged must come from the row given: taken from the
    // grid's row, it would make the writer replace an entry at place 5, where there is none.
    EXPECT_TRUE(Mobile::SendSingleEntry(calPending()));
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(dumpImage().contains(QStringLiteral("telecom/cal/5.vcs")));
}

TEST_F(PhoneWriters, CalendarEntryWithoutANumberIsLoggedAsFailed)
{
    // The text abc cannot become a place number, so the conversion raises error 13, Type mismatch,
    // before anything can be written.
    addAppointment(QStringLiteral("Lost"), {{"EntryID", Variant(QStringLiteral("abc"))}});
    expectBox(QStringLiteral("Type mismatch"));
    EXPECT_FALSE(Mobile::SendSingleEntry(calGrid()));
    ASSERT_EQ(calLog().RecordCount(), 1);
    calLog().MoveFirst();
    EXPECT_EQ(textOf(calLog(), "Error"), QStringLiteral("Yes"));
    // The log keeps the error number in front of its text.
    EXPECT_TRUE(textOf(calLog(), "ErrorDesc").startsWith(QStringLiteral("13: ")));
    EXPECT_EQ(prog().LogPendingFlag, -1);
    EXPECT_TRUE(ErrorsCode::reports().empty());
    // The failure must not leave the grid row in an open edit either.
    EXPECT_EQ(calGrid().EditMode(), adodb::adEditNone);
}

TEST_F(PhoneWriters, ContactWrittenAtOnceLearnsItsName)
{
    const QString longLast = QStringLiteral("Vandenberghe-Oosterhuizen-Smit");
    // The semicolon separates the parts of an address in a vCard, so one inside the street has to
    // be escaped.
    addContact(longLast, QStringLiteral("Anna"), {{"Street", Variant(QStringLiteral("Main St; 4"))}});
    ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));

    expectGolden(QStringLiteral("phonewrite/contact_written.dump"), dumpImage());
    // The phone chooses the file name; the writer looks it up after the write and stores it in the
    // row.
    EXPECT_EQ(textOf(cardGrid(), "MobileID"), QStringLiteral("1.vcf"));
    EXPECT_EQ(textOf(cardGrid(), "LastName"), longLast);
    EXPECT_EQ(cardGrid().EditMode(), adodb::adEditNone);
    ASSERT_EQ(cardLog().RecordCount(), 1);
    cardLog().MoveFirst();
    EXPECT_EQ(textOf(cardLog(), "Action"), QStringLiteral("created"));
    EXPECT_EQ(textOf(cardLog(), "Transfer"), QStringLiteral("Mobile"));
    EXPECT_TRUE(ErrorsCode::reports().empty());

    // Sent again (a change carried from the store), it goes over its file
    // and is logged as a change, not as another new contact.
    rowaccess::set(cardGrid(), "Street", Variant(QStringLiteral("Main St; 5")));
    cardGrid().Update();
    ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));
    EXPECT_EQ(textOf(cardGrid(), "MobileID"), QStringLiteral("1.vcf"));
    // The literal stands for two backslashes before the semicolon in the dump.
    EXPECT_TRUE(dumpImage().contains(QStringLiteral("Main St\\\\; 5"))) << dumpImage().toStdString();
    ASSERT_EQ(cardLog().RecordCount(), 2);
    cardLog().MoveLast();
    EXPECT_EQ(textOf(cardLog(), "Action"), QStringLiteral("changed"));
}

TEST_F(PhoneWriters, ContactsQueuedGetTemporaryIdsAndSaveWritesThem)
{
    prog().SaveTyp = 2;
    prog().ContactsViewFlag = 1;
    const QString before = dumpImage();
    addContact(QStringLiteral("Vandenberghe-Oosterhuizen-Smit"), QStringLiteral("Anna"),
               {{"Street", Variant(QStringLiteral("Main St; 4"))}});
    ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));
    // Queuing gives the grid row a temporary key, counted up from T0. The save uses it to find the
    // grid row again once the phone has named the contact.
    EXPECT_EQ(textOf(cardGrid(), "EntryID"), QStringLiteral("T0"));
    addContact(QStringLiteral("Berg"), QStringLiteral("Ole"));
    ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));
    EXPECT_EQ(textOf(cardGrid(), "EntryID"), QStringLiteral("T1"));
    EXPECT_EQ(dumpImage(), before);
    EXPECT_EQ(cardPending().RecordCount(), 2);
    EXPECT_TRUE(tools.saveEnabled());

    ASSERT_TRUE(Mobile::TransfertoMobile(cardPending(), calPending()));
    expectGolden(QStringLiteral("phonewrite/contacts_saved.dump"), dumpImage());
    EXPECT_EQ(cardPending().RecordCount(), 0);
    // The names the phone gave reach the grid rows.
    EXPECT_EQ(column(cardGrid(), "MobileID"),
              (std::vector<QString>{QStringLiteral("1.vcf"), QStringLiteral("2.vcf")}));
    EXPECT_EQ(cardLog().RecordCount(), 2);
    // The grid is bound again once after the whole list, not once for each contact.
    EXPECT_EQ(windows.rebinds, 1);
}

TEST_F(PhoneWriters, UnknownNameOfANewContactClearsTheGridOnlyOutsideATransfer)
{
    // 0 stands for a send on its own and -1 for one inside a running transfer.
    for (const int16_t running : {int16_t(0), int16_t(-1)}) {
        SCOPED_TRACE(running);
        windows.clearGrids = 0;
        cardLog().MoveLast();
        // Both rounds share one log, so the growth is measured: from 0 to 2 rows, then from 2 to
        // 4.
        const int logged = cardLog().RecordCount();
        addContact(QStringLiteral("Berg"), QStringLiteral("Ole"));
        // The contact itself gets written. Only the look-up of its name, which opens info.log,
        // fails.
        faults({QStringLiteral("OpenFile file=info.log times=1 hr=ATC_E_PHONEFAILURE")});
        prog().TransferRunning = running;
        if (running == 0)
            expectBox(QStringLiteral("New entry not found!"));
        // The send counts as failed although the contact is on the phone, because its name stays
        // unknown.
        EXPECT_FALSE(Mobile::SendSinglevCardEntry(cardGrid(), true));
        prog().TransferRunning = 0;
        // The write and the failed name look-up are both logged.
        EXPECT_EQ(cardLog().RecordCount(), logged + 2);
        cardLog().MoveLast();
        EXPECT_TRUE(textOf(cardLog(), "ErrorDesc").startsWith(QStringLiteral("-1988: New entry not found!")));
        // Inside a transfer the grids must stay, since the walk over the list is still using them.
        EXPECT_EQ(windows.clearGrids, running == -1 ? 0 : 1);
    }
}

} // namespace
