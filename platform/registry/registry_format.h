#pragma once
// The text layout of the registry file, kept apart from the key tree.
//
// The layout written:
//   CORVINA-REGISTRY 2
//   K<TAB>path<TAB>class<TAB>access          one line per key, parents first
//   V<TAB>name<TAB>type<TAB>length<TAB>data  the values of the key above
//   END
// Files of layout 1 (no length field, no END line) are still read. Texts are
// UTF-8, and every field is percent-encoded so that only printable ASCII
// stays raw. A file that breaks any rule is refused as a whole, with the
// line that broke it named, so that a damaged file is never mistaken for a
// smaller registry.

#include "platform/registry/registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace registry::format {

// The limits of the system: a key name holds up to 255 characters, and a
// key lies at most 512 levels below its root.
inline constexpr qsizetype kMaxKeyNameChars = 255;
inline constexpr qsizetype kMaxDepth = 512;

struct FileValue {
    QString name;
    uint32_t type = REG_NONE;
    QByteArray data;
};
struct FileKey {
    HKEY root = 0;
    QStringList segments; // below the root
    QString className;
    Access access = Access::Full;
    std::vector<FileValue> values;
};

// Reads a whole file; false with `problem` set when any part breaks the layout.
bool parse(const QByteArray& text, std::vector<FileKey>& keys, QString& problem);

// A text that survives the file unchanged (no lone UTF-16 surrogate).
bool storable(const QString& text);
// A key name within the limits: 1 to 255 characters, storable.
bool validKeyName(const QString& name);

// The writer: begin, then each key followed by its values, then end.
QByteArray begin();
void appendKey(QByteArray& out, const QString& path, const QString& className, Access access);
void appendValue(QByteArray& out, const QString& name, uint32_t type, const QByteArray& data);
void end(QByteArray& out);

} // namespace registry::format
