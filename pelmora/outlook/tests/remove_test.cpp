// Deleting the item of a row: at once, queued, and failing.

#include "outlook_fixture.h"

namespace oltest {
namespace {

class RemoveTest : public OutlookTest {
protected:
    // The folder handed over is the contacts folder for calendar rows too, so the calendar tests
    // cannot rely on it to hold their item. With withFolder false the call gets null.
    bool remove(Recordset& t, bool withFolder = true)
    {
        return MOSOutlook::RemoveEntryFromOutlook(
            t, withFolder ? ns()->GetDefaultFolder(outlook::olFolderContacts) : nullptr);
    }
    // Moves the log to its last record, so the log needs at least one entry.
    QString lastLog(Recordset& log, const char* field)
    {
        log.MoveLast();
        return text(log, field);
    }
};

TEST_F(RemoveTest, ImmediateDeletionOfASeriesAndOfAContact)
{
    const QString series = addSeries(QStringLiteral("Serie"), at(2026, 3, 2, 8), outlook::olRecursDaily, 1);
    addRow(calendar(), {{"PIM", true}, {"UID", series}, {"Recordset", QStringLiteral("RSCalendar")}});
    // Set by hand to match the one seeded row: 1 less the deleted row gives 0, and with no row
    // left PIMCalendarRead is expected to be 0 too.
    prog().PIMCalendarCount = 1;
    EXPECT_TRUE(remove(calendar()));
    EXPECT_EQ(calendarItems()->Count(), 0);
    EXPECT_EQ(prog().PIMCalendarCount, 0);
    EXPECT_EQ(prog().PIMCalendarRead, 0);
    EXPECT_EQ(lastLog(*prog().CalendarLogRecordset, "Action"), QStringLiteral("deleted"));
    EXPECT_EQ(lastLog(*prog().CalendarLogRecordset, "Error"), QStringLiteral("No"));

    // A contact is found by its id also when no folder is open.
    auto contact = newContact(QStringLiteral("Adler"), QStringLiteral("Anna"));
    contact->Save();
    addRow(contacts(), {{"PIM", true}, {"UID", contact->EntryID()}});
    // The count says 2 although one contact was added; the expected 1 shows that it is lowered by
    // one and not recounted from the table.
    prog().PIMContactCount = 2;
    EXPECT_TRUE(remove(contacts(), false));
    EXPECT_EQ(contactItems()->Count(), 0);
    EXPECT_EQ(prog().PIMContactCount, 1);
}

TEST_F(RemoveTest, FailedDeletionKeepsTheOutlookSide)
{
    failOnUnexpectedBoxes = false;
    // The new store has no item with this id. The row starts with PIM false, so finding it true
    // afterwards shows that the failed call set it.
    addRow(calendar(), {{"PIM", false}, {"UID", QStringLiteral("Egone")}});
    prog().PIMCalendarCount = 3;
    EXPECT_FALSE(remove(calendar()));
    EXPECT_TRUE(flag(calendar(), "PIM"));
    EXPECT_EQ(prog().PIMCalendarCount, 3);
    EXPECT_EQ(lastLog(*prog().CalendarLogRecordset, "Error"), QStringLiteral("Yes"));

    // Outlook not in use is no deletion either.
    prog().OutlookAvailable = 0;
    // Each failed attempt on a linked row logs one record, which makes 2 here; the attempt without
    // a UID further down leaves it at 2.
    EXPECT_FALSE(remove(calendar()));
    EXPECT_EQ(prog().CalendarLogRecordset->RecordCount(), 2);
    EXPECT_EQ(lastLog(*prog().CalendarLogRecordset, "Error"), QStringLiteral("Yes"));

    // Nothing linked: nothing deleted and nothing logged.
    rowaccess::set(calendar(), "UID", QString());
    calendar().Update();
    EXPECT_FALSE(remove(calendar()));
    EXPECT_EQ(prog().CalendarLogRecordset->RecordCount(), 2);
}

TEST_F(RemoveTest, DuringATransferTheCountsStay)
{
    const QString id = addAppointment(QStringLiteral("Weg"), at(2026, 3, 1, 10));
    addRow(calendar(), {{"PIM", true}, {"UID", id}});
    // With a transfer running the call still gives True, but the count stays at 4 instead of
    // dropping to 3.
    prog().TransferRunning = -1;
    prog().SaveTyp = 2;
    prog().PIMCalendarCount = 4;
    EXPECT_TRUE(remove(calendar()));
    EXPECT_EQ(prog().PIMCalendarCount, 4);
}

TEST_F(RemoveTest, QueuedDeletion)
{
    prog().SaveTyp = 2;
    std::vector<std::pair<QString, int16_t>> checked;
    // The hook only records the key and the byUID flag it is called with, so the test can compare
    // them afterwards.
    MOSOutlook::setPendingCheck([&](Recordset&, bool calendar, const QString& key, int16_t byUID) {
        EXPECT_TRUE(calendar);
        checked.emplace_back(key, byUID);
    });
    // PIM starts false and Mobile true, and the queued row is expected the other way round, so the
    // call itself must have set both.
    addRow(calendar(), {{"PIM", false}, {"Mobile", true}, {"UID", QStringLiteral("Eabc")}, {"EntryID", QStringLiteral("5")}});
    prog().PIMCalendarCount = 1;
    EXPECT_TRUE(remove(calendar()));
    Recordset& pending = *prog().CalendarPendingRecordset;
    // ASSERT ends the test here on a mismatch, since the checks below read the pending table's
    // current row.
    ASSERT_EQ(pending.RecordCount(), 1);
    EXPECT_EQ(number(pending, "TransferMode"), 2);
    EXPECT_EQ(number(pending, "TransferNew"), 1);
    EXPECT_TRUE(flag(pending, "PIM"));
    EXPECT_FALSE(flag(pending, "Mobile"));
    // The key is the row's UID "Eabc" and not its EntryID "5", and -1 is True for byUID.
    EXPECT_EQ(checked, (std::vector<std::pair<QString, int16_t>>{{QStringLiteral("Eabc"), -1}}));
    EXPECT_TRUE(windows.tools[QStringLiteral("PLMTools/PLMSave")]);
    EXPECT_EQ(prog().PIMCalendarCount, 0);
    EXPECT_EQ(prog().PIMCalendarRead, 0); // no Outlook rows left: not "read"
    EXPECT_EQ(prog().CalendarLogRecordset->RecordCount(), 0);

    // Without any link the queued deletion gives False, and still counts.
    addRow(calendar(), {{"PIM", false}, {"UID", QString()}, {"EntryID", QString()}});
    EXPECT_FALSE(remove(calendar()));
    EXPECT_EQ(pending.RecordCount(), 2);
    // From 0 the count goes to -1: it is lowered with no floor at zero.
    EXPECT_EQ(prog().PIMCalendarCount, -1);
}

} // namespace
} // namespace oltest
