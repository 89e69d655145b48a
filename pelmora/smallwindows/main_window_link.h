#pragma once
// What the search, sort and notice windows ask of the main window: the window
// itself (its place, size and icon) and its two grids. The main window
// provides it at start-up; without one these windows raise error 91.

#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <QPixmap>

namespace SmallWindows {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    virtual forms::Form& mainForm() = 0;
    virtual QPixmap mainIcon() = 0;
    virtual forms::Grid& GridEXCal() = 0;
    virtual forms::Grid& GridEXCard() = 0;
};

// Cleared by prog().reset().
void setMainWindowLink(MainWindowLink* link);
MainWindowLink& mainWindow();

// The grid of the view shown (ContactsViewFlag 0 calendar, else contacts).
forms::Grid& viewGrid();

// A language text by id (prog().LanguageTexts).
QString text(int id);

} // namespace SmallWindows
