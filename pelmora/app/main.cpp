// pelmora: the synchroniser's program. Words after the program's name are
// its command line (BOTH, VCAL, VCARD, OPTIONS, KILL, DEBUG, CALLER=, ...).

#include "pelmora/app/demo_data.h"
#include "pelmora/app/display_choice.h"
#include "pelmora/app/large_pages.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/app/product_links.h"
#include "pelmora/mainwindow/main_form.h"
#include "platform/errors/vberror.h"
#include "platform/forms/app_style.h"
#include "platform/forms/application.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/minimised_windows.h"
#include "platform/forms/msgbox_presenter.h"
#include "platform/forms/screen.h"
#include "platform/msgbox/msgbox.h"
#include "platform/registry/registry_lock.h"
#include "platform/system/paths.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdio>

int main(int argc, char* argv[])
{
    Main_Modul::useLargePages(argv);
    forms::keepToolkitNotesOut();
    if (!Main_Modul::applyDisplayChoice(argc, argv))
        return Main_Modul::InitFailed;
    QApplication app(argc, argv);
    forms::useAppStyle();
    forms::bringBackMinimisedWindows();
    forms::setCommandLine(QApplication::arguments().mid(1));
    forms::QtMessageBoxPresenter presenter;
    msgbox::setPresenter(&presenter);
    if (!Main_Modul::StateFolderUsable())
        return Main_Modul::InitFailed;
    const QString home = platform::stateHome();
    try {
        Main_Modul::ensureDemoData(home, QDate::currentDate());
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "pelmora: cannot make the demo data in %s: %s\n", qPrintable(home),
                     qPrintable(e.Description));
        return Main_Modul::InitFailed;
    }
    Main_Modul::registerServers(home);
    // One running program per state folder: the system's lock on the open
    // lock file goes with this process, and a copy of the folder (its lock
    // file included) is a folder of its own.
    const registry::StoreLock instanceLock(QDir(home).filePath(QStringLiteral("pelmora.lock")),
                                           std::chrono::milliseconds(0));
    if (!Main_Modul::InstanceLockUsable(instanceLock))
        return Main_Modul::InitFailed;
    forms::App().PrevInstance = !instanceLock.locked();

    Main_Modul::installProductLinks(Main_Form::instance());
    const int status = Main_Modul::Main();
    if (forms::loaded::names().isEmpty())
        return status;
    // The program ends when its main window has unloaded (closed by the
    // user, by the End command or by another instance).
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, [] {
        if (!Main_Form::exists())
            QApplication::quit();
    });
    ending.start(200);
    return QApplication::exec() == 0 ? status : Main_Modul::InitFailed;
}
