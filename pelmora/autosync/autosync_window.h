#pragma once
// What the automatic sync asks of the main window: the date-range frame's
// two pickers, emptying the view's grid, the grid refresh after a run, the
// busy cursor, the status bar and progress panel, the sync summary and the
// calendar background. The main window installs it; without it (silent
// runs, tests) the grid steps only empty the view's table and the other
// steps are left out.

#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>

namespace AutoSync {

class RunWindow {
public:
    virtual ~RunWindow() = default;
    virtual oledate::Date startPicker() = 0;
    virtual oledate::Date endPicker() = 0;
    virtual void setPickers(oledate::Date start, oledate::Date end) = 0;
    // The start picker takes a date text (short date format); its date
    // afterwards.
    virtual oledate::Date setStartPickerText(const QString& text) = 0;
    // Main_Form.ClearGrid of the current view.
    virtual void ClearGrid() = 0;
    // The view's grid binds its table again, commits its edit and repaints.
    virtual void refreshGrid(int16_t view) = 0;
    // Commits the pending edit of the view's grid.
    virtual void commitGrid(int16_t view) = 0;
    virtual void setBusyCursor(bool busy) = 0;
    // The sync summary, modal over the main window.
    virtual void showSummary() = 0;
    // Main_Form.EntryBackround.
    virtual void EntryBackround() = 0;
};

void setRunWindow(RunWindow* window);
RunWindow* runWindow();

// Main_Form.ClearGrid through the window, or the view's table emptied.
void clearViewGrid();

} // namespace AutoSync
