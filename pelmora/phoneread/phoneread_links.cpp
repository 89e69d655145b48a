/*
 * Holds the links through which the phone reads and deletions reach the windows and the Outlook
 * side, and works out the removal choices. The pointers are not owned: a getter may return null,
 * and an installed object must outlive its use here. autoDeleteChoices asks the dialog's controls
 * when they are installed and otherwise falls back to the saved settings.
 */
#include "pelmora/phoneread/phoneread_links.h"

#include "pelmora/foundation/program_state.h"

namespace Mobile {

namespace {
ProgressWindow* g_progress = nullptr;
ReadWindow* g_window = nullptr;
OutlookSide* g_outlook = nullptr;
AutoDeleteControls* g_autoDelete = nullptr;

// Box value of one bit of an entry-kind mask.
int16_t bit(int16_t mask, int n)
{
    return (mask >> n) & 1 ? int16_t(1) : int16_t(0);
}
} // namespace

void setProgressWindow(ProgressWindow* window)
{
    // Being static, this is constructed on the first call only, however often the window is set.
    static const ClearOnReset clear([] { g_progress = nullptr; });
    g_progress = window;
}
ProgressWindow* progressWindow()
{
    return g_progress;
}

void setReadWindow(ReadWindow* window)
{
    static const ClearOnReset clear([] { g_window = nullptr; });
    g_window = window;
}
ReadWindow* readWindow()
{
    return g_window;
}

void setOutlookSide(OutlookSide* side)
{
    static const ClearOnReset clear([] { g_outlook = nullptr; });
    g_outlook = side;
}
OutlookSide* outlookSide()
{
    return g_outlook;
}

void setAutoDeleteControls(AutoDeleteControls* controls)
{
    static const ClearOnReset clear([] { g_autoDelete = nullptr; });
    g_autoDelete = controls;
}

AutoDeleteChoices autoDeleteChoices()
{
    return g_autoDelete ? g_autoDelete->choices() : savedAutoDeleteChoices();
}

AutoDeleteChoices savedAutoDeleteChoices()
{
    AutoDeleteChoices c;
    const ProgramState& p = prog();
    // A silent run's dialog keeps its form defaults: no rule, no box.
    if (p.GlobalCommandSilent)
        return c;
    c.vergangene_option = p.DelOption == 3;
    c.loeschen_letzten_option = p.DelOption == 2;
    // DelOption 0 and 1 both choose this rule; a value outside 0 to 3 leaves all three off.
    c.loeschen_vor_option = p.DelOption == 1 || p.DelOption == 0;
    c.DTPicker1 = p.DelDate != 0 ? p.DelDate : oledate::Date(oledate::DatePart(oledate::Now()));
    c.loeschen_letzten_anzahl = QString::number(p.DelAnzahl);
    c.serie_delete_check = p.DelSerie;
    const int16_t mask = p.DelTermine;
    c.delete_notiz_option = bit(mask, 0);
    c.delete_treffen_option = bit(mask, 1);
    c.delete_geburtstage_option = bit(mask, 2);
    c.delete_nummer_option = bit(mask, 3);
    c.delete_anniversy_option = bit(mask, 4);
    c.delete_important_option = bit(mask, 5);
    // A mask of 0 ticks this box although no bit is set. A mask of 5 has bits 0 and 2, so it ticks
    // delete_notiz_option and delete_geburtstage_option and leaves this one at 0.
    c.delete_all_option = mask == 0 ? int16_t(1) : bit(mask, 6);
    return c;
}

} // namespace Mobile
