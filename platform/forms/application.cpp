#include "platform/forms/application.h"

#include "platform/forms/app_style.h"

#include <QApplication>

#include <cerrno>

namespace forms {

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
}

} // namespace forms
