// The main window's new and open commands with both editors installed: the
// phone place a new calendar entry gets, a phone without a free place, and
// an open refused while a cell edit is pending.

#include "pelmora/windowlinks/tests/window_links_fixture.h"

#include "pelmora/caleditor/install.h"
#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/cardeditor/install_contact_editor.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/grid_edit_state.h"

#include <QTimer>

#include <functional>

namespace {

using adodb::Recordset;

class EntryOpenTest : public WindowLinksTest {
protected:
    void SetUp() override
    {
        WindowLinksTest::SetUp();
        MobileEntry_Install::installCalendarEditor();
        CardEditor::installContactEditor();
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { closeShownEditor(); });
    }
    void TearDown() override
    {
        if (MobileEntry::instance().isLoaded())
            MobileEntry::instance().Unload();
        if (ContactEdit::instance().isLoaded())
            ContactEdit::instance().Unload();
        m_poll.stop();
        WindowLinksTest::TearDown();
    }

    // Runs `step` once an editor is up as a modal window, then closes it.
    // One step at a time; a later call replaces one not yet run.
    void whenShown(std::function<void()> step)
    {
        m_step = std::move(step);
        m_poll.start();
    }

    // Calendar grid rows that use these phone places.
    static void rowsUsing(const QStringList& places)
    {
        Recordset& grid = *prog().CalendarGridRecordset;
        for (const QString& place : places) {
            PLMADODB::vCalCreateNewRecord(grid);
            rowaccess::set(grid, "EntryID", vb::Variant(place));
            rowaccess::set(grid, "SubType", vb::Variant(place));
            rowaccess::set(grid, "Text", vb::Variant(QStringLiteral("At ") + place));
            rowaccess::set(grid, "ValidFlag", vb::Variant(true));
            grid.Update();
        }
        w().GridEXCal.ReBind(true);
    }

private:
    void closeShownEditor()
    {
        forms::Form* shown = nullptr;
        if (MobileEntry::instance().isShownModally())
            shown = &MobileEntry::instance();
        else if (ContactEdit::instance().isShownModally())
            shown = &ContactEdit::instance();
        if (!shown)
            return;
        m_poll.stop();
        if (m_step)
            m_step();
        shown->Unload();
    }

    QTimer m_poll;
    std::function<void()> m_step;
};

// A new calendar entry takes the lowest free place of the phone's range; a
// phone without a free place keeps the editor closed and says why.
TEST_F(EntryOpenTest, NewCalendarEntryTakesTheLowestFreePlace)
{
    struct Case {
        const char* name;
        QStringList used;
        int16_t first, last;
        int16_t place; // -1: no free place
    };
    const Case cases[] = {
        {"EmptyGrid", {}, 1, 99, 1},
        {"AfterTheUsedPlaces", {"1", "2", "3"}, 1, 99, 4},
        {"IntoAGap", {"1", "3"}, 1, 99, 2},
        {"LastPlaceOfTheRange", {"2", "1"}, 1, 3, 3},
        {"EveryPlaceUsed", {"1", "2", "3"}, 1, 3, -1},
    };
    ProgramState& p = prog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLMADODB::ClearRecordSet(*p.CalendarGridRecordset);
        rowsUsing(c.used);
        p.MobileIndexRange.First = c.first;
        p.MobileIndexRange.Last = c.last;
        p.NewEntryFlags[0] = 0;
        bool opened = false;
        QString entryId, subType;
        if (c.place < 0) {
            expectBox(QStringLiteral("no free entries"), msgbox::vbOK);
        } else {
            whenShown([&] {
                opened = true;
                Recordset& work = *p.CalendarWorkRecordset;
                entryId = rowaccess::text(work, "EntryID");
                subType = rowaccess::text(work, "SubType");
            });
        }
        run("PLMNewEntry");
        EXPECT_EQ(opened, c.place >= 0);
        if (c.place >= 0) {
            EXPECT_EQ(entryId, QString::number(c.place));
            EXPECT_EQ(subType, QString::number(c.place));
        }
        EXPECT_FALSE(MobileEntry::instance().isLoaded());
        EXPECT_EQ(p.CalendarWorkRecordset->RecordCount(), 0);
        EXPECT_EQ(p.CalendarGridRecordset->RecordCount(), c.used.size());
        EXPECT_EQ(p.NewEntryFlags[0], -1);
        EXPECT_EQ(p.CommandBusy, 0);
    }
}

// A cell edit still pending in either view: the open command opens nothing
// and leaves the calendar editor's mark at "existing".
TEST_F(EntryOpenTest, OpenWaitsForAPendingCellEdit)
{
    ProgramState& p = prog();
    phoneWith({1});
    run("PLMReadMobileCal");
    ASSERT_EQ(p.CalendarGridRecordset->RecordCount(), 1);
    p.NewEntryFlags[1] = -1;
    for (int16_t view : {0, 1}) {
        SCOPED_TRACE(view);
        p.ContactsViewFlag = view;
        p.NewEntryFlags[0] = -1;
        gridEdit().CellChangeLog.append(1, 7, QStringLiteral("At 1"));
        bool opened = false;
        whenShown([&] { opened = true; });
        mainOperations().OpenEntry();
        EXPECT_FALSE(opened);
        EXPECT_EQ(p.NewEntryFlags[0], 0);
        EXPECT_EQ(p.NewEntryFlags[1], -1);
        EXPECT_EQ(p.CalendarWorkRecordset->RecordCount(), 0);
        gridEdit().CellChangeLog.clear();
        // Without the pending edit the same command opens the row.
        mainOperations().OpenEntry();
        EXPECT_EQ(opened, view == 0);
    }
}

// A new contact leaves the calendar editor's mark alone.
TEST_F(EntryOpenTest, NewContactKeepsTheCalendarMark)
{
    ProgramState& p = prog();
    w().vcardView_click();
    p.NewEntryFlags[0] = 0;
    bool opened = false;
    whenShown([&] { opened = true; });
    run("PLMNewEntry");
    EXPECT_TRUE(opened);
    EXPECT_EQ(p.NewEntryFlags[1], -1);
    EXPECT_EQ(p.NewEntryFlags[0], 0);
}

} // namespace

namespace {

// After the editor closes the calendar grid's cursor is back on the row it
// was opened on, unless the grid has fewer rows now than that number. The
// rows are phone entries as the phone read gives them (no weekday mask).
TEST_F(EntryOpenTest, OpenPutsTheCursorBackWhileTheRowIsThere)
{
    struct Case {
        const char* name;
        int openRow;
        bool lastRowDeleted; // by the editor
        int rowAfter;
    };
    const Case cases[] = {
        {"MovedAway", 2, false, 2},
        {"MovedAwayAndLastRowDeleted", 2, true, 2},
        {"OpenedRowDeleted", 3, true, 1},
    };
    ProgramState& p = prog();
    phoneWith({1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recordset& grid = *p.CalendarGridRecordset;
        while (grid.RecordCount() > 0) {
            grid.MoveFirst();
            grid.Delete();
            grid.Update();
        }
        run("PLMReadMobileCal");
        ASSERT_EQ(grid.RecordCount(), 3);
        QString opened;
        whenShown([&] {
            opened = rowaccess::text(*p.CalendarWorkRecordset, "Text");
            if (c.lastRowDeleted) {
                grid.MoveLast();
                grid.Delete();
                grid.Update();
                w().GridEXCal.ReBind(true);
            }
            w().GridEXCal.setRow(1);
        });
        w().GridEXCal.setRow(c.openRow);
        grid.setAbsolutePosition(c.openRow);
        const QString expected = rowaccess::text(grid, "Text");
        run("PLMOpenEntry");
        EXPECT_EQ(opened, expected);
        EXPECT_EQ(w().GridEXCal.Row(), c.rowAfter);
        EXPECT_EQ(p.CalendarWorkRecordset->RecordCount(), 0);
        EXPECT_EQ(p.NewEntryFlags[0], 0);
    }
}

} // namespace

namespace {

// A failure inside the calendar's new or open command is reported under
// the command's own name, and the editor stays closed.
TEST_F(EntryOpenTest, CalendarCommandFailuresAreReportedUnderTheirOwnNames)
{
    struct Case {
        const char* key;
        const char* proc;
    };
    const Case cases[] = {{"PLMNewEntry", "vCalNewEntry"}, {"PLMOpenEntry", "vCalEintragOpen"}};
    ProgramState& p = prog();
    phoneWith({1});
    run("PLMReadMobileCal");
    ASSERT_EQ(p.CalendarGridRecordset->RecordCount(), 1);
    const auto work = p.CalendarWorkRecordset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        p.CalendarWorkRecordset.reset();
        ErrorsCode::clearReports();
        run(c.key);
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        EXPECT_EQ(ErrorsCode::reports()[0].modul, "Main_Form");
        EXPECT_EQ(ErrorsCode::reports()[0].proc, c.proc);
        EXPECT_FALSE(MobileEntry::instance().isLoaded());
        EXPECT_EQ(p.CommandBusy, 0);
        p.CalendarWorkRecordset = work;
    }
    ErrorsCode::clearReports();
}

} // namespace
