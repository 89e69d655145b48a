/*
 * Passes the screen steps of a sync on to two optional receivers, the installed main window and
 * the progress window, and leaves a step out or replaces it when its receiver is absent. The grid
 * and cursor steps share one pointer that is not owned here, so whoever installs a window must
 * install null before destroying it.
 */
#include "pelmora/autosync/autosync_window.h"

#include "pelmora/autosync/autosync_p.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

namespace AutoSync {

namespace {
RunWindow* g_window = nullptr;
}

void setRunWindow(RunWindow* window)
{
    static const ClearOnReset clear([] { g_window = nullptr; });
    g_window = window;
}

RunWindow* runWindow() { return g_window; }

void clearViewGrid()
{
    if (g_window) {
        g_window->ClearGrid();
        return;
    }
    ProgramState& p = prog();
    // Reached only without a window. The status arrays are emptied even when the table is null or
    // has no rows.
    if (p.ContactsViewFlag == 0) {
        if (p.CalendarGridRecordset && p.CalendarGridRecordset->RecordCount() > 0)
            PLMADODB::ClearRecordSet(*p.CalendarGridRecordset);
        Verwaltung::vCalClearMobileStatusArray();
        Verwaltung::vCalClearPIMStatusArray();
    } else {
        if (p.ContactGridRecordset && p.ContactGridRecordset->RecordCount() > 0)
            PLMADODB::ClearRecordSet(*p.ContactGridRecordset);
        Verwaltung::vCardClearMobileStatusArray();
        Verwaltung::vCardClearPIMStatusArray();
    }
}

// --- Progress window ------------------------------------------------------------

void progressOpen()
{
    if (auto* w = Mobile::progressWindow())
        w->Start(prog().LanguageTexts[449], 0);
}

void progressText(const QString& text)
{
    if (auto* w = Mobile::progressWindow())
        w->SetText(text);
}

void progressLine(int text)
{
    const auto& t = prog().LanguageTexts;
    progressText(t[text] + QStringLiteral("\r\n") + t[556]);
}

void progressStart()
{
    const auto& t = prog().LanguageTexts;
    progressText(t[555] + t[549] + QStringLiteral("\r\n") + t[556]);
}

// With `written` 3, the text is entry 554 followed by "3"; `withLine` adds entry 556 below it.
void progressEntry(int written, bool withLine)
{
    const auto& t = prog().LanguageTexts;
    QString text = t[554] + QString::number(written);
    if (withLine)
        text += QStringLiteral("\r\n") + t[556];
    progressText(text);
}

// The walks stop on false, so a missing progress window has to count as true or silent runs would
// end early.
bool progressState()
{
    auto* w = Mobile::progressWindow();
    return !w || w->GetState();
}

void progressQuit()
{
    if (auto* w = Mobile::progressWindow())
        w->Quit();
}

void busyCursor(bool busy)
{
    if (g_window)
        g_window->setBusyCursor(busy);
}

} // namespace AutoSync
