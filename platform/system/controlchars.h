#pragma once
// The one rule for control characters in the texts the PIM store keeps,
// wherever they come from (a phone's entry, a file, a window): a text keeps
// its tabs and line breaks (LF, CR LF, or CR alone as older systems end a
// line), which the store's files carry (a tab as it is, a line break as
// "\n"), and loses every other control character (U+0000 to U+001F,
// U+007F): none of them is text, and a file or a terminal can't take them.

#include <QString>
#include <QStringView>

#include <cstdint>

namespace platform {

// The text by the rule; a text without such a character is answered as it is.
QString withoutControlCharacters(const QString& text);

// A text as one line of a listing or a message, with nothing in it that a
// terminal acts on: "\\" for a backslash, "\n", "\r" and "\t", and "\xHH"
// for any other control character and for each byte of a file name that is
// not UTF-8 (which a name read from a folder holds as U+DC80 to U+DCFF).
QString shownText(const QString& text);
// Whether text[i] stands for a byte of a file name that is not UTF-8: U+DC80
// to U+DCFF, not the second half of a character (the byte is its value less
// 0xDC00).
bool standsForByte(QStringView text, qsizetype i);
// "\xHH" for a byte or a control character's code.
QString hexEscape(uint32_t value);

} // namespace platform
