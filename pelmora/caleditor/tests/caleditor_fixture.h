/*
 * Gives the editor tests a complete program around the single MobileEntry instance without a real
 * main window, clock or message box. SetUp fills the program state and empty calendar tables. A
 * test then puts one entry into them with existingEntry or newEntry and opens the editor with
 * load, which reads what was put there, so settings a test wants changed must be made before load.
 * Calls to the main window end up in main.calls, and message boxes are answered from the script in
 * boxes. TearDown unloads the editor and fails the test on a reported error or a box nobody
 * expected.
 */
#pragma once
// Test fixture of the calendar entry editor: the calendar tables, English
// texts, fixed locale formats, a manual clock on Wednesday 10 June 2026
// 10:00, a scripted message box and a stand-in main window.

#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/foundation/testing/reports.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/oledate.h"
#include "platform/system/clock.h"
#include "platform/testsupport/testenv.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace caleditor_test {

using adodb::Recordset;
using vb::Variant;
using Fields = std::vector<std::pair<const char*, Variant>>;

// Form and link interface in one object, so the editor gets both its owner form and its callbacks
// from the same place. The table callbacks change no data; they only note their name, and where a
// row matters its position, in calls, so a test can compare the order in which they came.
class MainWindow : public forms::Form, public MobileEntryLinks::MainWindow {
public:
    MainWindow() : Form(QStringLiteral("Main_Form")) {}
    void design() override { Move(1500, 1200, 12000, 8000); }
    forms::Form& mainForm() override { return *this; }
    void StartDeleteEntry(Recordset& table) override
    {
        calls << QStringLiteral("StartDeleteEntry %1").arg(table.AbsolutePosition());
    }
    bool EntryDelete(Recordset& table) override
    {
        // Reports success although the row stays in the table, so the caller goes on as after a
        // completed delete. SideDeletingWindow overrides this where the entry must really go.
        calls << QStringLiteral("EntryDelete %1").arg(table.AbsolutePosition());
        return true;
    }
    // The argument is not recorded, so both kinds of rebind look the same in calls.
    void RebindCalendarGrid(bool) override { calls << QStringLiteral("Rebind"); }
    void RefreshCalendarGrid() override { calls << QStringLiteral("Refresh"); }
    void ShowCalendarRow(int position) override { calls << QStringLiteral("ShowRow %1").arg(position); }
    // Left out of calls, so progress texts do not disturb the comparison of the recorded steps.
    void SetProgressStatus(const QString&, bool) override {}
    // The main window's phone picture, when the pictures are installed.
    QPixmap phonePicture() override
    {
        const QString name = QStringLiteral("ImageKV62");
        return forms::pictures::has(name) ? forms::pictures::LoadResPicture(name) : QPixmap();
    }
    QStringList calls;
};

// Base of the editor's test classes. GoogleTest builds a new object for each test, so calls and
// the box script start empty, while the editor itself is one shared instance that TearDown has to
// unload.
class EditorTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the settings below are written on top of the fresh
        // state.
        FreshProgram::SetUp();
        auto& p = prog();
        LanguageTexts::useEnglish(p.LanguageTexts);
        p.TimeFormatName = QStringLiteral("hh:mm");
        p.TimeFormatNoSec = QStringLiteral("hh:mm");
        p.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        p.DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:mm");
        p.TimeSeparator = QStringLiteral(":");
        // Flags in the program state use -1 for true and 0 for false; here both Outlook and the
        // phone calendar are ready for use.
        p.OutlookAvailable = -1;
        p.MobileCalendarRead = -1;
        // Three of 100 places are taken, so a new entry still finds room on the phone. A test
        // makes the phone full by raising this count to GlobalMaxMobileEntries.
        p.MobileEntryCount = 3;
        p.GlobalMaxMobileEntries = 100;
        p.MobileIndexRange.First = 1;
        p.MobileIndexRange.Last = 100;
        // ImmediateSaveTest replaces this 2 by 1 after this method has run.
        p.SaveTyp = 2;
        p.SyncWindowStart = oledate::DateSerial(2026, 1, 1);
        p.SyncWindowEnd = oledate::DateSerial(2026, 12, 31);
        // The loop goes over the addresses of the shared pointers, so the program state itself
        // receives the new tables. InitCalendarRS must follow before a row can be written by field
        // name.
        for (auto* t : {&p.CalendarGridRecordset, &p.CalendarWorkRecordset, &p.CalendarPendingRecordset}) {
            *t = std::make_shared<Recordset>();
            PLMADODB::InitCalendarRS(**t);
        }
        // A plain coloured square is registered under the icon's name, so no installed picture is
        // needed.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor(0, 128, 128));
        forms::pictures::add(QStringLiteral("CVN62_16"), icon, forms::pictures::Kind::Icon);
        // A new entry takes its start from the clock, so the time has to stand still for the
        // expected texts to hold.
        platform::Clock::setManual(QDateTime(QDate(2026, 6, 10), QTime(10, 0)));
        msgbox::setPresenter(&boxes);
        MobileEntryLinks::setMainWindow(&main);
    }

    void TearDown() override
    {
        // The unload comes before the two checks and before the presenter is removed, so errors
        // and boxes raised while unloading are still caught and still fail the test.
        MobileEntry& e = MobileEntry::instance();
        prog().EntryEditorLoaded = 0;
        if (e.isLoaded())
            e.Unload();
        main.Unload();
        EXPECT_TRUE(ErrorsCode::reports().empty()) << reportText().toStdString();
        EXPECT_TRUE(boxes.unexpected().empty()) << unexpectedText().toStdString();
        msgbox::setPresenter(nullptr);
        platform::Clock::setSystem();
        FreshProgram::TearDown();
    }

    static QString reportText() { return testsupport::reportText(); }

    QString unexpectedText() const
    {
        QString all;
        for (const auto& r : boxes.unexpected())
            all += r.prompt + QLatin1Char('\n');
        return all;
    }

    // Writes to the current row in list order and updates once at the end, so a field named twice
    // keeps its last value.
    static void put(Recordset& rs, const Fields& fields)
    {
        for (const auto& [name, value] : fields)
            rs.Fields(name).setValue(value);
        rs.Update();
    }

    // An OLE date counts days, with the time as the fraction: hour 9 adds 0.375 to the day number.
    static Variant date(int y, int m, int d, int h = 0, int n = 0)
    {
        return Variant::fromDate(oledate::DateSerial(y, m, d) + oledate::TimeSerial(h, n, 0));
    }

    // An existing entry on Monday 15 June 2026, 09:00 to 10:00, as the grid's
    // only row (after `before` other rows), copied into the working table.
    void existingEntry(int entryType, const Fields& more = {}, int before = 0)
    {
        // Type 1 stands in Outlook only, 2 on the phone only and 3 on both, as the PIM and Mobile
        // fields below show. The rows put in first get the ids 50, 51 and so on, which keeps them
        // apart from id 7.
        auto& p = prog();
        Recordset& grid = *p.CalendarGridRecordset;
        for (int i = 0; i < before; ++i) {
            PLMADODB::vCalCreateNewRecord(grid);
            put(grid, {{"EntryID", QStringLiteral("%1").arg(50 + i)}, {"Text", QStringLiteral("other")},
                       {"StartDate", date(2026, 6, 1)}, {"EntryType", int16_t(2)}, {"Mobile", true}});
        }
        PLMADODB::vCalCreateNewRecord(grid);
        // StartTime is a text, but EndTime is a date value on 30 December 1899, day zero of OLE
        // dates, so it holds nothing but 10:00.
        put(grid, {{"EntryID", QStringLiteral("7")},
                   {"SubType", QStringLiteral("7")},
                   {"StartDate", date(2026, 6, 15)},
                   {"StartTime", QStringLiteral("09:00")},
                   {"Start", date(2026, 6, 15, 9)},
                   {"DTStart", date(2026, 6, 15, 9)},
                   {"EndDate", date(2026, 6, 15)},
                   {"EndTime", date(1899, 12, 30, 10)},
                   {"DTEnd", date(2026, 6, 15, 10)},
                   {"Description", QStringLiteral("Dentist")},
                   {"Text", QStringLiteral("Dentist")},
                   {"PIMText", QStringLiteral("Dentist")},
                   {"EntryType", int16_t(entryType)},
                   {"PIM", entryType != 2},
                   {"Mobile", entryType != 1},
                   {"MeetingStatus", true},
                   {"AnniversaryStatus", false},
                   {"PhoneCallStatus", false},
                   {"CelebrateStatus", false},
                   {"ValentineStatus", false},
                   {"AAlarmFlag", false},
                   {"DAlarmFlag", false},
                   {"Alarm", false},
                   {"ISRecurring", false},
                   {"RecurrenceType", QString()},
                   {"Weekdaymask", int16_t(0)},
                   {"PIMRecPatt", Variant(0.0)},
                   {"StartEndDiff", int32_t(0)}});
        // Written after the defaults so that a test's own values win, and before the copy so that
        // the working table gets them too.
        put(grid, more);
        Recordset& work = *p.CalendarWorkRecordset;
        PLMADODB::vCalCreateNewRecord(work);
        PLMADODB::CopyFromRecordset(work, grid);
        p.NewEntryFlags[0] = 0;
    }

    // Only the working table gets a row, and without dates or times; the grid stays as it is. The
    // flag of -1, against 0 in existingEntry, marks the entry as new.
    void newEntry()
    {
        auto& p = prog();
        PLMADODB::vCalCreateNewRecord(*p.CalendarWorkRecordset);
        put(*p.CalendarWorkRecordset, {{"EntryID", QStringLiteral("1")}, {"SubType", QStringLiteral("1")}});
        p.NewEntryFlags[0] = -1;
    }

    // Needs an entry in the working table first. The check on EditorLoadFailed does not stop the
    // test; it adds the reported errors to the output and the editor is returned either way.
    MobileEntry& load()
    {
        MobileEntry& e = MobileEntry::instance();
        e.Load();
        e.InitFrame();
        EXPECT_EQ(prog().EditorLoadFailed, 0) << reportText().toStdString();
        return e;
    }

    static forms::Tool& tool(const char* key)
    {
        return MobileEntry::instance().entryTool(QString::fromLatin1(key));
    }

    MainWindow main;
    msgbox::ScriptedResponder boxes;
};

} // namespace caleditor_test
