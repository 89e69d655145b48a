/*
 * Checks an address or path first and only then hands it to the launcher function set by
 * setLauncher, or to Qt when that member is empty. Substituted functions therefore see accepted
 * input only.
 */
#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace shell {

namespace {

Launcher& launcher()
{
    static Launcher l;
    return l;
}

} // namespace

bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool openWebAddress(const QString& address)
{
    if (!isWebAddress(address))
        return false;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (launcher().openUrl)
        return launcher().openUrl(url);
    return QDesktopServices::openUrl(url);
}

bool startProgram(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isExecutable())
        return false;
    // The absolute path matters: a bare file name would make QProcess search PATH and perhaps
    // start another program.
    if (launcher().startProgram)
        return launcher().startProgram(file.absoluteFilePath());
    return QProcess::startDetached(file.absoluteFilePath(), {});
}

bool openDocument(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    // fromLocalFile keeps characters such as '#' or '?' as part of the path instead of reading
    // them as URL syntax.
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (launcher().openUrl)
        return launcher().openUrl(url);
    return QDesktopServices::openUrl(url);
}

void setLauncher(Launcher l)
{
    launcher() = std::move(l);
}

} // namespace shell
