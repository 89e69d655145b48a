/*
 * Carries a row from seeding to inspection: it is made in a grid table, marked with the sides that
 * hold it, sent there by the program's own writers and then settled with empty queues. A dump
 * taken after seeding is thus a baseline, and a later difference comes from the test's own edit.
 * Message boxes and error reports are collected along the way, and teardown fails if an unexpected
 * one is left. A test that provokes an error must therefore clear the reports itself.
 */
#pragma once
// The main window after start-up over a simulated phone and a PIM store made
// for each test: edits go through the grids' real edit cycle, and the phone
// image's and the store's dumps show what reached each side.

#include "main_window_fixture.h"

#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/outlook_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/testing/reports.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/outlook/testing/new_store.h"
#include "pelmora/outlook/testing/store_writers.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/msgbox/msgbox.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/testing/image_dump.h"

#include <memory>

using rowaccess::flag;
using rowaccess::number;
using rowaccess::text;

// The free phone index of the sync engine for the pending lists.
struct Engine : Mobile::SyncEngine {
    // Passes the caller's extra set of used indexes on by pointer; takeFreeIndex calls the same
    // search without one.
    bool GetFreeMobileEntryID(adodb::Recordset& table, int16_t& index, const QSet<int>& alsoUsed) override
    {
        return Verwaltung::GetFreeMobileEntryID(table, index, &alsoUsed);
    }
    void vCalClearAfterMobileError() override { Verwaltung::vCalClearAfterMobileError(); }
    // The contact hooks are inert: nothing is cleared after a phone error, and no two contacts are
    // ever reported as matching.
    void vCardClearAfterMobileError(int16_t&, int16_t&) override {}
    bool vCardFindCompare(adodb::Recordset&, adodb::Recordset&) override { return false; }
};

class GridEditTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        auto& p = prog();
        imageDir = home() + QStringLiteral("/phone");
        // A fatal failure inside a helper ends only that helper, so the wrapper is needed to stop
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(phonetesting::connectPhone(imageDir, phonetesting::calendarPlaces(1, 9)));
        p.MobileCalendarRead = -1;
        p.MobileContactsRead = -1;
        // Agrees with the places 1 to 9 that the simulated phone was just given.
        p.GlobalMaxMobileEntries = 9;
        p.MobileContactCapacity = 50;
        p.HomeDir = QStringLiteral("c:\\pelmora");
        store = outlooktesting::useNewStore(home() + QStringLiteral("/pim.sqlite"));
        // 1 writes a committed row at once; a test that wants edits queued sets 2 afterwards.
        p.SaveTyp = 1;
        Mobile::setOutlookWriters(&writers);
        Mobile::setSyncEngine(&engine);
        msgbox::setPresenter(&boxes);
        // Drops what start-up may have reported, so that TearDown judges only the test itself.
        ErrorsCode::clearReports();
    }
    void TearDown() override
    {
        EXPECT_TRUE(boxes.unexpected().empty());
        // The responder is a member of the fixture, so it is detached before the fixture goes
        // away.
        msgbox::setPresenter(nullptr);
        EXPECT_TRUE(ErrorsCode::reports().empty()) << reportText().toStdString();
        MainWindowTest::TearDown();
        // Released only after the base teardown, so the window never outlives the store it works
        // on.
        store.reset();
        rlx::unregisterServer();
    }
    static QString reportText() { return testsupport::reportText(); }

    // Looks the table up on every call, because the program state can be given a new table; avoid
    // keeping the reference across a view reset.
    adodb::Recordset& cal() { return *prog().CalendarGridRecordset; }
    adodb::Recordset& card() { return *prog().ContactGridRecordset; }
    // Opens the image directory anew each time, so the text shows what has been written there so
    // far.
    QString phoneDump() const { return rlx::testing::dumpText(rlx::PhoneImage(imageDir)); }
    QString storeDump() const { return store->dump(false); }
    // Counts plain substrings, so one contact can match several times and "VIP" is also found in
    // "VIPER". That is why tests ask for at least one hit or compare two counts.
    static int count(const QString& text, const QString& what) { return int(text.count(what)); }

    // A one-hour meeting on 10 December 2026 at 09:00, held as `entryType`
    // says (1 Outlook, 2 phone, 3 both) and written to those sides.
    void seedCalendarEntry(const QString& subject, int entryType)
    {
        auto& t = cal();
        // Dates are day numbers with the time as a fraction of a day, so 09:00 adds 9/24, or
        // 0.375. Start and end are held both split into date and time and as one combined value,
        // and the two forms have to agree.
        const double day = oledate::DateSerial(2026, 12, 10);
        PLMADODB::vCalCreateNewRecord(t);
        auto set = [&](const char* f, const vb::Variant& v) { rowaccess::set(t, f, v); };
        set("Text", vb::Variant(subject));
        set("Description", vb::Variant(subject));
        set("PIMText", vb::Variant(subject));
        set("Typ", vb::Variant(QStringLiteral("1")));
        set("MeetingStatus", vb::Variant(true));
        set("StartDate", vb::Variant::fromDate(day));
        set("StartTime", vb::Variant(QStringLiteral("09:00")));
        set("Start", vb::Variant::fromDate(day + oledate::TimeSerial(9, 0, 0)));
        set("DTStart", vb::Variant::fromDate(day + oledate::TimeSerial(9, 0, 0)));
        set("EndDate", vb::Variant::fromDate(day));
        set("EndTime", vb::Variant::fromDate(oledate::TimeSerial(10, 0, 0)));
        set("DTEnd", vb::Variant::fromDate(day + oledate::TimeSerial(10, 0, 0)));
        set("ValidFlag", vb::Variant(true));
        writeToSides(
            t, entryType,
            [&] {
                int16_t isNew = -1;
                ASSERT_TRUE(MOSOutlook::WriteOutlookEntry(t, isNew));
            },
            [&] {
                // A calendar row carries its phone index twice, as EntryID and as SubType; a
                // contact has it in EntryID alone.
                rowaccess::set(t, "SubType", vb::Variant(takeFreeIndex(t)));
                t.Update();
                ASSERT_TRUE(Mobile::SendSingleEntry(t));
                // Seeding keeps the count in step itself, so later checks for free places start
                // from the true number.
                prog().MobileEntryCount = int16_t(prog().MobileEntryCount + 1);
            });
    }

    // A contact held as `entryType` says and written to those sides.
    void seedContact(const QString& last, const QString& first, int entryType)
    {
        auto& t = card();
        PLMADODB::vCardCreateNewRecord(t);
        auto set = [&](const char* f, const vb::Variant& v) { rowaccess::set(t, f, v); };
        // The plain and the PIM fields start out equal, so a later difference between them stems
        // from an edit.
        for (const char* f : {"LastName", "PIMLastName"})
            set(f, vb::Variant(last));
        for (const char* f : {"FirstName", "PIMFirstName"})
            set(f, vb::Variant(first));
        for (const char* f : {"Phone", "PIMPhone"})
            set(f, vb::Variant(QStringLiteral("+4930123")));
        writeToSides(
            t, entryType,
            [&] {
                int16_t isNew = -1;
                ASSERT_TRUE(MOSOutlook::vCardWriteOutookEntry(t, isNew, prog().OLContactFolder));
            },
            [&] {
                takeFreeIndex(t);
                t.Update();
                ASSERT_TRUE(Mobile::SendSinglevCardEntry(t, true));
                prog().MobileContactCount = int16_t(prog().MobileContactCount + 1);
            });
    }

    // Marks the new row's sides as `entryType` says (1 Outlook, 2 phone, 3
    // both) and writes it to them at once; then the tables and the grid
    // settle with nothing left pending. A failed write stops the seeding.
    template <class ToOutlook, class ToPhone>
    void writeToSides(adodb::Recordset& t, int entryType, ToOutlook toOutlook, ToPhone toPhone)
    {
        // 1 gives PIM true and Mobile false, 2 the reverse, and 3 sets both.
        rowaccess::set(t, "PIM", vb::Variant(entryType != 2));
        rowaccess::set(t, "Mobile", vb::Variant(entryType != 1));
        rowaccess::set(t, "EntryType", vb::Variant(int16_t(entryType)));
        t.Update();
        // Seeding must reach the sides at once even when the test has already chosen queueing, so
        // the mode is switched for the writes and then put back.
        const int16_t keep = prog().SaveTyp;
        prog().SaveTyp = 1;
        if (entryType != 2) {
            ASSERT_NO_FATAL_FAILURE(toOutlook());
        }
        if (entryType != 1) {
            ASSERT_NO_FATAL_FAILURE(toPhone());
        }
        prog().SaveTyp = keep;
        t.UpdateBatch();
        // Seeding must leave no queued rows, or tests that count the queue would count them too.
        clearPending();
        rebind();
    }

    // The lowest free phone index becomes the row's EntryID.
    static int16_t takeFreeIndex(adodb::Recordset& t)
    {
        int16_t index = -1;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Verwaltung::GetFreeMobileEntryID(t, index));
        rowaccess::set(t, "EntryID", vb::Variant(QString::number(index)));
        return index;
    }

    void clearPending()
    {
        for (auto* t : {prog().CalendarPendingRecordset.get(), prog().ContactPendingRecordset.get()}) {
            // An empty table has no first row to move to, so it is skipped together with a missing
            // one.
            if (!t || t->RecordCount() == 0)
                continue;
            // Delete leaves the position on the deleted row, so MoveNext reaches the following row
            // without skipping any.
            for (t->MoveFirst(); !t->isEOF(); t->MoveNext())
                t->Delete();
            t->UpdateBatch();
        }
    }

    QString imageDir;
    std::unique_ptr<outlook::PimStore> store;
    StoreWriters writers;
    Engine engine;
    msgbox::ScriptedResponder boxes;
};
