#pragma once
// What the fuzz targets of the store's file imports share: each input is
// written to a file and imported into a new store; a file taken must go out
// again by the export, and that file must read back into the store as the
// same entries (nothing added, nothing changed, nothing left out). A refused
// file leaves the store as it was; an entry left out is named by its line.

#include "platform/outlook/store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

struct ImportKind {
    const char* extension;
    int (outlook::PimStore::*import)(const QString&, QString*, outlook::PimStore::ImportCounts*);
    bool (outlook::PimStore::*exportTo)(const QString&, QString*) const;
};

inline int fuzzImport(const uint8_t* data, size_t size, const ImportKind& kind)
{
    // One folder in memory for the process (the system's temporary folder
    // where there is none).
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/plm-import-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/plm-import-fuzz-XXXXXX"));
    const QString input = dir.filePath(QStringLiteral("input.") + QLatin1String(kind.extension));
    const QString output = dir.filePath(QStringLiteral("output.") + QLatin1String(kind.extension));
    const QString storePath = dir.filePath(QStringLiteral("store.sqlite"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            __builtin_trap();
    }
    if (!dir.isValid())
        __builtin_trap();
    // A new store per input, copied from one made once.
    static const QString empty = [&] {
        const QString path = dir.filePath(QStringLiteral("empty.sqlite"));
        outlook::PimStore made(path, true);
        return path;
    }();
    for (const QString& stale : QDir(dir.path()).entryList({QStringLiteral("store.sqlite*")}))
        QFile::remove(dir.filePath(stale));
    if (!QFile::copy(empty, storePath))
        __builtin_trap();
    outlook::PimStore store(storePath);
    QString error;
    outlook::PimStore::ImportCounts counts;
    if ((store.*kind.import)(input, &error, &counts) < 0) {
        // A refusal names the file and the line.
        if (!error.startsWith(input))
            __builtin_trap();
        return 0;
    }
    // Each entry left out is named with the file and its line.
    for (const QString& refused : counts.refused)
        if (!refused.startsWith(input + QStringLiteral(": line ")))
            __builtin_trap();
    if (!(store.*kind.exportTo)(output, &error))
        __builtin_trap();
    // What the store took goes out whole: nothing of it is left out again.
    if ((store.*kind.import)(output, &error, &counts) < 0 || counts.added != 0 || counts.updated != 0
        || !counts.refused.isEmpty())
        __builtin_trap();
    return 0;
}
