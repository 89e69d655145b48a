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

#include <functional>
#include <optional>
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
    // Below the root; or, when `belowPrevious`, below the key read before
    // it: a file written parents first repeats each parent's path, and only
    // the part that follows it is read again.
    QStringList segments;
    bool belowPrevious = false;
    QString className;
    Access access = Access::Full;
    std::vector<FileValue> values;
};

// Reads a file piece by piece, so that a large one is never held whole.
// `take` receives each key with its values once they are complete. A file
// that breaks the layout is refused from the line that breaks it on: the
// keys taken before then are to be dropped.
class Parser {
public:
    explicit Parser(std::function<void(FileKey&)> take) : m_take(std::move(take)) {}
    // The next piece of the file.
    void add(QByteArrayView piece);
    // At the end of the file; false with problem() set when any part of it
    // breaks the layout.
    bool finish();
    const QString& problem() const { return m_problem; }

private:
    void line(QByteArrayView text);
    bool keyLine(const std::vector<QByteArrayView>& fields, QString& why);
    void flushKey();

    std::function<void(FileKey&)> m_take;
    QByteArray m_partial; // the start of a line that the next piece ends
    qsizetype m_lineNo = 0;
    bool m_any = false;
    char m_lastByte = 0;
    int m_version = 0;
    bool m_ended = false;
    std::optional<FileKey> m_key; // read, its values still coming
    QByteArray m_previousPath;    // the encoded path of the key read last
    qsizetype m_previousDepth = 0;
    HKEY m_previousRoot = 0;
    QString m_problem;
};

// A text that survives the file unchanged (no lone UTF-16 surrogate).
bool storable(const QString& text);
// A key name within the limits: 1 to 255 characters, storable.
bool validKeyName(const QString& name);

// A text as the file holds it. A backslash stays as it is, so a key's
// path is its encoded names joined by backslashes.
QByteArray encodeText(const QString& text);

// The writer: begin, then each key followed by its values, then end.
QByteArray begin();
// `encodedPath`: the key's full path, root name first, as encodeText gives it.
void appendKey(QByteArray& out, QByteArrayView encodedPath, const QString& className, Access access);
void appendValue(QByteArray& out, const QString& name, uint32_t type, const QByteArray& data);
void end(QByteArray& out);

} // namespace registry::format
