#pragma once
// Where the kit's pictures get their memory.

#include <QImage>

namespace imagekit::detail {

// A picture of the size (checked) and format whose pixels are not set yet.
// Large ones lie on huge pages where the system offers them: touching a
// photo's tens of megabytes page by page in 4 KB pages costs more than
// decoding it. Raises CTextException when the memory cannot be had.
QImage newImage(int width, int height, QImage::Format format);

} // namespace imagekit::detail
