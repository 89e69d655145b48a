#include "platform/imagekit/decoder.h"

#include "platform/imagekit/pixelbuffer_p.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

namespace imagekit {
namespace {

void decodeWith(QImageReader& reader, const QString& what, CBmp& bmp, int bitsPerPixel)
{
    // Qt's own ceiling on one picture's memory, raised to the kit's limit so
    // that every picture the kit accepts can be read.
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
        return true;
    }();
    (void)limitSet;
    const auto fail = [&](const QString& reason) {
        return CTextException(QStringLiteral("%1: %2").arg(what, reason));
    };
    reader.setAutoTransform(true);
    QImage image;
    // A reader may give a negative height (a BMP stored top down) or -1 for
    // a size it cannot tell before reading.
    const QSize header = reader.size();
    const QSize size(qAbs(header.width()), qAbs(header.height()));
    if (header.isValid() || header.width() < -1 || header.height() < -1) {
        try {
            checkSize(size.width(), size.height());
        } catch (const CTextException& e) {
            throw fail(e.GetText());
        }
        // A picture of 32 bits per pixel is read into memory of the kit's
        // own, which a large photo needs (pixelbuffer_p.h).
        const QImage::Format format = reader.imageFormat();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
            image = detail::newImage(size.width(), size.height(), format);
    }
    if (!reader.read(&image))
        throw fail(reader.errorString());
    CBmp decoded;
    try {
        decoded.assignImage(image);
    } catch (const CTextException& e) {
        throw fail(e.GetText());
    }
    bmp.CreateCopy(decoded, bitsPerPixel);
}

} // namespace

void decodeFile(const QString& path, CBmp& bmp, int bitsPerPixel)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    decodeWith(reader, QDir::toNativeSeparators(path), bmp, bitsPerPixel);
}

void decodeBytes(const QByteArray& bytes, CBmp& bmp, int bitsPerPixel, const QByteArray& format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    decodeWith(reader, QStringLiteral("The picture"), bmp, bitsPerPixel);
}

} // namespace imagekit
