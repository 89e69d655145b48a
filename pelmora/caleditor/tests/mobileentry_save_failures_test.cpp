// Saving (at once, unless a test queues) when the phone or the store fails a
// write or a removal: the editor says so and stays open with the edits, each
// side is either done or as it was, and another Save finishes the move
// without doubling the entry.
#include "immediate_save_fixture.h"
#include "pelmora/outlook/testing/store_writers.h"
#include "pelmora/phone/pending_transfers.h"

namespace caleditor_test {
namespace {

enum class Fault { PhoneWrite, PhoneRemove, StoreWrite, StoreRemove };
// What a side holds after the failed save.
enum class After { AsBefore, Edited, Gone };

struct FailureCase {
    const char* name;
    int from; // 0: a new entry
    int to;
    Fault fault;
    After phone, store;
    int rowType; // the grid row's sides afterwards, 0: no row
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString Edited = QStringLiteral("Dentist moved");

class FailureTest : public ImmediateSaveTest {
protected:
    // The call fails once; the phone image and the store keep the plan.
    void planFault(Fault fault)
    {
        static const char* const rules[] = {"WriteCalendarEntry", "DeleteCalendarEntry", "Save", "Delete"};
        const QString rule = QLatin1String(rules[int(fault)]) + QStringLiteral(" times=1 hr=0x80004005");
        QString error;
        const bool phoneSide = fault == Fault::PhoneWrite || fault == Fault::PhoneRemove;
        ASSERT_TRUE(phoneSide ? image->setFaultPlan({rule}, &error) : store->setFaultPlan({rule}, &error))
            << error.toStdString();
    }

    // The edits of every case: the new text on the new sides.
    void edit(MobileEntry& e, int from, int to)
    {
        e.EntryDescriptionText.setText(Edited);
        if (from == 0) {
            e.StartTime.setText(QStringLiteral("11:00"));
            e.EndTime.setText(QStringLiteral("12:00"));
        }
        tickSides(e, from != 0, to);
    }

    // The phone's one place taken by another entry of the grid.
    void fillPhone()
    {
        auto& p = prog();
        p.MobileIndexRange.First = 5;
        p.MobileIndexRange.Last = 5;
        PLMADODB::vCalCreateNewRecord(grid());
        put(grid(), {{"EntryID", QStringLiteral("5")}, {"Text", QStringLiteral("other")}, {"EntryType", int16_t(2)},
                     {"Mobile", true}});
    }

    // Save with no free phone place: said once.
    void saveToAFullPhone()
    {
        boxes.expect(QStringLiteral("MMC full or no free entries"));
        save();
        EXPECT_EQ(boxes.pending(), 0u);
    }

    // Save while the phone or the store fails a call once. The failed call
    // reports itself (the store's through the transfer log), then the editor
    // says that the entry was not stored.
    void saveWithFault(Fault fault)
    {
        planFault(fault);
        const bool phoneFault = fault == Fault::PhoneWrite || fault == Fault::PhoneRemove;
        if (!phoneFault)
            boxes.expect(QStringLiteral("Pelmora:MOSOutlook:"));
        boxes.expect(phoneFault ? QStringLiteral("between Pelmora and the mobile has failed")
                                : QStringLiteral("Accessing the PIM application"));
        save();
        EXPECT_EQ(boxes.pending(), 0u);
        if (phoneFault) {
            ASSERT_FALSE(ErrorsCode::reports().empty());
            EXPECT_EQ(ErrorsCode::reports().back().modul, QStringLiteral("ATC"));
        }
        ErrorsCode::clearReports();
    }
};

class SideFailures : public FailureTest, public ::testing::WithParamInterface<FailureCase> {};

void expectSide(const QString& now, const QString& before, After after, const QString& line, const char* side)
{
    switch (after) {
    case After::AsBefore:
        EXPECT_EQ(now, before) << side;
        break;
    case After::Edited:
        EXPECT_EQ(now.count(line + Edited), 1) << side << "\n" << now.toStdString();
        EXPECT_EQ(now.count(QStringLiteral("Dentist")), 1) << side << "\n" << now.toStdString();
        break;
    case After::Gone:
        EXPECT_FALSE(now.contains(QStringLiteral("Dentist"))) << side << "\n" << now.toStdString();
        break;
    }
}

TEST_P(SideFailures, NothingHalfDoneAndAnotherSaveFinishes)
{
    const FailureCase& c = GetParam();
    if (c.from == 0)
        newEntry();
    else
        storedEntry(c.from);
    const QString phoneBefore = phone(), storeBefore = pim();
    MobileEntry& e = load();
    edit(e, c.from, c.to);
    saveWithFault(c.fault);

    // Told, still open, the edits kept, and a close asks before it drops them.
    ASSERT_TRUE(e.isLoaded());
    EXPECT_EQ(prog().EntryEditorLoaded, -1);
    EXPECT_EQ(e.EntryDescriptionText.Text(), Edited);
    EXPECT_EQ(e.CheckMobile.Value(), c.to != 1 ? 1 : 0);
    EXPECT_EQ(e.CheckPIM.Value(), c.to != 2 ? 1 : 0);
    EXPECT_EQ(e.Check4Changes(e.CheckForChanges), 0);
    EXPECT_EQ(e.MousePointer(), 0);
    // An entry that stands on a side can be deleted from here on.
    EXPECT_EQ(tool("EntryDelete").Enabled(), c.rowType != 0);

    // Each side done or as it was.
    expectSide(phone(), phoneBefore, c.phone, QStringLiteral("DESCRIPTION:"), "phone");
    expectSide(pim(), storeBefore, c.store, QStringLiteral("Subject: "), "store");
    EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), 0);
    if (c.rowType == 0) {
        EXPECT_EQ(grid().RecordCount(), 0);
    } else {
        ASSERT_EQ(grid().RecordCount(), 1);
        grid().MoveFirst();
        EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), c.rowType);
        EXPECT_EQ(grid().Fields("Mobile").Value().toBool(), c.rowType != 1);
        EXPECT_EQ(grid().Fields("PIM").Value().toBool(), c.rowType != 2);
    }

    // The fault has passed: the same Save puts the entry where it belongs, once.
    save();
    EXPECT_FALSE(e.isLoaded()) << sides().toStdString();
    const QString onPhone = phone(), inStore = pim();
    EXPECT_EQ(onPhone.count(QStringLiteral("Dentist")), c.to != 1 ? 1 : 0) << sides().toStdString();
    EXPECT_EQ(inStore.count(QStringLiteral("Dentist")), c.to != 2 ? 1 : 0) << sides().toStdString();
    if (c.to != 1) {
        EXPECT_TRUE(onPhone.contains(QStringLiteral("DESCRIPTION:") + Edited)) << onPhone.toStdString();
    }
    if (c.to != 2) {
        EXPECT_TRUE(inStore.contains(QStringLiteral("Subject: ") + Edited)) << inStore.toStdString();
    }
    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), c.to);
    EXPECT_EQ(grid().Fields("Text").Value().toString(), Edited);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, SideFailures,
    ::testing::Values(
        FailureCase{"NewStoreWrite", 0, 3, Fault::StoreWrite, After::Edited, After::AsBefore, 2},
        FailureCase{"PhoneToBothPhoneWrite", 2, 3, Fault::PhoneWrite, After::AsBefore, After::AsBefore, 2},
        FailureCase{"PhoneToBothStoreWrite", 2, 3, Fault::StoreWrite, After::Edited, After::AsBefore, 2},
        FailureCase{"OutlookToBothStoreWrite", 1, 3, Fault::StoreWrite, After::AsBefore, After::AsBefore, 1},
        FailureCase{"OutlookToBothPhoneWrite", 1, 3, Fault::PhoneWrite, After::AsBefore, After::Edited, 1},
        FailureCase{"BothToPhoneStoreRemove", 3, 2, Fault::StoreRemove, After::AsBefore, After::AsBefore, 3},
        FailureCase{"BothToPhonePhoneWrite", 3, 2, Fault::PhoneWrite, After::AsBefore, After::Gone, 2},
        FailureCase{"BothToOutlookPhoneRemove", 3, 1, Fault::PhoneRemove, After::AsBefore, After::AsBefore, 3},
        FailureCase{"BothToOutlookStoreWrite", 3, 1, Fault::StoreWrite, After::Gone, After::AsBefore, 1},
        FailureCase{"OutlookToPhonePhoneWrite", 1, 2, Fault::PhoneWrite, After::AsBefore, After::AsBefore, 1},
        FailureCase{"OutlookToPhoneStoreRemove", 1, 2, Fault::StoreRemove, After::Edited, After::AsBefore, 3},
        FailureCase{"PhoneToOutlookStoreWrite", 2, 1, Fault::StoreWrite, After::AsBefore, After::AsBefore, 2},
        FailureCase{"PhoneToOutlookPhoneRemove", 2, 1, Fault::PhoneRemove, After::AsBefore, After::Edited, 3},
        FailureCase{"BothEditedStoreWrite", 3, 3, Fault::StoreWrite, After::Edited, After::AsBefore, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A new entry that the phone refuses: nothing reaches either side, the
// phone's side leaves the grid table as after any failed phone access, and
// the editor keeps the edits but no longer offers the phone, whose places are
// not known now; another Save stores the entry in Outlook only.
TEST_F(FailureTest, NewEntryRefusedByThePhoneDropsThePhoneSide)
{
    newEntry();
    fillPhone();
    prog().MobileIndexRange.Last = 9;
    const QString phoneBefore = phone(), storeBefore = pim();
    MobileEntry& e = load();
    edit(e, 0, 3);
    saveWithFault(Fault::PhoneWrite);
    ASSERT_TRUE(e.isLoaded());
    EXPECT_EQ(e.EntryDescriptionText.Text(), Edited);
    EXPECT_EQ(e.CheckMobile.Value(), 0);
    EXPECT_FALSE(e.CheckMobile.Enabled());
    EXPECT_EQ(e.CheckPIM.Value(), 1);
    EXPECT_EQ(prog().MobileCalendarRead, 0);
    EXPECT_EQ(prog().MobileEntryCount, 0);
    EXPECT_EQ(phone(), phoneBefore);
    EXPECT_EQ(pim(), storeBefore);
    // The phone-only row of the other entry went with the phone's side.
    EXPECT_EQ(grid().RecordCount(), 0);

    save();
    EXPECT_FALSE(e.isLoaded());
    EXPECT_EQ(phone(), phoneBefore);
    EXPECT_EQ(pim().count(QStringLiteral("Subject: ") + Edited), 1) << pim().toStdString();
    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), 1);
    EXPECT_FALSE(grid().Fields("Mobile").Value().toBool());
}

// A save that breaks off with an error (here no kind is chosen) is reported
// and leaves the editor open with the edits and everything as it was; the
// close asks before it drops them.
TEST_F(FailureTest, AnErrorInTheSaveKeepsTheEditorAndTheRow)
{
    storedEntry(3);
    const QString before = sides();
    grid().MoveFirst();
    const QString rowBefore = grid().Fields("StartDate").Value().toString();
    MobileEntry& e = load();
    e.EntryDescriptionText.setText(Edited);
    e.DTPickerDatum.setValue(oledate::DateSerial(2026, 6, 16));
    for (int i = 0; i < 6; ++i)
        e.EntryOptions(i).setValue(false);
    save();
    ASSERT_FALSE(ErrorsCode::reports().empty());
    EXPECT_EQ(ErrorsCode::reports().back().proc, QStringLiteral("vCalEntrySave"));
    ErrorsCode::clearReports();
    ASSERT_TRUE(e.isLoaded());
    EXPECT_EQ(prog().EntryEditorLoaded, -1);
    EXPECT_EQ(e.MousePointer(), 0);
    EXPECT_EQ(sides(), before);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("StartDate").Value().toString(), rowBefore);
    EXPECT_EQ(grid().Fields("Text").Value().toString(), QStringLiteral("Dentist"));

    boxes.expect(QStringLiteral("Save changes?"), msgbox::vbNo);
    EXPECT_TRUE(e.Unload(0));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(sides(), before);
}

// The main window reads Outlook into the grid table again after a failed
// removal, which moves the rows and shows the appointment on a row of its
// own: the editor finds its row by its entry id and takes its sides as the
// read left them, so another Save rewrites the phone entry only.
TEST_F(FailureTest, RowFoundAgainAfterTheGridWasReadAgain)
{
    const QString lunch = appointment(QStringLiteral("Lunch"), oledate::DateSerial(2026, 6, 16), 12);
    PLMADODB::vCalCreateNewRecord(grid());
    put(grid(), {{"EntryID", lunch}, {"UID", lunch}, {"Text", QStringLiteral("Lunch")},
                 {"PIMText", QStringLiteral("Lunch")}, {"StartDate", date(2026, 6, 16)}, {"EntryType", int16_t(1)},
                 {"PIM", true}, {"Mobile", false}});
    storedEntry(3);
    const QString before = sides();
    window.rereadOnFailure = true;
    MobileEntry& e = load();
    edit(e, 3, 2);
    saveWithFault(Fault::StoreRemove);
    ASSERT_TRUE(e.isLoaded());
    EXPECT_EQ(sides(), before);
    // Each entry once in the grid table; the edited one where the editor points.
    QStringList rows;
    for (grid().MoveFirst(); !grid().isEOF(); grid().MoveNext())
        rows << grid().Fields("PIMText").Value().toString() + QLatin1Char('/') +
                    grid().Fields("EntryType").Value().toString();
    rows.sort();
    EXPECT_EQ(rows.join(u','), QStringLiteral("Dentist/1,Dentist/2,Lunch/1"));
    grid().setAbsolutePosition(prog().EntryGridPosition);
    EXPECT_EQ(grid().Fields("EntryID").Value().toString(), QStringLiteral("7"));
    EXPECT_EQ(e.LoadedEntryType, QStringLiteral("2"));
    // The read of Outlook left the editor's working row alone.
    Recordset& work = *prog().CalendarWorkRecordset;
    ASSERT_EQ(work.RecordCount(), 1);
    work.MoveFirst();
    EXPECT_EQ(work.Fields("Text").Value().toString(), Edited);
    EXPECT_EQ(work.Fields("EntryID").Value().toString(), QStringLiteral("7"));

    save();
    EXPECT_FALSE(e.isLoaded());
    EXPECT_EQ(pim().count(QStringLiteral("Subject: Dentist")), 1) << pim().toStdString();
    EXPECT_EQ(phone().count(QStringLiteral("DESCRIPTION:") + Edited), 1) << phone().toStdString();
}

// No free place on the phone: said once, nothing written on either side (the
// phone side comes first), and the editor stays.
TEST_F(FailureTest, NoFreePhonePlaceStopsBeforeEitherSide)
{
    auto& p = prog();
    fillPhone();
    const QString before = sides();
    newEntry();
    MobileEntry& e = load();
    edit(e, 0, 3);
    saveToAFullPhone();
    ASSERT_TRUE(e.isLoaded());
    EXPECT_EQ(sides(), before);
    EXPECT_EQ(grid().RecordCount(), 1);
    EXPECT_EQ(e.EntryDescriptionText.Text(), Edited);
    EXPECT_EQ(p.NewEntryFlags[0], -1);
}

// Queued, an appointment moved to the phone alone while the phone has no
// free place: said once, the row keeps its Outlook side and nothing is
// queued, so carrying out the queue leaves the appointment; once a place is
// free another Save queues the move.
TEST_F(FailureTest, QueuedMoveToAFullPhoneKeepsTheAppointment)
{
    static StoreWriters writers;
    Mobile::setOutlookWriters(&writers);
    auto& p = prog();
    p.SaveTyp = 2;
    fillPhone();
    storedEntry(1);
    const QString before = sides();
    MobileEntry& e = load();
    edit(e, 1, 2);
    saveToAFullPhone();
    ASSERT_TRUE(e.isLoaded());
    EXPECT_EQ(p.EntryEditorLoaded, -1);
    EXPECT_EQ(e.EntryDescriptionText.Text(), Edited);
    EXPECT_EQ(e.CheckMobile.Value(), 1);
    EXPECT_EQ(e.CheckPIM.Value(), 0);
    EXPECT_EQ(e.LoadedEntryType, QStringLiteral("1"));
    ASSERT_EQ(grid().RecordCount(), 2);
    grid().setAbsolutePosition(p.EntryGridPosition);
    EXPECT_EQ(grid().Fields("EntryID").Value().toString(), QStringLiteral("7"));
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), 1);
    EXPECT_TRUE(grid().Fields("PIM").Value().toBool());
    EXPECT_FALSE(grid().Fields("Mobile").Value().toBool());
    Recordset& pending = *p.CalendarPendingRecordset;
    EXPECT_EQ(pending.RecordCount(), 0);
    ASSERT_TRUE(Mobile::TransfervCal(pending));
    EXPECT_EQ(sides(), before);

    // A place freed: the same Save queues the move, and the transfer makes it.
    p.MobileIndexRange.Last = 6;
    save();
    EXPECT_FALSE(e.isLoaded());
    EXPECT_EQ(pending.RecordCount(), 2);
    ASSERT_TRUE(Mobile::TransfervCal(pending));
    EXPECT_EQ(phone().count(QStringLiteral("DESCRIPTION:") + Edited), 1) << phone().toStdString();
    EXPECT_FALSE(pim().contains(QStringLiteral("Dentist"))) << pim().toStdString();
}

class CloseAfterFailure : public FailureTest, public ::testing::WithParamInterface<bool> {};

// A new entry whose appointment was refused stands on the phone alone; closing
// the window asks, and the answer decides whether the appointment is tried again.
TEST_P(CloseAfterFailure, AsksAndStoresOnlyWhenTold)
{
    const bool saveAgain = GetParam();
    newEntry();
    MobileEntry& e = load();
    edit(e, 0, 3);
    saveWithFault(Fault::StoreWrite);
    ASSERT_TRUE(e.isLoaded());

    boxes.expect(QStringLiteral("Save changes?"), saveAgain ? msgbox::vbYes : msgbox::vbNo);
    EXPECT_TRUE(e.Unload(0));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(phone().count(QStringLiteral("DESCRIPTION:") + Edited), 1) << phone().toStdString();
    EXPECT_EQ(pim().count(QStringLiteral("Subject: ") + Edited), saveAgain ? 1 : 0) << pim().toStdString();
    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("EntryType").Value().toInt16(), saveAgain ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Editor, CloseAfterFailure, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Yes" : "No"); });

} // namespace
} // namespace caleditor_test
