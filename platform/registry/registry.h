#pragma once
// The registry: predefined roots, keys with sub-keys and named values, reached
// through open/query/create/set/enumerate/flush/close calls that answer with
// Windows-like result codes instead of raising.
//
// Decisions of this layer:
// - Key paths and value names compare without regard to case and keep the
//   case they were created with. Empty path segments are skipped.
// - A value is its raw type and bytes; the layer never converts them.
// - Values and sub-keys enumerate in creation order.
// - Each key carries an access flag for tests of the "no rights" paths:
//   ReadOnly refuses every open or create that asks for a writing right,
//   Unreadable refuses every open. Creating a new key below a read-only or
//   unreadable key is refused too. The roots always allow everything.
// - Everything lives in one text file, $CORVINA_HOME/registry.txt, written
//   atomically after each change under a lock file, and read again whenever
//   another process has replaced it. Handles stay valid across such a reload;
//   a key that vanished answers ERROR_KEY_DELETED.
// - A file that cannot be read whole (damaged, cut short, names that are not
//   UTF-8) is never replaced: every call answers ERROR_REGISTRY_CORRUPT until
//   it is mended or removed, and lastProblem() says why.
// - A writer waits for the lock file at most a bounded time (then
//   ERROR_LOCK_VIOLATION); a lock left by a process that is gone, or holding
//   no lock's content, is taken over at once.
// - The system's limits hold: a key name has 1 to 255 characters, a key lies
//   at most 512 levels below its root (ERROR_INVALID_PARAMETER beyond).
// - A fault plan (failNext) makes a chosen call answer a chosen code.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace registry {

using HKEY = uint32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Result codes.
inline constexpr int32_t ERROR_SUCCESS = 0;
inline constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr int32_t ERROR_WRITE_FAULT = 29;
inline constexpr int32_t ERROR_LOCK_VIOLATION = 33;
inline constexpr int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr int32_t ERROR_MORE_DATA = 234;
inline constexpr int32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr int32_t ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr int32_t ERROR_KEY_DELETED = 1018;

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

// Access rights.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

int32_t RegOpenKeyEx(HKEY key, const QString& subKey, uint32_t options, uint32_t samDesired, HKEY* result);
// Opens the key, creating it (and missing keys above it) when absent.
// `disposition` tells REG_CREATED_NEW_KEY from REG_OPENED_EXISTING_KEY.
int32_t RegCreateKeyEx(HKEY key, const QString& subKey, const QString& className, uint32_t options,
                       uint32_t samDesired, HKEY* result, uint32_t* disposition);
// With `data` null only the type and size are reported. With a buffer smaller
// than the value, `size` receives the size needed and ERROR_MORE_DATA.
int32_t RegQueryValueEx(HKEY key, const QString& name, uint32_t* type, uint8_t* data, uint32_t* size);
int32_t RegSetValueEx(HKEY key, const QString& name, uint32_t type, const uint8_t* data, uint32_t size);
// `nameChars` holds the name buffer's size in characters, terminator
// included, and receives the name's length; `dataSize` as for the query.
int32_t RegEnumValue(HKEY key, uint32_t index, QString* name, uint32_t* nameChars, uint32_t* type,
                     uint8_t* data, uint32_t* dataSize);
int32_t RegEnumKey(HKEY key, uint32_t index, QString* name);
int32_t RegFlushKey(HKEY key);
int32_t RegCloseKey(HKEY key);

// Helpers for tools and tests.

enum class Access { Full, ReadOnly, Unreadable };

// The root of a name such as "HKLM" or "HKEY_CURRENT_USER"; 0 when unknown.
HKEY rootFromName(const QString& name);
QString rootName(HKEY root);
// Sets the access flag of an existing key; false when the key is missing.
bool setKeyAccess(HKEY root, const QString& path, Access access);

struct ValueInfo {
    QString name;
    uint32_t type = REG_NONE;
    QByteArray data;
};
struct KeyInfo {
    QString path; // root name, a backslash and the path as created
    QString className;
    Access access = Access::Full;
    QList<ValueInfo> values;
};
// Every key below the roots, depth first in creation order; empty with
// lastProblem() set when the file cannot be read whole.
QList<KeyInfo> dump();
// Why the last call failed for the state file (cannot be read whole, lock
// not taken, not written); empty when it did not.
QString lastProblem();
// How long a writer waits for the lock file (10 s unless set).
void setLockWait(std::chrono::milliseconds wait);

// Fault plan: the `skip`+1-th following call of `operation` answers `code`.
// Save fails the writing of the file after a change has been made, as a full
// disk would: the call answers `code` and the change is undone.
enum class Operation { Open, Create, Query, Set, Flush, Save };
void failNext(Operation operation, int32_t code, int skip = 0);
void clearFaults();

// The state file of the current $CORVINA_HOME.
QString storePath();

} // namespace registry
