// The file layer the store's connections use: SQLite's own Unix layer, with
// two things taken away so that what another program puts beside the store
// cannot change how it is written or reach into this process.
// - A write-ahead log ("pim.sqlite-wal") is never taken for one: SQLite
//   would switch a store kept with a rollback journal to the log as soon as
//   such a file appears, and a file of random bytes then decides what the
//   store holds. SQLite never leaves a log beside a store in rollback mode
//   (it marks the store first), so nothing of the store is in one.
// - No file is mapped into memory (no shared-memory index, no mapped reads):
//   a mapped file that another program shortens kills the process with
//   SIGBUS. Without shared memory SQLite refuses write-ahead mode, so a
//   store marked for it fails to open here and is opened the plain way (see
//   Db::open).

#include "platform/outlook/rollbackvfs_p.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace outlook::detail {

namespace {

// A file of this layer: its methods, then the Unix layer's file.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// The layer below: SQLite's default (the Unix layer, or what a test put in
// its place), looked up on each call.
sqlite3_vfs* unixVfs()
{
    sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
    return below && below != rollbackVfs() ? below : static_cast<sqlite3_vfs*>(rollbackVfs()->pAppData);
}
sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f)->real; }

int layerClose(sqlite3_file* f)
{
    sqlite3_file* real = realOf(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int layerRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buf, amount, offset);
}
int layerWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xWrite(realOf(f), buf, amount, offset);
}
int layerTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int layerSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int layerFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int layerLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int layerUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int layerCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int layerFileControl(sqlite3_file* f, int op, void* arg)
{
    // Memory-mapped reads stay off whatever a pragma asks.
    if (op == SQLITE_FCNTL_MMAP_SIZE)
        return SQLITE_NOTFOUND;
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int layerSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int layerDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1 of the methods: without the shared-memory and mapping calls.
const sqlite3_io_methods kLayerMethods = {
    1,
    layerClose,
    layerRead,
    layerWrite,
    layerTruncate,
    layerSync,
    layerFileSize,
    layerLock,
    layerUnlock,
    layerCheckReservedLock,
    layerFileControl,
    layerSectorSize,
    layerDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<LayerFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    sqlite3_vfs* real = unixVfs();
    if (static_cast<int>(sizeof(LayerFile)) + real->szOsFile > rollbackVfs()->szOsFile)
        return SQLITE_CANTOPEN;
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->real->pMethods)
            file->real->pMethods->xClose(file->real);
        f->pMethods = nullptr;
        return rc;
    }
    f->pMethods = &kLayerMethods;
    return SQLITE_OK;
}

bool isLogName(const char* name)
{
    const size_t n = std::strlen(name);
    return n > 4 && std::memcmp(name + n - 4, "-wal", 4) == 0;
}

int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    if (flags == SQLITE_ACCESS_EXISTS && isLogName(name)) {
        *out = 0;
        return SQLITE_OK;
    }
    return unixVfs()->xAccess(unixVfs(), name, flags, out);
}

int layerDelete(sqlite3_vfs*, const char* name, int syncDir) { return unixVfs()->xDelete(unixVfs(), name, syncDir); }
int layerFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return unixVfs()->xFullPathname(unixVfs(), name, n, out);
}
void* layerDlOpen(sqlite3_vfs*, const char* name) { return unixVfs()->xDlOpen(unixVfs(), name); }
void layerDlError(sqlite3_vfs*, int n, char* out) { unixVfs()->xDlError(unixVfs(), n, out); }
void (*layerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return unixVfs()->xDlSym(unixVfs(), handle, symbol);
}
void layerDlClose(sqlite3_vfs*, void* handle) { unixVfs()->xDlClose(unixVfs(), handle); }
int layerRandomness(sqlite3_vfs*, int n, char* out) { return unixVfs()->xRandomness(unixVfs(), n, out); }
int layerSleep(sqlite3_vfs*, int micro) { return unixVfs()->xSleep(unixVfs(), micro); }
int layerCurrentTime(sqlite3_vfs*, double* out) { return unixVfs()->xCurrentTime(unixVfs(), out); }
int layerGetLastError(sqlite3_vfs*, int n, char* out) { return unixVfs()->xGetLastError(unixVfs(), n, out); }
int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return unixVfs()->xCurrentTimeInt64(unixVfs(), out);
}

} // namespace

sqlite3_vfs* rollbackVfs()
{
    static sqlite3_vfs vfs;
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* real = sqlite3_vfs_find("unix");
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kRollbackVfsName;
        vfs.pAppData = real;
        vfs.xOpen = layerOpen;
        vfs.xDelete = layerDelete;
        vfs.xAccess = layerAccess;
        vfs.xFullPathname = layerFullPathname;
        vfs.xDlOpen = layerDlOpen;
        vfs.xDlError = layerDlError;
        vfs.xDlSym = layerDlSym;
        vfs.xDlClose = layerDlClose;
        vfs.xRandomness = layerRandomness;
        vfs.xSleep = layerSleep;
        vfs.xCurrentTime = layerCurrentTime;
        vfs.xGetLastError = layerGetLastError;
        vfs.xCurrentTimeInt64 = layerCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return &vfs;
}

} // namespace outlook::detail
