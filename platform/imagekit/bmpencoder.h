#pragma once
// Writing a bitmap as a Windows BMP file, in the layout the phone takes:
// a 14-byte file header, a 40-byte BITMAPINFOHEADER without compression, at
// 1 and 8 bits the palette (blue, green, red, 0 per entry; 2 or 256
// entries), then the rows from the bottom one up, each padded with zero
// bytes to a multiple of 4 bytes (the bits after a 1-bit row's last pixel
// are 0 too). At 32 bits each pixel is blue, green, red, 0. The picture is
// written at its own depth; the resolution fields are 0.

#include "platform/imagekit/bitmap.h"

#include <QByteArray>
#include <QString>

namespace imagekit {

// The file's bytes; raises CTextException for an empty bitmap.
QByteArray encodeBmp(const CBmp& bmp);
// Writes the file whole or not at all (a failure keeps an old file as it
// was); raises CTextException naming the file and the reason.
void encodeBmpFile(const CBmp& bmp, const QString& path);

} // namespace imagekit
