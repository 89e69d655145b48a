/*
 * Lets a test drive the window's handlers and read back which operations they asked for. The
 * handlers call through the installed MainOperations into RecordingOperations, where rec notes the
 * name and then runs a body the test may have stored, while the command is still under way.
 * MainWindowTest owns this recorder, installs it before the window loads and removes it after the
 * last unload. The window is one shared instance, so SetUp and TearDown both bring the flags that
 * govern closing to known values. Rows go into the program's own tables and need rebind to appear
 * in the grids.
 */
#pragma once
// The main window set up as after start-up, on fresh tables and English
// texts, with a recording set of operations in place of the commands that
// other modules carry out.

#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/mainwindow/grid_columns.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/startup/status_anzeige.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/testing/driver.h"
#include "platform/oledate/oledate.h"

#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>

// Records every operation by name; a test can give one a body.
class RecordingOperations : public MainOperations {
public:
    // Keeps order and repeats. Neither SetUp nor TearDown empties it, so a test clears it before
    // the step it wants to look at.
    QStringList calls;
    // The key is the exact name of the operation; a name without an entry is only recorded.
    std::map<QString, std::function<void()>> bodies;
    // The answer of TransfertoMobile, TransfervCal and TransfervCard alike, so a test cannot let
    // one of them fail alone without changing it in a body.
    bool transferResult = true;
    DeleteAll deleteResult = DeleteAll::Done;

    // The name is noted before the body runs, so operations started from within the body stand
    // after it in calls. A body must not remove or replace its own entry, because the function
    // being run lives in the map.
    void rec(const char* name)
    {
        const QString n = QString::fromLatin1(name);
        calls << n;
        // Looked up with find, since the index operator would insert an empty function, and
        // calling that throws.
        if (auto it = bodies.find(n); it != bodies.end())
            it->second();
    }
    void ReadOrganizer() override { rec("ReadOrganizer"); }
    void ReadOrganizerBoth() override { rec("ReadOrganizerBoth"); }
    void ReadOrganizerCal() override { rec("ReadOrganizerCal"); }
    void ReadOrganizerCard() override { rec("ReadOrganizerCard"); }
    void ReadMobile() override { rec("ReadMobile"); }
    void ReadMobileBoth() override { rec("ReadMobileBoth"); }
    void ReadMobileCal() override { rec("ReadMobileCal"); }
    void ReadMobileCard() override { rec("ReadMobileCard"); }
    void TransferBoth() override { rec("TransferBoth"); }
    void TransferCal() override { rec("TransferCal"); }
    void TransferCard() override { rec("TransferCard"); }
    void ClearGrid() override { rec("ClearGrid"); }
    void ClearGridBoth() override { rec("ClearGridBoth"); }
    void ClearGridCal() override { rec("ClearGridCal"); }
    void ClearGridCard() override { rec("ClearGridCard"); }
    void ClearMobile() override { rec("ClearMobile"); }
    void ClearMobileBoth() override { rec("ClearMobileBoth"); }
    void ClearMobileCal() override { rec("ClearMobileCal"); }
    void ClearMobileCard() override { rec("ClearMobileCard"); }
    void GridexFindInColStart() override { rec("GridexFindInColStart"); }
    void GridExFindStart(const QString& text) override
    {
        // Stored before rec, so a body for this operation can already read the text.
        searched = text;
        rec("GridExFindStart");
    }
    void SortGridEX() override { rec("SortGridEX"); }
    void CallHelp() override { rec("CallHelp"); }
    void ShowAbout() override { rec("ShowAbout"); }
    void ShowOptions() override { rec("ShowOptions"); }
    void NewEntry() override { rec("NewEntry"); }
    void OpenEntry() override { rec("OpenEntry"); }
    void DeleteEntry() override { rec("DeleteEntry"); }
    bool EntryDelete(adodb::Recordset&, int16_t kind, int16_t ask, int16_t refetch) override
    {
        // The arguments become part of the entry: kind 1, ask 0 and refetch -1 give "EntryDelete 1
        // 0 -1". A search in calls for the bare name finds nothing, while the body is still kept
        // under the bare name.
        calls << QStringLiteral("EntryDelete %1 %2 %3").arg(kind).arg(ask).arg(refetch);
        if (auto it = bodies.find(QStringLiteral("EntryDelete")); it != bodies.end())
            it->second();
        return true;
    }
    void StartDeleteEntry(adodb::Recordset&) override { rec("StartDeleteEntry"); }
    bool vCardEntryDelete(adodb::Recordset&, bool) override
    {
        rec("vCardEntryDelete");
        return true;
    }
    void ShowLog() override { rec("ShowLog"); }
    bool TransfertoMobile(adodb::Recordset&, adodb::Recordset&) override
    {
        rec("TransfertoMobile");
        return transferResult;
    }
    void SyncMain() override { rec("SyncMain"); }
    void EndProgram() override { rec("EndProgram"); }
    bool TransfervCal(adodb::Recordset&) override
    {
        rec("TransfervCal");
        // Read after the body has run, so a body can still change the answer of the call it
        // belongs to.
        return transferResult;
    }
    bool TransfervCard(adodb::Recordset&) override
    {
        rec("TransfervCard");
        return transferResult;
    }
    void vCalReadMobile(int16_t) override { rec("vCalReadMobile"); }
    void vCardReadMobile(int16_t) override { rec("vCardReadMobile"); }
    void vCalReadOutlook() override { rec("vCalReadOutlook"); }
    DeleteAll vCalDeleteAllMobileEntries(adodb::Recordset&) override
    {
        rec("vCalDeleteAllMobileEntries");
        return deleteResult;
    }
    DeleteAll vCardDeleteAllMobileEntries(adodb::Recordset&) override
    {
        rec("vCardDeleteAllMobileEntries");
        return deleteResult;
    }
    void DeleteMobFile() override { rec("DeleteMobFile"); }
    bool RLXInfoAll() override
    {
        rec("RLXInfoAll");
        return phoneAnswers;
    }
    void EntryBackround() override { rec("EntryBackround"); }
    void MobileEntriesPruefung() override { rec("MobileEntriesPruefung"); }
    void logWriteFile() override { rec("logWriteFile"); }
    void UnloadOtherForms() override { rec("UnloadOtherForms"); }

    QString searched;
    bool phoneAnswers = true;
};

class MainWindowTest : public testsupport::FreshProgram {
protected:
    // Tests also call this a second time after a case has closed the window. The window, tables
    // and flags are then set up anew, while ops keeps its calls, bodies and results.
    void SetUp() override
    {
        FreshProgram::SetUp();
        auto& p = prog();
        SprachenStrings::SetDefaultTexts();
        // Each test's own link name, so parallel tests never meet.
        p.AppTitle = QStringLiteral("Pelmora-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        p.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        p.TimeFormatName = QStringLiteral("hh:mm");
        // Started with KILL: the unload leaves the settings alone.
        p.GlobalCommandKill = -1;
        p.SaveTyp = 2;
        p.Sync = 1;
        p.OutlookAvailable = -1;
        p.OutlookName = QStringLiteral("Outlook");
        // All of December 2026 to its last second, so every day that addCalendarRow accepts for
        // that month lies inside the range.
        p.SyncWindowStart = oledate::DateSerial(2026, 12, 1);
        p.SyncWindowEnd = oledate::DateSerial(2026, 12, 31) + oledate::TimeSerial(23, 59, 59);
        // A failure here leaves SetUp at once. GoogleTest then skips the test body, but a test
        // that called SetUp itself goes on running.
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        // Installed before Load, so whatever the window asks for while loading already goes to the
        // recorder.
        setMainOperations(&ops);
        w().Load();
        w().GridEXCal.setDataSource(p.CalendarGridRecordset.get());
        w().GridEXCard.setDataSource(p.ContactGridRecordset.get());
        PLMADODB::SetAllColCaptions();
        w().PLMInitForm();
        w().Move(0, 0, 15000, 8000);
        p.LayoutReady = -1;
        // Until this is -1 every Unload is refused, including the one in TearDown.
        p.GlobalCanBeUnload = -1;
        // The end of start-up builds the held view in full.
        p.ContactsViewFlag = 1;
        // The flag was set to contacts just above, so this is a real change of view and not a
        // click on the view already shown.
        w().vcalView_Click();
        w().SetMenus_Click();
    }
    // First removes what would hold up the unload: a busy command would put it off, a start-up not
    // yet ended would refuse it, and queued changes would raise a question that nobody answers.
    void TearDown() override
    {
        auto& p = prog();
        p.CommandBusy = 0;
        p.GlobalCanBeUnload = -1;
        p.CalendarPendingRecordset.reset();
        p.ContactPendingRecordset.reset();
        if (w().isLoaded())
            w().Unload();
        // The status window is a shared instance too and would otherwise stay open for the next
        // test.
        Status_Anzeige::instance().Quit();
        // Only after Unload, which still calls operations, and before ops is destroyed together
        // with the fixture.
        setMainOperations(nullptr);
        FreshProgram::TearDown();
    }

    static Main_Form& w() { return Main_Form::instance(); }
    forms::Tool& tool(const char* band, const char* key)
    {
        return w().ActiveBar21.Bands(QString::fromLatin1(band)).Tools(QString::fromLatin1(key));
    }
    // Goes through the bar like a click of the user, while many tests call ActiveBar21_ToolClick
    // directly and so pass the bar by.
    bool click(const char* band, const char* key)
    {
        return w().ActiveBar21.clickTool(QString::fromLatin1(band), QString::fromLatin1(key));
    }
    // A calendar row on the day of December `day`.
    void addCalendarRow(int day, const QString& text, const char* kind = "1", bool mobile = true,
                        const char* series = "")
    {
        auto& t = *prog().CalendarGridRecordset;
        PLMADODB::vCalCreateNewRecord(t);
        t.Fields(QStringLiteral("StartDate")).setValue(vb::Variant::fromDate(oledate::DateSerial(2026, 12, day)));
        // Derives a time between 08:30 and 16:30 from the day, padded to two digits: day 9 gives 8
        // + 0 and 08:30, day 14 gives 8 + 5 and 13:30.
        t.Fields(QStringLiteral("StartTime")).setValue(vb::Variant(QStringLiteral("%1:30").arg(8 + day % 9, 2, 10, QChar(u'0'))));
        t.Fields(QStringLiteral("Text")).setValue(vb::Variant(text));
        t.Fields(QStringLiteral("Typ")).setValue(vb::Variant(QString::fromLatin1(kind)));
        t.Fields(QStringLiteral("Serie")).setValue(vb::Variant(QString::fromLatin1(series)));
        t.Fields(QStringLiteral("PIM")).setValue(vb::Variant(true));
        t.Fields(QStringLiteral("Mobile")).setValue(vb::Variant(mobile));
        t.Fields(QStringLiteral("ValidFlag")).setValue(vb::Variant(true));
        // The new row is still the current one after Update; ScreensTest relies on this to change
        // further fields of it.
        t.Update();
    }
    void addContactRow(const QString& last, const QString& first, const QString& phone, const QString& city)
    {
        auto& t = *prog().ContactGridRecordset;
        PLMADODB::vCardCreateNewRecord(t);
        t.Fields(QStringLiteral("LastName")).setValue(vb::Variant(last));
        t.Fields(QStringLiteral("FirstName")).setValue(vb::Variant(first));
        t.Fields(QStringLiteral("Phone")).setValue(vb::Variant(phone));
        t.Fields(QStringLiteral("City")).setValue(vb::Variant(city));
        t.Fields(QStringLiteral("PIM")).setValue(vb::Variant(true));
        t.Fields(QStringLiteral("Mobile")).setValue(vb::Variant(true));
        t.Update();
    }
    // A row without any values is enough, as the questions about changes not yet transferred
    // depend on the queue having a row.
    void queueCalendarChange()
    {
        auto& t = *prog().CalendarPendingRecordset;
        PLMADODB::vCalCreateNewRecord(t);
        t.Update();
    }
    // Needed after rows were added to tables that the grids already show; the callers set the
    // column captions again afterwards.
    void rebind()
    {
        w().GridEXCal.ReBind(true);
        w().GridEXCard.ReBind(true);
    }

    RecordingOperations ops;
};
