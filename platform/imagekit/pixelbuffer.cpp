/*
 * Allocates the pixel memory behind the kit's pictures after checking their size: on Linux, blocks
 * from 4 MB up are taken on 2 MB boundaries and handed to a QImage that frees them itself, and all
 * else falls to Qt's own allocation.
 */
#include "platform/imagekit/pixelbuffer_p.h"

#include "platform/imagekit/bitmap.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace imagekit::detail {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below this a picture takes Qt's own memory.
constexpr size_t kHugeFrom = size_t(4) << 20;

} // namespace

QImage newImage(int width, int height, QImage::Format format)
{
    checkSize(width, height);
    // Rows padded to 4 bytes, as Qt and a Windows bitmap lay them out.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
    const qsizetype bytesPerLine = (qsizetype(width) * depth + 31) / 32 * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
#ifdef __linux__
    if (bytes >= kHugeFrom) {
        // The size must be a multiple of the alignment, so 5 MB takes 6.
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (void* pixels = std::aligned_alloc(kHugePage, rounded)) {
            // Only a hint: if refused, the block still works.
            madvise(pixels, rounded, MADV_HUGEPAGE);
            return QImage(static_cast<uchar*>(pixels), width, height, bytesPerLine, format,
                          [](void* p) { std::free(p); }, pixels);
        }
    }
#endif
    QImage image(width, height, format);
    if (image.isNull())
        throw CTextException(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels.")
                                 .arg(width)
                                 .arg(height));
    return image;
}

} // namespace imagekit::detail
