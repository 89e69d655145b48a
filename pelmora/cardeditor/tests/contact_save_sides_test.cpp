// The save through the program's own writers: a simulated phone and a PIM
// store receive the contact, and their dumps show what was stored.

#include "cardeditor_fixture.h"

#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/outlook/testing/new_store.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/testing/image_dump.h"

#include <memory>

namespace cardeditor_test {
namespace {

// Saves a contact through the program's writers into a simulated phone folder and an SQLite PIM
// store, then searches text dumps of both. SetUp connects the two sides and hands Windows to the
// phone, Outlook and sync code as their window link, where it ignores the calls and keeps
// answering true to progressGetState. The test then drives the editor's controls and
// vCardEntrySave, first for a new contact and then for the same contact reopened.
struct Windows : SyncViewLink, Mobile::PhoneWindowLink, MOSOutlook::OutlookWindowLink {
    void rebindGrid(int16_t) override {}
    void SetProgressStatus() override {}
    void detachGrid(int16_t) override {}
    void bindGrid(int16_t, Recordset&) override {}
    void setStatusPanel(const QString&, const QString&, const QString&) override {}
    void setToolEnabled(const QString&, const QString&, bool) override {}
    void SetMenus_Click() override {}
    void progressStart(const QString&, int16_t) override {}
    void progressSetText(const QString&) override {}
    bool progressGetState() override { return true; }
    void progressQuit() override {}
    void gridToFirstRow(int16_t, bool) override {}
    void setEndDatePicker(double) override {}
};

class SaveToBothSides : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        CardEditor::setContactSides(nullptr); // the program's writers
        auto& p = prog();
        imageDir = home() + QStringLiteral("/phone");
        // A fatal assertion inside connectPhone ends only that helper; the macro makes it end
        // SetUp too, so the rest is not set up on a phone that failed to connect.
        ASSERT_NO_FATAL_FAILURE(phonetesting::connectPhone(imageDir, phonetesting::calendarPlaces(1, 9)));
        p.HomeDir = QStringLiteral("c:\\pelmora");
        logModul::LogInit(*p.CalendarLogRecordset, *p.ContactLogRecordset, *p.ErrorLogRecordset);
        store = outlooktesting::useNewStore(home() + QStringLiteral("/pim.sqlite"));
        p.OutlookName = QStringLiteral("Outlook");
        p.SyncViews = &windows;
        Mobile::setPhoneWindowLink(&windows);
        MOSOutlook::setWindowLink(&windows);
        // Starts at 0 so that the 1 expected after the first save is that save's own addition.
        p.MobileContactCount = 0;
        // Clears what the set-up may have reported, so the test's loop over the reports shows the
        // save's errors.
        ErrorsCode::clearReports();
    }
    void TearDown() override
    {
        CardEditorTest::TearDown();
        rlx::unregisterServer();
    }
    // Builds the image anew from the folder at each call, so a dump taken after the second save
    // does not repeat the first one's state.
    QString phoneDump() const { return rlx::testing::dumpText(rlx::PhoneImage(imageDir)); }

    QString imageDir;
    std::unique_ptr<outlook::PimStore> store;
    // SetUp hands out this object's address three times, so it has to be a member and not a local
    // of SetUp.
    Windows windows;
};

TEST_F(SaveToBothSides, NewContactReachesThePhoneAndTheStore)
{
    openNew();
    editor().LastNameText.setText(QStringLiteral("Miller"));
    editor().FirstNameText.setText(QStringLiteral("Rosa"));
    editor().PhonePrivateText.setText(QStringLiteral("0301112"));
    editor().vipCheck.setValue(1);
    EXPECT_TRUE(editor().vCardEntrySave(grid(), work()));
    // Errors are collected as reports and not thrown out of the save, so each is turned into a
    // failure with its module, procedure and number.
    for (const auto& r : ErrorsCode::reports())
        ADD_FAILURE() << r.modul.toStdString() << "/" << r.proc.toStdString() << " " << r.error.Number;

    EXPECT_EQ(dump(), QStringList{"Miller 3 PM"});
    // The contact began as a new one without ids; filled UID and MobileID show that both sides'
    // ids came back into the grid row.
    EXPECT_FALSE(rowaccess::text(grid(), "UID").isEmpty());
    EXPECT_FALSE(rowaccess::text(grid(), "MobileID").isEmpty());
    EXPECT_EQ(prog().MobileContactCount, 1);
    const QString phone = phoneDump();
    EXPECT_TRUE(phone.contains(QStringLiteral("Miller"))) << phone.toStdString();
    EXPECT_TRUE(phone.contains(QStringLiteral("0301112"))) << phone.toStdString();
    const QString pim = store->dump(false);
    EXPECT_TRUE(pim.contains(QStringLiteral("Miller"))) << pim.toStdString();
    // The ticked box reaches the store as category text, not just as a flag in the grid.
    EXPECT_TRUE(pim.contains(QStringLiteral("VIP"))) << pim.toStdString();
    std::cout << "--- phone after the save\n" << phone.toStdString() << "--- store after the save\n"
              << pim.toStdString();

    // Edited again: both sides take the new number; a failing phone keeps them.
    editor().Unload();
    // Reopening from the grid row makes the second save an update of a contact that already stands
    // on both sides.
    openCurrent();
    editor().PhonePrivateText.setText(QStringLiteral("0309999"));
    EXPECT_TRUE(editor().vCardEntrySave(grid(), work()));
    EXPECT_TRUE(phoneDump().contains(QStringLiteral("0309999")));
    EXPECT_TRUE(store->dump(false).contains(QStringLiteral("0309999")));
    // The star marks a row whose fields were edited; the row of the new contact above had none.
    EXPECT_EQ(dump(), QStringList{"Miller 3 PM*"});
}

} // namespace
} // namespace cardeditor_test
