#pragma once
// UTF-8 and quoted-printable coding of the phone's vCard and vCalendar
// values (module unicode).
//
// Byte arrays: the callers count elements from 1; element 1 is index 0 of
// the vector. An empty vector is "no array" (the result after a
// trapped failure).

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace unicode {

using ByteArray = std::vector<uint8_t>;

// Decodes a property value read from the phone when its parameters (the
// property line before ":") hold "ENCODING=QUOTED-PRINTABLE" and "UTF-8",
// in any letter case; then sets `decoded`, which is never cleared here.
// On any failure the value and the flag stay as they were.
void encodeString(QString& value, QStringView parameters, bool& decoded);

// Reads a property value that came as 8-bit bytes in the default coding
// (Windows-1252, as the phone's texts are read) while its parameters say
// UTF-8: when those bytes are valid UTF-8, the value becomes the text they
// stand for and `decoded` is set; otherwise the value stays in the default
// coding. Traps nothing.
void decodeUtf8Bytes(QString& value, bool& decoded);

// The quoted-printable form of the text's UTF-8 bytes, on one line.
QString StringToUniToUTFToQuoted(const QString& text);
// The same form appended to `out`, without a heap allocation per character.
// A valid surrogate pair is one 4-byte sequence; a lone surrogate is coded
// by itself. Traps nothing.
void appendQuoted(QString& out, QStringView text);
// Whether the quoted-printable form differs from the text: it holds a
// control character (DEL included), "=" or a character above 127.
bool needsQuoting(QStringView text);
// Whether a phone takes the text as it stands, as Windows-1252 bytes: every
// character has a byte there and none is a control character but CR, LF
// and TAB. A text that does not fit is sent coded.
bool fitsPlainPhoneText(QStringView text);

// The code point of the UTF-8 sequence in bytes 1..length (1 to 6); another
// length reports error -1991 and gives 0.
int32_t utf8_2_unicode(int16_t length, const ByteArray& bytes);

// The UTF-8 sequence (1 to 6 bytes) of a code point from 0 to 0x7FFFFFFF.
ByteArray unicode_2_utf8(int32_t codePoint);

// The bytes a quoted-printable text stands for; a text that gives no bytes
// (the empty text) gives one byte 0.
ByteArray EncodingOuotedPrintable(const QString& text);

// The quoted-printable text of the bytes.
QString DecodingOuotedPrintable(const ByteArray& bytes);

// The number of leading 1 bits of the byte (0 to 8).
int16_t CheckUTF8ByteCount(uint8_t byte);

} // namespace unicode
