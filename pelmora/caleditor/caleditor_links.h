#pragma once
// What the calendar entry editor needs of the main window: the window
// itself (owner and mouse pointer), its calendar grid and delete paths, its
// status text and the phone picture. The main window implements it at
// start-up, tests put their own in; prog().reset() clears it.

#include <QPixmap>
#include <QString>

#include <cstdint>

namespace adodb {
class Recordset;
}
namespace forms {
class Form;
}

namespace MobileEntryLinks {

class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual forms::Form& mainForm() = 0;
    // Main_Form.StartDeleteEntry: asks and removes the current row's entry.
    virtual void StartDeleteEntry(adodb::Recordset& table) = 0;
    // Main_Form.EntryDelete (table, calendar, silent, refetch): removes the
    // current row's sides as its flags say, without a question; false when a
    // removal failed.
    virtual bool EntryDelete(adodb::Recordset& table) = 0;
    // GridEXCal: rebind, refresh, make a row position current and visible.
    virtual void RebindCalendarGrid(bool rebind) = 0;
    virtual void RefreshCalendarGrid() = 0;
    virtual void ShowCalendarRow(int position) = 0;
    // Main_Form.SetProgressStatus with the Outlook name.
    virtual void SetProgressStatus(const QString& name, bool busy) = 0;
    // The main window's phone picture (ImageKV62).
    virtual QPixmap phonePicture() = 0;
};

void setMainWindow(MainWindow* link);
// Null when none is installed.
MainWindow* mainWindow();

} // namespace MobileEntryLinks
