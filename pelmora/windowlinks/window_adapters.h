#pragma once
// The main window as the areas below it see it: the pending-list transfers,
// the phone reads, Outlook access, the small windows, the options dialog and
// the automatic sync and the calendar entry editor.

#include "pelmora/autosync/autosync_window.h"
#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/foundation/options_state.h"
#include "pelmora/links/status_progress.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "pelmora/windowlinks/window_links.h"

class Main_Form;

namespace WindowLinks {

class MainWindowAdapters : public Mobile::TransferWindows,
                           public Mobile::ReadWindow,
                           public MOSOutlook::OutlookWindowLink,
                           public SmallWindows::MainWindowLink,
                           public OptionsMainLink,
                           public AutoSync::RunWindow,
                           public MobileEntryLinks::MainWindow {
public:
    explicit MainWindowAdapters(Main_Form& main) : m_main(main) {}

    // TransferWindows
    void SwitchMousCursor() override;
    void ResetMousCursor() override;
    void showCancel() override;
    void progressStart(const QString& caption) override;
    void progressSetText(const QString& text) override;
    bool progressGetState() override;
    void progressQuit() override;
    // Also the automatic sync's.
    void ClearGrid() override;
    void rebindContactGrid() override;
    void showSyncSummary() override;
    int16_t compareContacts(adodb::Recordset& phone, adodb::Recordset& outlook) override;

    // ReadWindow (and the automatic sync's)
    void setBusyCursor(bool busy) override;
    void showReadGrid(int16_t view, bool rebind, int16_t column) override;
    bool EntryDelete(adodb::Recordset& table, bool refetch) override;
    bool cardGridCell(int16_t column, QString& value) override;

    // OutlookWindowLink
    void progressStart(const QString& caption, int16_t quiet) override;
    void gridToFirstRow(int16_t view, bool textColumn) override;
    void setEndDatePicker(double date) override;

    // SmallWindows::MainWindowLink (and the calendar editor's)
    forms::Form& mainForm() override;
    QPixmap mainIcon() override;
    forms::Grid& GridEXCal() override;
    forms::Grid& GridEXCard() override;

    // OptionsMainLink
    void clearCommandBusy() override;
    void OnOffActiveBar() override;
    void ReadOrganizerCard() override;
    void setToolVisible(const QString& band, const QString& tool, bool visible) override;
    void setToolEnabled(const QString& band, const QString& tool, bool enabled) override;
    void SetLanguage() override;
    void applyUserFont() override;

    // AutoSync::RunWindow (run_window.cpp); a picker without a date gives 0.
    oledate::Date startPicker() override;
    oledate::Date endPicker() override;
    void setPickers(oledate::Date start, oledate::Date end) override;
    oledate::Date setStartPickerText(const QString& text) override;
    void refreshGrid(int16_t view) override;
    void commitGrid(int16_t view) override;
    void showSummary() override;
    void EntryBackround() override;

    // MobileEntryLinks::MainWindow (editor_window.cpp)
    void StartDeleteEntry(adodb::Recordset& table) override;
    bool EntryDelete(adodb::Recordset& table) override;
    void RebindCalendarGrid(bool rebind) override;
    void RefreshCalendarGrid() override;
    void ShowCalendarRow(int position) override;
    void SetProgressStatus(const QString& name, bool busy) override;
    QPixmap phonePicture() override;

private:
    Main_Form& m_main;
    Links::StatusProgress m_progress;
};

// The entry deletion set by setCalendarEntryDelete (empty when none).
const CalendarEntryDelete& calendarEntryDelete();

} // namespace WindowLinks
