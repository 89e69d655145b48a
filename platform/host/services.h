#pragma once
// What the plug-ins take from the host besides windows: the application's
// name, message boxes titled with it, the wait cursor, and images from a
// module's resources.

#include "platform/forms/application.h"
#include "platform/host/dc.h"
#include "platform/resources/modules.h"

#include <QImage>
#include <QString>

#include <optional>
#include <utility>

namespace host {

class Window;

// The application object the widgets need, made once when there is none (a
// test, a library used without its host): the program's one bootstrap.
using forms::ensureApplication;
// Runs what is queued: posted messages, timers due, paints.
void processMessages();

// The host application's name (the title of its message boxes).
void setAppName(const QString& name);
QString appName();

// Message-box styles and answers are those of platform/msgbox (MB_OK 0,
// MB_YESNO 4, MB_ICONSTOP 16, MB_ICONQUESTION 32, IDYES 6, IDNO 7).
// A box with the application's name as its title.
int AfxMessageBox(const QString& text, int style = 0);
// A box owned by a window with its own caption.
int MessageBox(Window* owner, const QString& text, const QString& caption, int style = 0);

// The wait cursor while the object lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// LoadImage of an icon group of a module at cx by cy pixels (the size the
// group holds closest to it, scaled); a null image when the module has none
// or it does not decode.
QImage LoadIconImage(resources::HMODULE module, unsigned id, int cx, int cy);
// CreateMappedBitmap: a bitmap of a module with every pixel of one colour
// replaced by another (no map: unchanged); null when missing.
QImage CreateMappedBitmap(resources::HMODULE module, unsigned id,
                          std::optional<std::pair<COLORREF, COLORREF>> map);

} // namespace host
