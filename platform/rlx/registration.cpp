// The server program's registration commands.

#include "platform/rlx/rlx.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace rlx {

namespace {

QMutex& runsMutex()
{
    static QMutex mutex;
    return mutex;
}

// Handed out by reference, so a caller must hold runsMutex() for as long as it uses the list.
QList<QStringList>& runs()
{
    static QList<QStringList> list;
    return list;
}

bool isSwitch(const QString& argument, const char* name)
{
    // Removes one leading character only: "/regserver" matches "RegServer", "--RegServer" does
    // not.
    return (argument.startsWith(u'-') || argument.startsWith(u'/')) &&
           argument.mid(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

int runServerProgram(const QStringList& argv)
{
    {
        // Recorded before any check, so refused command lines are listed too; the block ends the
        // lock before the registration work.
        QMutexLocker guard(&runsMutex());
        runs().append(argv);
    }
    constexpr int kFileNotFound = 2;
    constexpr int kStarted = 33;
    if (argv.isEmpty())
        return kFileNotFound;
    const QFileInfo program(argv[0]);
    if (!program.isFile() ||
        program.fileName().compare(QLatin1String("RLXServer.exe"), Qt::CaseInsensitive) != 0)
        return kFileNotFound;
    // Switches act in order, so "-RegServer -UnregServer" ends unregistered; unknown arguments are
    // ignored and still answer 33.
    for (const QString& argument : argv.mid(1)) {
        if (isSwitch(argument, "RegServer"))
            registerServer(defaultImageDir(), program.absoluteFilePath());
        else if (isSwitch(argument, "UnregServer"))
            unregisterServer();
    }
    return kStarted;
}

QList<QStringList> serverProgramRuns()
{
    QMutexLocker guard(&runsMutex());
    // The copy is made before the guard unlocks.
    return runs();
}

void clearServerProgramRuns()
{
    QMutexLocker guard(&runsMutex());
    runs().clear();
}

} // namespace rlx
