#pragma once
// The contact snapshot as read back from MobFile.txt: its lines of 18
// fields each. The text read is kept whole, in UTF-8 as the file holds it,
// with where each line lies in it, not as a text per field: a snapshot of tens of thousands of contacts
// would otherwise cost a kilobyte each for the whole run. A field is handed
// out as a text of its own; the lines of a phone file name and the UIDs are
// found through an index made when first asked for.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Allgemein {

// Appends a field's text with TAB, CR and LF written as \t, \r and \n (and a
// backslash doubled), so that a line keeps its 18 fields.
void appendSnapshotText(QString& out, const QString& value);
// The same text in UTF-8, as appendSnapshotText and QString::toUtf8
// together make it, without the text between: written at `to`, which has
// room for kMaxUtf8PerChar bytes a character of `value` (an escape takes
// two, a surrogate pair four for its two); returns the end of what it wrote.
inline constexpr qsizetype kMaxUtf8PerChar = 3;
char* writeSnapshotUtf8(char* to, QStringView value);

class ContactSnapshot {
public:
    static constexpr int kFields = 18;

    // The lines of `text` (CR LF or CR ends a line; an opening quote before
    // the first line and lines that are empty or a lone quote are passed
    // over); `escaped`: the fields hold \t, \r, \n and \\ for what they
    // stand for. Nothing when no line has a field. Stops at the first line
    // that has not 18 fields, with the lines before it; `whole` says
    // whether every line had them.
    static std::optional<ContactSnapshot> read(QString text, bool escaped, bool* whole);
    // The same for the text QString::fromUtf8 reads in `bytes` from `from`
    // on; valid UTF-8 is kept as it is, without that text between.
    static std::optional<ContactSnapshot> readUtf8(QByteArray bytes, qsizetype from, bool escaped, bool* whole);

    bool empty() const { return lines() == 0; }
    size_t lines() const { return m_lines.size(); }
    // The field's text (unescaped); raises the runtime's error 9 for a field
    // or line outside the snapshot.
    QString field(int field, size_t line) const;
    // A line as this version writes it: its fields escaped, apart by TABs,
    // ended by CR LF.
    QString lineText(size_t line) const;
    // Every line's text of one field (for tests).
    std::vector<QString> column(int field) const;
    // The first line whose phone file name (field 0) is `file`.
    std::optional<size_t> firstLineOf(const QString& file) const;
    // Whether a line names `uid` (field 1).
    bool namesUid(const QString& uid) const;

private:
    // The lines of the UTF-8 text in `bytes` from `from` on, which are kept
    // whole.
    static std::optional<ContactSnapshot> readLines(QByteArray bytes, qsizetype from, bool escaped, bool* whole);
    QByteArrayView raw(int field, size_t line) const;
    // The form `value` has in the text.
    QByteArray written(const QString& value) const;

    struct ViewHash {
        size_t operator()(QByteArrayView v) const noexcept;
    };
    using Index = std::unordered_map<QByteArrayView, uint32_t, ViewHash>;
    const Index& index(int field) const;

    QByteArray m_text;
    bool m_escaped = false;
    // Where each line starts and ends; its fields are found by their TABs
    // when asked for.
    struct Line {
        uint32_t start;
        uint32_t end;
    };
    std::vector<Line> m_lines;
    mutable std::optional<Index> m_files, m_uids;
};

} // namespace Allgemein
