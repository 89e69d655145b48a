#pragma once
// Decoding picture files of any format that Qt's image readers know (BMP,
// PNG, JPEG and GIF built in; TIFF through the image-format plug-ins) into a
// bitmap.
//
// - The format is found from the file's content (a file's name ending is
//   only tried first); GIF and TIFF give their first picture.
// - A photo's orientation mark is applied, so the picture stands as shot.
// - Transparent parts are laid over white (CBmp::assignImage).
// - A size read from a file's header is checked before anything is
//   allocated (checkSize): a hostile header cannot make the kit allocate
//   gigabytes.
// - Any failure raises CTextException whose text names the file and gives
//   the reader's reason; the bitmap is then left as it was.

#include "platform/imagekit/bitmap.h"

#include <QByteArray>
#include <QString>

namespace imagekit {

// Decodes the file into `bmp` at 1, 8 or 32 bits per pixel (CBmp::CreateCopy).
void decodeFile(const QString& path, CBmp& bmp, int bitsPerPixel = 32);
// The same for bytes in memory; `format` (such as "bmp") names the only
// format to try, empty to find it from the content.
void decodeBytes(const QByteArray& bytes, CBmp& bmp, int bitsPerPixel = 32, const QByteArray& format = {});

} // namespace imagekit
