// Saving at once (SaveTyp 1) over a simulated phone and a PIM store: a new
// entry, and an existing entry moved between the phone and Outlook, checked
// on the phone, in the store and in the grid row afterwards.
#include "immediate_save_fixture.h"

namespace caleditor_test {
namespace {

TEST_F(ImmediateSaveTest, NewEntryForBothSidesReachesThePhoneAndTheStore)
{
    newEntry();
    MobileEntry& e = load();
    e.EntryDescriptionText.setText(QStringLiteral("Team meeting"));
    e.StartTime.setText(QStringLiteral("11:00"));
    e.EndTime.setText(QStringLiteral("12:00"));
    save();
    EXPECT_FALSE(e.isLoaded());
    EXPECT_TRUE(phone().contains(QStringLiteral("Team meeting"))) << sides().toStdString();
    EXPECT_TRUE(pim().contains(QStringLiteral("Team meeting"))) << sides().toStdString();
    EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), 0);
    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), 3);
    EXPECT_EQ(grid().Fields("EntryID").Value().toString(), QStringLiteral("1"));
    EXPECT_FALSE(grid().Fields("UID").Value().toString().isEmpty());
}

struct SideCase {
    const char* name;
    int from, to;
    bool edited;
};

void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << c.name;
}

class SideChanges : public ImmediateSaveTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideChanges, EntryLivesOnTheNewSidesOnly)
{
    const SideCase& c = GetParam();
    storedEntry(c.from);
    MobileEntry& e = load();
    const QString storeBefore = pim();
    const QString text = c.edited ? QStringLiteral("Dentist moved") : QStringLiteral("Dentist");
    e.EntryDescriptionText.setText(text);
    tickSides(e, true, c.to);
    save();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(e.isLoaded());
    EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), 0);
    EXPECT_EQ(window.removed, c.from == 3) << window.calls.join(u',').toStdString();

    const QString onPhone = phone(), inStore = pim();
    const bool phoneSide = c.to != 1, pimSide = c.to != 2;
    EXPECT_EQ(onPhone.contains(QStringLiteral("Dentist")), phoneSide) << sides().toStdString();
    EXPECT_EQ(inStore.contains(QStringLiteral("Dentist")), pimSide) << sides().toStdString();
    if (phoneSide) {
        EXPECT_TRUE(onPhone.contains(QStringLiteral("DESCRIPTION:") + text)) << onPhone.toStdString();
        EXPECT_TRUE(onPhone.contains(QStringLiteral("DTEND:20260615T100000"))) << onPhone.toStdString();
    }
    // Gaining the phone side alone leaves an unchanged appointment as it was.
    if (!c.edited && c.from == 1) {
        EXPECT_EQ(inStore, storeBefore);
    }
    if (pimSide) {
        EXPECT_TRUE(inStore.contains(QStringLiteral("Subject: ") + text)) << inStore.toStdString();
        EXPECT_TRUE(inStore.contains(QStringLiteral("End: 2026-06-15 10:00:00"))) << inStore.toStdString();
    }

    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), c.to);
    EXPECT_EQ(grid().Fields("Mobile").Value().toBool(), phoneSide);
    EXPECT_EQ(grid().Fields("PIM").Value().toBool(), pimSide);
    EXPECT_EQ(grid().Fields("Text").Value().toString(), text);
    // The row points at the place on the phone and at the appointment.
    if (phoneSide) {
        const QString place = grid().Fields("EntryID").Value().toString();
        EXPECT_TRUE(onPhone.contains(QStringLiteral("[telecom/cal/%1.vcs]").arg(place))) << place.toStdString();
    }
    if (pimSide) {
        EXPECT_FALSE(grid().Fields("UID").Value().toString().isEmpty());
    }
}

// Every move of an edited entry between the phone and Outlook.
const SideCase EditedMoves[] = {{"PhoneToBoth", 2, 3, true},   {"BothToPhone", 3, 2, true},
                                {"BothToOutlook", 3, 1, true}, {"OutlookToBoth", 1, 3, true},
                                {"OutlookToPhone", 1, 2, true}, {"PhoneToOutlook", 2, 1, true}};

std::string caseName(const ::testing::TestParamInfo<SideCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Editor, SideChanges, ::testing::ValuesIn(EditedMoves), caseName);
INSTANTIATE_TEST_SUITE_P(Unedited, SideChanges, ::testing::Values(SideCase{"OutlookToBothUnedited", 1, 3, false}),
                         caseName);

class QueuedSideChanges : public ImmediateSaveTest, public ::testing::WithParamInterface<SideCase> {};

// Queued (SaveTyp 2), a move reaches neither the phone nor the store until the
// transfer: the pending list holds the writes and removals, the grid row the
// new sides.
TEST_P(QueuedSideChanges, WaitForTheTransfer)
{
    const SideCase& c = GetParam();
    prog().SaveTyp = 2;
    storedEntry(c.from);
    const QString before = sides();
    MobileEntry& e = load();
    e.EntryDescriptionText.setText(QStringLiteral("Dentist moved"));
    tickSides(e, true, c.to);
    save();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(e.isLoaded());
    EXPECT_EQ(sides(), before);
    Recordset& pending = *prog().CalendarPendingRecordset;
    // The edited entry written to the side it keeps or gains, and removed
    // from the side it leaves: two rows in every case here.
    EXPECT_EQ(pending.RecordCount(), 2);
    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), c.to);
    EXPECT_EQ(grid().Fields("Text").Value().toString(), QStringLiteral("Dentist moved"));
}

INSTANTIATE_TEST_SUITE_P(Editor, QueuedSideChanges, ::testing::ValuesIn(EditedMoves), caseName);

class SeriesMoves : public ImmediateSaveTest, public ::testing::WithParamInterface<SideCase> {};

// Switching the series on while moving: the new sides hold one daily series,
// the side left holds nothing, the grid one series row.
TEST_P(SeriesMoves, TurnedIntoADailySeriesOnTheNewSides)
{
    const SideCase& c = GetParam();
    storedEntry(c.from);
    MobileEntry& e = load();
    e.ActiveBar21_ToolClick(tool("EntrySerie"));
    tickSides(e, true, c.to);
    save();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(e.isLoaded());
    const QString onPhone = phone(), inStore = pim();
    EXPECT_EQ(onPhone.count(QStringLiteral("DESCRIPTION:Dentist")), c.to != 1 ? 1 : 0) << onPhone.toStdString();
    EXPECT_EQ(onPhone.contains(QStringLiteral("RRULE:D1")), c.to != 1) << onPhone.toStdString();
    EXPECT_EQ(inStore.count(QStringLiteral("Subject: Dentist")), c.to != 2 ? 1 : 0) << inStore.toStdString();
    EXPECT_EQ(inStore.contains(QStringLiteral("pattern: type=0 interval=1")), c.to != 2) << inStore.toStdString();
    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), c.to);
    EXPECT_EQ(grid().Fields("RecurrenceType").Value().toString(), QStringLiteral("D"));
}

INSTANTIATE_TEST_SUITE_P(Editor, SeriesMoves, ::testing::ValuesIn(EditedMoves), caseName);

} // namespace
} // namespace caleditor_test
