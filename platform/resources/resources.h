#pragma once
// Language libraries: string-table files opened by path and read by id.
//
// A library is a UTF-8 text file of lines "id<TAB>text"; in the text "\r",
// "\n", "\t" and "\\" stand for CR, LF, TAB and a backslash. Ids are decimal
// digits from 0 to 65535 and appear once; empty lines may only end the file.
// A file that breaks these rules, or is not UTF-8, does not load
// (last error 193), a missing file neither (last error 126). The file keeps
// the library's Windows name (for example "c:\Lng\PLMRES0809.dll"); paths
// pass through platform::mapPath.
//
// LoadStringW/LoadStringA copy into a buffer of the given size as the system
// does: at most size - 1 characters (UTF-16 units, or Windows-1252 bytes),
// cut at the text's first NUL; the answer is the count copied, and 0 for a
// missing id and for an empty text (last error 1814).

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>

namespace resources {

using HMODULE = uint32_t;

inline constexpr uint32_t ERROR_MOD_NOT_FOUND = 126;
inline constexpr uint32_t ERROR_BAD_EXE_FORMAT = 193;
inline constexpr uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

inline constexpr uint32_t LOAD_LIBRARY_AS_DATAFILE = 2;

// Handle or 0 (see GetLastError). The flags of the -Ex form change nothing
// here: a library is data in every case.
HMODULE LoadLibrary(const QString& path);
HMODULE LoadLibraryEx(const QString& path, uint32_t flags);
int LoadStringW(HMODULE module, uint32_t id, QString* buffer, int bufferSize);
int LoadStringA(HMODULE module, uint32_t id, QByteArray* buffer, int bufferSize);
bool FreeLibrary(HMODULE module);
// The error code of the last failed call of this thread.
uint32_t GetLastError();

// The string-table format itself, for the build's own tables.
bool parseStringTable(const QByteArray& utf8, QHash<uint32_t, QString>& out);
QByteArray writeStringTable(const QHash<uint32_t, QString>& table);

} // namespace resources
