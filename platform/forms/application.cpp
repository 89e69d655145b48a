#include "platform/forms/application.h"

#include "platform/forms/app_style.h"
#include "platform/forms/minimised_windows.h"

#include <QApplication>

#include <cerrno>
#include <cstring>

namespace forms {

namespace {

QtMessageHandler g_toolkitHandler = nullptr;

// The toolkit writes its notes unnamed or in its "qt." categories; its
// errors, and whatever the program says in categories of its own, pass.
void passAllButToolkitNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* category = context.category ? context.category : "default";
    const bool toolkitNote = type != QtCriticalMsg && type != QtFatalMsg &&
                             (std::strcmp(category, "default") == 0 || std::strncmp(category, "qt.", 3) == 0);
    if (!toolkitNote && g_toolkitHandler)
        g_toolkitHandler(type, context, message);
}

} // namespace

void keepToolkitNotesOut()
{
    if (!g_toolkitHandler)
        g_toolkitHandler = qInstallMessageHandler(passAllButToolkitNotes);
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    // The program's own name, as a program started by its command line has.
    static char* argv[] = {program_invocation_short_name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: windows may outlive main() in tests, and Qt's own
    // thread storage is gone by the time static objects are destroyed.
    new QApplication(argc, argv);
    useAppStyle();
    bringBackMinimisedWindows();
}

} // namespace forms
