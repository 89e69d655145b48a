#pragma once
// The resources that programs and libraries carry: string tables per
// language, icons, bitmaps, a version and the language markers.
//
// A module (a program or a shared library) brings its resources as Qt
// resources under ":/modules/<file name in lower case>/" (qt_add_resources in
// its CMakeLists), so they come and go with the library:
//   strings/<LANG>.txt   the string table of one language (four hex digits,
//                        "0409"), in the language libraries' format
//   icons/<id>.png|.ico  an icon group (an .ico may hold several sizes)
//   bitmaps/<id>.png|.bmp
//   version.txt          "a.b.c.d", the file version
// Resources are found by type, numeric id and language as the system finds
// them:
// - RT_STRING: string id n lies in block (n >> 4) + 1 as entry n & 15; a
//   block is 16 entries, each a 16-bit length and that many UTF-16 units (a
//   missing string has length 0). A block exists in a language when the
//   language's table holds any of its 16 ids.
// - Type 255, id 1: the language marker of each language that has a table,
//   its identifier and a zero word (four bytes).
// - RT_GROUP_ICON, RT_BITMAP and RT_VERSION are the same in every language.
// Language 0 (neutral) searches the thread's language, then its primary
// language's default form, then English (0409), then any language.
// Everything here is read-only; pointers given out stay valid for the
// process's life.

#include "platform/resources/resources.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace resources {

inline constexpr uint32_t RT_BITMAP = 2;
inline constexpr uint32_t RT_STRING = 6;
inline constexpr uint32_t RT_GROUP_ICON = 14;
inline constexpr uint32_t RT_VERSION = 16;
inline constexpr uint32_t RT_LANGUAGE_MARKER = 255;

// The module of that file name (without regard to case, any folder before
// it ignored), or 0 when no such module is loaded. An empty name is the
// program's own module.
HMODULE GetModuleHandle(const QString& fileName = {});
// The file name the program's module answers to (the program's own file
// name unless set; the host program sets "CVN50.exe").
void setProgramModuleName(const QString& fileName);
QString programModuleName();
// The file name of a module handle; empty for an unknown one.
QString moduleFileName(HMODULE module);

// The language searched for language 0 (the user's language unless set; 0
// restores that).
void setThreadLanguage(uint16_t langId);
uint16_t threadLanguage();

struct ResourceData {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};
// FindResourceEx, LoadResource and LockResource in one: the resource's bytes,
// or none when the module has no resource of that type, id and language.
std::optional<ResourceData> FindResourceEx(HMODULE module, uint32_t type, uint32_t id, uint16_t langId);

// Entry `entry` (0 to 15) of an RT_STRING block: empty when the block ends
// before it or its length runs past the block's end.
QString stringFromBlock(const ResourceData& block, int entry);
// The string of that id in a module's table in that language (0: the
// search of language 0); empty when its block does not exist there.
QString LoadModuleString(HMODULE module, int id, uint16_t langId);

// The modules in the order a resource is searched for by id alone: the
// program's module first, then the others by name.
QStringList resourceChain();
// The first module of the chain that has a resource of that type and id (in
// any language); 0 when none has.
HMODULE FindResourceHandle(uint32_t type, uint32_t id);

// The fixed file version of a file (GetFileVersionInfo): the four parts, most
// significant first, when the file exists and a module of its name carries a
// version; none otherwise.
std::optional<std::array<uint16_t, 4>> GetFileVersion(const QString& path);

} // namespace resources
