// Saving at once (SaveTyp 1) over a simulated phone and a PIM store: a new
// entry, and an existing entry moved between the phone and Outlook, checked
// on the phone, in the store and in the grid row afterwards.
#include "caleditor_fixture.h"

#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phoneread/mobile_remove.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/testing/image_dump.h"

namespace caleditor_test {
namespace {

// The main window's silent delete of the side the row no longer has.
class SideDeletingWindow : public MainWindow {
public:
    void EntryDelete(Recordset& table) override
    {
        MainWindow::EntryDelete(table);
        const auto& p = prog();
        if (!table.Fields("PIM").Value().toBool())
            removed = MOSOutlook::RemoveEntryFromOutlook(table, p.OLContactFolder);
        else if (!table.Fields("Mobile").Value().toBool())
            removed = Mobile::RemoveEntryFromMobile(table);
    }
    bool removed = false;
};

QString vcs(const QString& text)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nCATEGORIES:MEETING\r\n"
                          "DTSTART:20260615T090000\r\nDTEND:20260615T100000\r\nDESCRIPTION:%1\r\nEND:VEVENT\r\n"
                          "END:VCALENDAR\r\n")
        .arg(text);
}

class ImmediateSaveTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(Registry_funktions::RegKeyEnsure(Registry_funktions::HKEY_LOCAL_MACHINE,
                                                     Registry_funktions::SuiteKey, QString()));
        ASSERT_TRUE(Registry_funktions::RegValueWrite(
            Registry_funktions::HKEY_LOCAL_MACHINE, Registry_funktions::SuiteKey, QStringLiteral("Port"),
            Registry_funktions::RegVariant(QStringLiteral("COM1"))));
        rlx::PhoneDescription d;
        d.calendarFirst = 1;
        d.calendarLast = 10;
        const QString dir = home() + QStringLiteral("/phone");
        image = std::make_unique<rlx::PhoneImage>(rlx::PhoneImage::create(dir, d));
        rlx::registerServer(dir);
        auto& p = prog();
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        RLX::SetMobilePaths(p.MobilePaths);
        ASSERT_TRUE(ATC::ATCInfo());
        p.MobileInfoRead = -1;
        p.SaveTyp = 1;
        p.MobileIndexRange.Last = 10;
        store = std::make_unique<outlook::PimStore>(home() + QStringLiteral("/pim.sqlite"), true);
        p.OutlookApp = store->application();
        p.OutlookName = QStringLiteral("Outlook");
        p.OLContactFolder =
            p.OutlookApp->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderContacts);
        MobileEntryLinks::setMainWindow(&window);
        ErrorsCode::clearReports();
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        store.reset();
        image.reset();
        rlx::unregisterServer();
    }

    // The entry of the fixture at phone place 7 and/or as an appointment.
    void storedEntry(int entryType)
    {
        Fields more = {{"EntryPath", prog().MobilePaths.CalendarFolder},
                       {"EntryFile", QStringLiteral("7.vcs")},
                       {"EndDateFlag", true}};
        if (entryType != 1) {
            ASSERT_EQ(image->addCalendarEntry(7, vcs(QStringLiteral("Dentist"))), com::S_OK);
        }
        if (entryType != 2) {
            auto ns = store->application()->GetNamespace(QStringLiteral("MAPI"));
            auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(
                ns->GetDefaultFolder(outlook::olFolderCalendar)->Items()->Add());
            item->setSubject(QStringLiteral("Dentist"));
            item->setStart(oledate::DateSerial(2026, 6, 15) + 9 / 24.0);
            item->setEnd(oledate::DateSerial(2026, 6, 15) + 10 / 24.0);
            item->Save();
            more.emplace_back("UID", item->EntryID());
        }
        existingEntry(entryType, more);
    }

    QString phone() const { return rlx::testing::dumpText(*image); }
    QString pim() const { return store->dump(false); }
    QString sides() const { return QStringLiteral("== phone\n") + phone() + QStringLiteral("== store\n") + pim(); }
    void save() { MobileEntry::instance().ActiveBar21_ToolClick(tool("EntrySave")); }
    Recordset& grid() { return *prog().CalendarGridRecordset; }

    SideDeletingWindow window;
    std::unique_ptr<outlook::PimStore> store;
    std::unique_ptr<rlx::PhoneImage> image;
};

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

class SideChanges : public ImmediateSaveTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideChanges, EntryLivesOnTheNewSidesOnly)
{
    const SideCase& c = GetParam();
    storedEntry(c.from);
    MobileEntry& e = load();
    const QString storeBefore = pim();
    const QString text = c.edited ? QStringLiteral("Dentist moved") : QStringLiteral("Dentist");
    e.EntryDescriptionText.setText(text);
    // Unticking a side asks first.
    if (c.to != 3)
        boxes.expect(QStringLiteral("Warning!"), msgbox::vbOK);
    e.CheckMobile.setValue(c.to != 1 ? 1 : 0);
    e.CheckPIM.setValue(c.to != 2 ? 1 : 0);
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

INSTANTIATE_TEST_SUITE_P(Editor, SideChanges,
                         ::testing::Values(SideCase{"PhoneToBoth", 2, 3, true},
                                           SideCase{"BothToPhone", 3, 2, true},
                                           SideCase{"BothToOutlook", 3, 1, true},
                                           SideCase{"OutlookToBoth", 1, 3, true},
                                           SideCase{"OutlookToBothUnedited", 1, 3, false},
                                           SideCase{"OutlookToPhone", 1, 2, true},
                                           SideCase{"PhoneToOutlook", 2, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace caleditor_test
