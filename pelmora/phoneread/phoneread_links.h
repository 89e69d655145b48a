#pragma once
// What the phone reads and deletions ask of the parts of the program above
// the phone layer: the progress window, the main window (cursor, grids,
// deletion of a calendar entry), the Outlook side of the tables and the
// options dialog's removal choices. Each is installed by its owner at
// start-up and cleared by prog().reset(); without one its steps are left out
// (the progress window then never cancels, the removal choices come from the
// saved settings).

#include "platform/adodb/recordset.h"
#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>

namespace Mobile {

// Status_Anzeige: Start, SetText, GetState, Quit.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void Start(const QString& caption, int16_t quiet) = 0;
    virtual void SetText(const QString& text) = 0;
    // False when the user cancelled.
    virtual bool GetState() = 0;
    virtual void Quit() = 0;
};
void setProgressWindow(ProgressWindow* window);
ProgressWindow* progressWindow();

// The main window as the phone reads and deletions use it.
class ReadWindow {
public:
    virtual ~ReadWindow() = default;
    // Allgemein.SwitchMousCursor / ResetMousCursor on Main_Form.
    virtual void setBusyCursor(bool busy) = 0;
    // After a complete read: the grid of the view (0 calendar, 1 contacts) is
    // rebound and refreshed when `rebind`, updated, shows its first row, and
    // makes `column` current when it is not 0 and the grid shows its table.
    virtual void showReadGrid(int16_t view, bool rebind, int16_t column) = 0;
    // Main_Form.EntryDelete of the calendar table's current row, silent.
    virtual bool EntryDelete(adodb::Recordset& table, bool refetch) = 0;
    // The cell of the contact grid's current row in grid column `column`
    // (columns 3 to 10); False when the grid shows no row.
    virtual bool cardGridCell(int16_t column, QString& value) = 0;
};
void setReadWindow(ReadWindow* window);
ReadWindow* readWindow();

// The Outlook side (MOSOutlook) as the phone reads and deletions use it.
class OutlookSide {
public:
    virtual ~OutlookSide() = default;
    // MOSOutlook.SearchingforaOutlookEntry with OutlookApp.
    virtual void SearchingforaOutlookEntry(adodb::Recordset& calendar) = 0;
    // MOSOutlook.vCardSearchingforOutlookEntry with OLContactFolder.
    virtual void vCardSearchingforOutlookEntry(adodb::Recordset& contacts) = 0;
    // MOSOutlook.RemoveEntryFromOutlook with OLContactFolder.
    virtual bool RemoveEntryFromOutlook(adodb::Recordset& table) = 0;
    // MOSOutlook.ClearOutlookFromGrid with False, then vCardReadOutlook
    // (quiet, OLContactFolder, ContactGridRecordset, False).
    virtual void rebuildOutlookContacts(adodb::Recordset& table) = 0;
};
void setOutlookSide(OutlookSide* side);
OutlookSide* outlookSide();

// The removal controls of the options dialog (Einstellungen): the three rule
// buttons, the picker's date, the count box's text, the series box and the
// seven kind boxes (1 ticked).
struct AutoDeleteChoices {
    bool vergangene_option = false;
    bool loeschen_vor_option = false;
    bool loeschen_letzten_option = false;
    oledate::Date DTPicker1 = 0;
    QString loeschen_letzten_anzahl;
    int16_t serie_delete_check = 0;
    int16_t delete_all_option = 0;
    int16_t delete_notiz_option = 0;
    int16_t delete_treffen_option = 0;
    int16_t delete_geburtstage_option = 0;
    int16_t delete_nummer_option = 0;
    int16_t delete_anniversy_option = 0;
    int16_t delete_important_option = 0;
};
class AutoDeleteControls {
public:
    virtual ~AutoDeleteControls() = default;
    virtual AutoDeleteChoices choices() = 0;
};
void setAutoDeleteControls(AutoDeleteControls* controls);
// The dialog's controls, or, without a dialog, the values its load gives
// them from the saved settings (none in a silent run).
AutoDeleteChoices autoDeleteChoices();
// The values the dialog's load gives its controls from the saved settings
// (none in a silent run).
AutoDeleteChoices savedAutoDeleteChoices();

} // namespace Mobile
