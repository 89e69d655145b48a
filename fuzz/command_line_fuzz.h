#pragma once
// What the fuzz targets of the tools' command lines share: an input is a
// command line, its arguments separated by NUL bytes. An argument "@" and a
// letter names a file of a chosen kind in a folder made anew for each input
// (the tool's own store or phone image, a file to read, a pipe, a device, a
// folder, a missing folder, links to the tool's own file, a file too large
// to read...); any other argument is taken as it is, with each "/" made a
// "_" so that no argument leads out of that folder. The command runs in that
// folder, in the process; it must end (a pipe or a device read for ever is
// a hang), with one of the tool's exit statuses, and leave the tool's own
// file usable (the caller checks).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace commandlinefuzz {

// The folder of one input, in memory where the machine offers it.
inline const QString& workFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/plm-command-line-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/plm-command-line-fuzz-XXXXXX"));
    if (!dir.isValid())
        __builtin_trap();
    static const QString path = dir.path() + QStringLiteral("/work");
    return path;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        __builtin_trap();
}

// The file kinds besides the tool's own file `own` (named "own") and a
// plain file with `text` (named "text"); `tooLarge` is one byte over what
// the tool reads.
inline void makeKinds(const QByteArray& text, qint64 tooLarge)
{
    const QString w = workFolder();
    writeFile(w + QStringLiteral("/text"), text);
    if (::mkfifo(QFile::encodeName(w + QStringLiteral("/pipe")).constData(), 0600) != 0)
        __builtin_trap();
    QDir().mkpath(w + QStringLiteral("/folder"));
    writeFile(w + QStringLiteral("/large"), {});
    QFile::resize(w + QStringLiteral("/large"), tooLarge);
    QFile::link(QStringLiteral("own"), w + QStringLiteral("/link"));
    ::link(QFile::encodeName(w + QStringLiteral("/own")).constData(),
           QFile::encodeName(w + QStringLiteral("/second")).constData());
    QFile::link(QStringLiteral("loop"), w + QStringLiteral("/loop"));
}

// The argument for "@" and a letter.
inline QString kind(char letter)
{
    switch (letter) {
    case 'o': return QStringLiteral("own");
    case 't': return QStringLiteral("text");
    case 'p': return QStringLiteral("pipe");
    case 'z': return QStringLiteral("/dev/zero");
    case 'n': return QStringLiteral("/dev/null");
    case 'f': return QStringLiteral("folder");
    case 'm': return QStringLiteral("missing/file");
    case 'l': return QStringLiteral("link");
    case 's': return QStringLiteral("second");
    case 'r': return QStringLiteral("loop");
    case 'g': return QStringLiteral("large");
    case 'd': return QStringLiteral("./own");
    default: return QStringLiteral("none");
    }
}

// The command line of an input.
inline QStringList arguments(const uint8_t* data, size_t size)
{
    QStringList args;
    for (const QByteArray& part : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0')) {
        if (part.size() == 2 && part[0] == '@')
            args << kind(part[1]);
        else
            args << QString::fromUtf8(part).replace(u'/', u'_');
        if (args.size() == 12)
            break;
    }
    return args;
}

// Runs one input: the folder made anew by `prepare` (which makes "own"),
// the kinds beside it, the command run by `run` in it; `check` then looks at
// what the command left. The exit status must be one of the tool's (0 to
// `lastStatus`).
inline void runInput(const uint8_t* data, size_t size, const std::function<void(const QString&)>& prepare,
                     const QByteArray& text, qint64 tooLarge, const std::function<int(const QStringList&)>& run,
                     const std::function<void(const QString&)>& check, int lastStatus = 2)
{
    const QString w = workFolder();
    QDir(w).removeRecursively();
    if (!QDir().mkpath(w))
        __builtin_trap();
    prepare(w + QStringLiteral("/own"));
    makeKinds(text, tooLarge);
    const QString before = QDir::currentPath();
    if (!QDir::setCurrent(w))
        __builtin_trap();
    const int status = run(arguments(data, size));
    QDir::setCurrent(before);
    if (status < 0 || status > lastStatus)
        __builtin_trap();
    check(w + QStringLiteral("/own"));
}

} // namespace commandlinefuzz
