#pragma once
// The file layer of the store's connections (see rollbackvfs.cpp): SQLite's
// Unix layer without write-ahead logs found beside the store and without
// files mapped into memory.

struct sqlite3_vfs;

namespace outlook::detail {

inline constexpr const char* kRollbackVfsName = "corvina-rollback";

// The layer, registered with SQLite (not as the default) on the first call.
sqlite3_vfs* rollbackVfs();

} // namespace outlook::detail
