#pragma once
// Drives windows from tests as a person would: tool clicks, key presses,
// mouse presses, cell edits, clock steps and window pictures.

#include "platform/forms/bar.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/msgbox/msgbox.h"

#include <QString>
#include <QTimer>

class QMenu;

#include <functional>
#include <iosfwd>
#include <memory>

namespace forms::drive {

// Click the tool of a band; false when it is disabled or hidden.
bool clickTool(Bar& bar, const QString& bandKey, const QString& toolKey);

// Press and release a key (the forms layer's key code) on a control's widget
// or, for a window, on its focused control or the window itself.
void pressKey(Control& control, int16_t keyCode, int16_t shift = 0);
void pressKey(Form& form, int16_t keyCode, int16_t shift = 0);
// Only the press, or only the release.
void keyDown(QWidget* target, int16_t keyCode, int16_t shift = 0);
void keyUp(QWidget* target, int16_t keyCode, int16_t shift = 0);

// Left mouse button pressed and released in the middle of the control.
void mouseClick(Control& control);
void mouseDown(Control& control, int16_t button = 1);

// A cell of a grid as a person reaches it, through the window system: the
// window is made active, then a mouse click (a double click) lands on the
// middle of the cell. Rows and columns from 1; false when the cell is not
// on the screen.
bool clickCell(Grid& grid, int row, int col);
bool doubleClickCell(Grid& grid, int row, int col);
// Keys typed into the window that has the focus, through the window
// system: each character of `text` pressed and released, or one key with
// its modifiers.
void typeText(Form& form, const QString& text);
void typeKey(Form& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Edit one cell through the whole cycle: make the row current, start the
// edit, type the text, leave the cell and (commitRow) the row. False when a
// handler refused the edit or the new value.
bool editCell(Grid& grid, int row, int col, const QString& text, bool commitRow = true);

// Menus as a person opens them, through the window system's events (the
// path a real mouse and keyboard take): a menu of the menu bar by a click on
// it or by Alt and its underlined letter; an item of an open menu by a click
// or by its underlined letter, which opens a sub-menu or runs the command.
// Each gives the menu that opened, null when none did.
enum class By { Mouse, Keys };
// Names the way in a test's parameters ("Mouse", "Keys").
void PrintTo(By by, std::ostream* os);
QMenu* openMenu(Bar& bar, const QString& menuBarBand, const QString& toolKey, By by);
QMenu* openSubMenu(QMenu* menu, const QString& caption, By by);
// A right click in the middle of a control: the pop-up menu it opened.
QMenu* rightClick(Control& control);
// False when the menu has no enabled item with the caption; else once the
// menu has closed, its command run.
bool chooseItem(QMenu* menu, const QString& caption, By by);
// Escape on the open menu (a sub-menu closes, then its menu); returns once
// it has closed.
void escapeMenu();
// The menu open on top, if any.
QMenu* openPopup();

// Move the manual clock on (fires due timers).
void advanceClock(qint64 ms);

// Runs `step` once, the first time the window `form` answers is shown
// modally (looked at every 5 ms; `form` is asked each time, so the window
// may be made on the way). The looking stops with the timer answered.
std::unique_ptr<QTimer> whenShownModally(std::function<Form&()> form, std::function<void()> step);

// Save a picture of the window as <screens>/<testName>.png; the path.
QString grabWindow(Form& form, const QString& testName);
// The same for a message box as the program shows it for `request`.
QString grabBox(const msgbox::Request& request, const QString& testName);

} // namespace forms::drive
