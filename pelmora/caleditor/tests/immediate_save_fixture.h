#pragma once
// Saving at once (SaveTyp 1) over a simulated phone image and a PIM store:
// the phone and the store set up as the program finds them, an entry of the
// fixture stored on either side, and both read back as dumps.

#include "caleditor_fixture.h"

#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/outlook/testing/new_store.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/phone_texts.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "pelmora/phoneread/mobile_remove.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/testing/image_dump.h"

namespace caleditor_test {

// The main window's silent delete of the side the row no longer has.
class SideDeletingWindow : public MainWindow {
public:
    bool EntryDelete(Recordset& table) override
    {
        MainWindow::EntryDelete(table);
        const auto& p = prog();
        if (!table.Fields("PIM").Value().toBool()) {
            removed = MOSOutlook::RemoveEntryFromOutlook(table, p.OLContactFolder);
            // As the main window does after a failed removal from Outlook.
            if (!removed && rereadOnFailure) {
                MOSOutlook::ClearOutlookFromGrid(*p.CalendarGridRecordset, 0);
                MOSOutlook::vCalReadOutlook(-1, p.OutlookApp, *p.CalendarGridRecordset, 0);
            }
        } else if (!table.Fields("Mobile").Value().toBool())
            removed = Mobile::RemoveEntryFromMobile(table);
        return removed;
    }
    bool removed = false;
    bool rereadOnFailure = false;
};

inline QString vcs(const QString& text)
{
    return phonetesting::meeting(QStringLiteral("20260615"), text, QStringLiteral("090000"), QStringLiteral("100000"));
}

class ImmediateSaveTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(phonetesting::setPort());
        const QString dir = home() + QStringLiteral("/phone");
        image = std::make_unique<rlx::PhoneImage>(rlx::PhoneImage::create(dir, phonetesting::calendarPlaces(1, 10)));
        rlx::registerServer(dir);
        auto& p = prog();
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        RLX::SetMobilePaths(p.MobilePaths);
        ASSERT_TRUE(ATC::ATCInfo());
        p.MobileInfoRead = -1;
        p.SaveTyp = 1;
        p.MobileIndexRange.Last = 10;
        store = outlooktesting::useNewStore(home() + QStringLiteral("/pim.sqlite"));
        p.OutlookName = QStringLiteral("Outlook");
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
        if (entryType != 2)
            more.emplace_back("UID", appointment(QStringLiteral("Dentist"), oledate::DateSerial(2026, 6, 15), 9));
        existingEntry(entryType, more);
    }

    // An appointment of an hour in the store; its entry id.
    QString appointment(const QString& subject, oledate::Date day, int hour)
    {
        auto ns = store->application()->GetNamespace(QStringLiteral("MAPI"));
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(
            ns->GetDefaultFolder(outlook::olFolderCalendar)->Items()->Add());
        item->setSubject(subject);
        item->setStart(day + hour / 24.0);
        item->setEnd(day + (hour + 1) / 24.0);
        item->Save();
        return item->EntryID();
    }

    // Ticks the boxes of the new sides; unticking a side an existing entry
    // stands on asks first.
    void tickSides(MobileEntry& e, bool existing, int to)
    {
        if (existing && to != 3)
            boxes.expect(QStringLiteral("Warning!"), msgbox::vbOK);
        e.CheckMobile.setValue(to != 1 ? 1 : 0);
        e.CheckPIM.setValue(to != 2 ? 1 : 0);
        EXPECT_EQ(boxes.pending(), 0u);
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

} // namespace caleditor_test
