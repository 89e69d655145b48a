#pragma once
// The content lines of iCalendar and vCard files: UTF-8 text, CR LF or LF
// line ends, a line beginning with a blank or tab continuing the one before
// (folding). Each logical line keeps the number of its first physical line
// for messages.
//
// One rule for control characters in both formats: a line may hold a tab,
// nothing else below U+0020 and no U+007F (a line break inside a text is
// written as the escape "\n"). A file breaking it is refused with the line;
// what a file can carry is what the store keeps of any text
// (platform/system/controlchars.h).
// The lines are read in one pass, so a line of any length costs time in
// proportion to its length.

#include <QString>
#include <QStringList>

#include <vector>

namespace outlook::detail {

struct ContentLine {
    int number = 0;   // 1-based physical line
    QString name;     // upper case, without a group prefix ("item1.TEL" gives "TEL")
    QString params;   // the text between the name and the colon, without the leading ';'
    QString value;    // after the first colon outside quotes
    QString head;     // before that colon, as read (group, name and parameters)

    // The whole logical line as read (unfolded). Made on demand: a long
    // value is held once while the file is read.
    QString text() const { return head + u':' + value; }
    // Whether `line` is this line as read, without making it.
    bool isText(QStringView line) const
    {
        return line.size() == head.size() + 1 + value.size() && line.startsWith(head) && line[head.size()] == u':'
               && line.sliced(head.size() + 1) == value;
    }
};

// The largest file an import reads: its text is held once as read and
// once as the entries' values.
inline constexpr qint64 kMaxFileBytes = qint64(256) << 20;

// False with "<file>: line <n>: <why>" when the file is not UTF-8 or holds a
// line that is not a content line, and with a reason a user can act on when
// it can't be read ("cannot open <file>: no such file", "... it is a pipe",
// "... it holds 300000000 bytes, more than the 268435456 bytes that are
// read"): only a plain file of at most kMaxFileBytes is read.
// SoftBreaks::Join takes a quoted-printable value's soft line break (a line
// ending in "=", as vCard 2.1 writes it) as part of the line, so that a card
// of that version is read as its lines and named by its version.
enum class SoftBreaks { Keep, Join };
bool readContentLines(const QString& file, std::vector<ContentLine>* out, QString* error,
                      SoftBreaks softBreaks = SoftBreaks::Keep);

// The values of a parameter ("TYPE=HOME,WORK;TYPE=pref" gives HOME, WORK,
// PREF; a bare 3.0 parameter such as "HOME" counts as a TYPE), upper case.
QStringList typeParams(const QString& params);
// The first value of the parameter `name` (any case), without quotes; empty
// when there is none.
QString paramValue(const QString& params, const QString& name);

// Splits a text value at unescaped `separator`s and undoes the escapes
// ("\n" and "\N" a line feed, "\x" the character x); a null separator
// splits nothing.
QStringList splitText(const QString& value, QChar separator);
QString unescapeText(const QString& value);
// The escaped form of a text value; line breaks (a line feed, alone or
// after a carriage return, and a carriage return alone) become "\n". `separators` also escapes ';' and ','.
QString escapeText(const QString& text, bool separators = true);
// The text with its control characters shown as '?', for messages.
QString printable(QString text);

// Folds a content line at 75 octets without splitting a UTF-8 sequence and
// ends it with CR LF.
QByteArray foldLine(const QString& line);
// Writes the lines, folded, to `file` so that a failure leaves the old file;
// false with the reason ("disk full while writing <file>"). The store the
// export reads, `store`, is never written over, whatever name leads to it.
bool writeExport(const QString& file, const QStringList& lines, const QString& store, QString* error);

} // namespace outlook::detail
