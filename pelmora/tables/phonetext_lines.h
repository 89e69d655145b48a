#pragma once
// The physical lines of a phone text (vCard, vCalendar) and the values they
// carry, as both readers walk them: on views of the text, without copying
// what is still unread.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstring>
#include <initializer_list>

namespace phoneText {

inline constexpr QStringView kLineEnd = u"\r\n";

// How the lines of a text end: as its first line does (its BEGIN line,
// which holds no value), with CR LF as the phone and this program's writers
// end them, with CR CR LF as some phones export them, or with LF or CR as
// texts from other systems do. CR LF for a text without any.
QStringView lineEndOf(QStringView text);

// The format whose property names a line of a text may begin with.
enum class Format { None, Card, Calendar };

// Whether `text` begins a property line of the format: one of its property
// names (or an extension name, "X-..."), as writers write them, upper case,
// then ";" or ":".
bool beginsPropertyLine(QStringView text, Format format);

// Where the lines of a text end. The text's own line end (lineEndOf) ends a
// line wherever it stands. Another break (CR LF, LF or CR alone) ends one
// where the text after it begins a property line of the format, as in a
// text an editor or another program gave lines of mixed ends; elsewhere it
// belongs to the value, as the lone LF or CR this program's writers leave
// in a value. With no format only the text's own line end counts.
class LineEnds {
public:
    LineEnds(QStringView own = kLineEnd, Format format = Format::None)
        : m_own(own), m_format(format), m_ownIsCrLf(own == kLineEnd)
    {
    }

    // Where the first line end at or after `from` begins, its length in
    // `length`; -1 when there is none.
    qsizetype find(QStringView text, qsizetype from, qsizetype& length) const;

private:
    QStringView m_own;
    Format m_format;
    bool m_ownIsCrLf; // told once: every line asks
};

// Whether a text is a word of the format (its length known when compiled).
template <qsizetype N> bool is(QStringView text, const char16_t (&word)[N])
{
    // Compared here, its length known: the readers ask it of every line,
    // and a word is short enough to be compared in a few wide loads.
    return text.size() == N - 1 && std::memcmp(text.utf16(), word, (N - 1) * sizeof(char16_t)) == 0;
}

// Whether a text is one of the format's words.
inline bool isOneOf(QStringView text, std::initializer_list<QStringView> words)
{
    for (const QStringView word : words)
        if (text == word)
            return true;
    return false;
}

// Refuses a text that gave no line of the format (`what`, "vCard" or
// "vCalendar entry"; `lines`, examples of its lines): an empty file,
// another format or another coding is no entry, never an empty one.
[[noreturn]] void refuseText(const QString& text, const char* what, const char* lines);

// Where the first CR LF at or after `from` begins; -1 when there is none.
qsizetype lineEnd(QStringView text, qsizetype from = 0);

// Where the first separator at or after `from` begins (QStringView::indexOf,
// quicker for one character and for CR LF); -1 when there is none.
qsizetype find(QStringView text, QStringView separator, qsizetype from);

// True when a property's parameters ask for quoted-printable coding, in
// any letter case (the test the decoder makes).
bool isQuotedPrintable(QStringView parameters);

// The first line of `rest` (to its line end, or all of it); `rest` moves
// past the line and its line end.
QStringView takeLine(QStringView& rest, const LineEnds& ends = {});

// A quoted-printable value whose line ends in "=" (a soft line break) goes on
// in the next physical line: that line is joined on without the "=", as long
// as lines end so and `rest` has more. A line that begins or ends a
// component ("BEGIN:...", "END:...") is never taken: the value keeps its "="
// and the component its end. Values in no coding are left alone. `taken`,
// when given, gets each line joined on.
void joinSoftLineBreaks(QStringView parameters, QString& value, QStringView& rest, const LineEnds& ends = {},
                        QStringList* taken = nullptr);

// A value folded onto the lines after it, each beginning with a blank or a
// tab, is joined with them, and with what soft line breaks of a coded value
// carry on (joinSoftLineBreaks). A fold keeps its blank or tab, as vCard 2.1
// and vCalendar 1.0 fold at white space; with `dropBlank` (vCard 3.0 and
// later, which fold anywhere) the fold's first blank or tab goes with its
// line end.
void joinContinuations(QStringView parameters, QString& value, QStringView& rest, const LineEnds& ends,
                       bool dropBlank, QStringList* taken = nullptr);

// Whether the lines `rest` begin with one folded onto the line before them.
inline bool foldedOn(QStringView rest)
{
    return !rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t');
}

// Whether joinContinuations may join anything to `value`: only a value
// ending in "=" (a soft line break of a coded value) or one folded onto the
// next line has lines to join; a reader spares the call for the others.
inline bool mayContinue(QStringView value, QStringView rest)
{
    return value.endsWith(u'=') || foldedOn(rest);
}

// Whether a parameter text names the coding or character set `word`
// ("ENCODING=QUOTED-PRINTABLE", "UTF-8"), in any letter case.
bool hasParameter(QStringView parameters, QStringView word);

// Decodes a value by its parameters (unicode::encodeString); a value in
// 8-bit bytes whose parameters say UTF-8 is read as UTF-8 where its bytes
// are (unicode::decodeUtf8Bytes). A value, coded or not, keeps no control
// character but tabs and line breaks (the PIM store's rule,
// platform::withoutControlCharacters): a broken escape or a byte 0 stands
// for no character.
void decodeValue(QString& value, QStringView parameters, bool& decoded);

// Whether decodeValue would leave a value as it is and decode nothing: no
// coding, no UTF-8, no control character to drop. Such a value is read in
// place.
bool decodesAsItself(QStringView value, QStringView parameters);

} // namespace phoneText
