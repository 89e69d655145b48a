#pragma once
// Small text helpers of the module Globals.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace Globals {

// Removes every character of `characters` from the text. A text longer than
// 32767 characters overflows the 16-bit position (error 6, reported) and
// stays as it was.
void Cleanit(QString& text, const QString& characters);

// Returns the part of the source before the first separator and leaves what
// follows the separator in the source. Without a separator (or with an empty
// one) the result is empty and the source unchanged; a separator beyond
// position 32767 overflows (error 6, reported) and changes nothing.
QString HolTeilstring(QString& source, const QString& separator);
// The same on a view of the text: nothing is copied.
QStringView HolTeilstring(QStringView& source, QStringView separator);

// The bytes of a 16-bit text as the program holds them (two per
// character, low byte first, from index 0) become the low bytes only, one
// per character. No bytes give one byte 0. More than 32768 bytes overflow
// the 16-bit index (error 6, reported) and leave the array as it was.
void EntferneGeradeBytes(std::vector<uint8_t>& bytes);

} // namespace Globals
