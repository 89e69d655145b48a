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
// - A JPEG beyond the kit's limits is read reduced by its reader, which
//   decodes in eighths of the size for little cost: at the largest eighth
//   within the limits (readingSize), so the memory taken stays within them.
//   Other formats beyond the limits are refused: their readers would first
//   take the whole picture.
// - A file is read only when it is a regular file, opened without waiting:
//   a pipe (which would wait for a writer), a device or a folder is refused
//   at once.
// - Any failure raises CTextException whose text names the file and gives
//   the reader's reason; the bitmap is then left as it was.

#include "platform/imagekit/bitmap.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace imagekit {

// What a decode gave: the picture's full size as it stands (turned as its
// orientation mark says) and the size it was read at.
struct Decoded {
    QSize full;
    QSize read;
    bool reduced() const { return read != full; }
};

// Decodes the file into `bmp` at 1, 8 or 32 bits per pixel (CBmp::CreateCopy).
Decoded decodeFile(const QString& path, CBmp& bmp, int bitsPerPixel = 32);
// The same for bytes in memory; `format` (such as "bmp") names the only
// format to try, empty to find it from the content.
Decoded decodeBytes(const QByteArray& bytes, CBmp& bmp, int bitsPerPixel = 32, const QByteArray& format = {});

// The size a JPEG of `stored` pixels is read at: its own within the kit's
// limits; beyond them the largest eighth of it (7/8 down to 1/8) within
// them, each side rounded up as the reader rounds it (where Qt's reader
// would not pick that eighth for the rounded-up size, the picture comes a
// pixel smaller on such a side). Empty when even 1/8 lies beyond the limits.
std::optional<QSize> readingSize(QSize stored);

} // namespace imagekit
