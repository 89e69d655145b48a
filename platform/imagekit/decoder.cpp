#include "platform/imagekit/decoder.h"

#include "platform/imagekit/pixelbuffer_p.h"
#include "platform/system/regular_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtMath>
#include <QtEndian>

#include <functional>

namespace imagekit {
namespace {

bool withinLimits(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

// A size to read a JPEG at, and the eighth of the picture it is (8: whole).
struct Reading {
    QSize size;
    int eighths = 8;
};

std::optional<Reading> readingFor(QSize stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    const qint64 w = stored.width();
    const qint64 h = stored.height();
    if (withinLimits(w, h))
        return Reading{stored, 8};
    for (int m = 7; m >= 1; --m) {
        const qint64 mw = (w * m + 7) / 8;
        const qint64 mh = (h * m + 7) / 8;
        if (withinLimits(mw, mh))
            return Reading{QSize(int(mw), int(mh)), m};
    }
    return std::nullopt;
}

// Qt's JPEG reader decodes at the smallest eighth that is not below the
// smaller reduction asked for, and scales what it decoded to the size asked
// for when they differ. The size to ask for so that it decodes straight at
// `reading`: that size itself where the reader's choice comes out as its
// eighth; otherwise each side rounded down (the reader then decodes at that
// eighth and scales the last pixel away).
QSize jpegRequest(QSize stored, const Reading& reading)
{
    const auto eighthFor = [&](QSize wanted) {
        const double f =
            qMin(double(stored.width()) / wanted.width(), double(stored.height()) / wanted.height());
        return qBound(1, qCeil(8 / f), 8);
    };
    if (eighthFor(reading.size) == reading.eighths)
        return reading.size;
    return QSize(int(qint64(stored.width()) * reading.eighths / 8),
                 int(qint64(stored.height()) * reading.eighths / 8));
}


// Whether the JPEG reader must hold the coefficients of the whole picture
// before it gives its first row: a progressive or lossless file, or one whose
// first scan leaves components to later scans. Reading such a file reduced
// saves nothing: a few bytes could ask for gigabytes. A header that cannot be
// followed to its first scan counts as such a file. The device is left where
// it was.
bool jpegHoldsWholePicture(QIODevice* device)
{
    if (!device || device->isSequential())
        return true;
    const qint64 at = device->pos();
    const auto holdsWhole = [&]() -> bool {
        if (!device->seek(0) || device->read(2) != QByteArray("\xFF\xD8", 2))
            return true;
        bool wholeFrame = false;
        int components = 0;
        for (;;) {
            char byte = 0;
            // A marker is 0xFF (any number of them) and its code.
            if (!device->getChar(&byte) || uchar(byte) != 0xFF)
                return true;
            while (uchar(byte) == 0xFF)
                if (!device->getChar(&byte))
                    return true;
            const uchar code = uchar(byte);
            if (code == 0x01 || (code >= 0xD0 && code <= 0xD8))
                continue; // markers without a length
            const QByteArray length = device->read(2);
            if (length.size() != 2)
                return true;
            const int payload = qFromBigEndian<quint16>(length.constData()) - 2;
            if (payload < 0)
                return true;
            const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
            if (frame || code == 0xDA) {
                const QByteArray head = device->peek(qMin(payload, 6));
                if (frame) {
                    if (head.size() < 6)
                        return true;
                    // Only a baseline or extended sequential frame (SOF0, SOF1,
                    // SOF9) is decoded row by row.
                    wholeFrame = code != 0xC0 && code != 0xC1 && code != 0xC9;
                    components = uchar(head[5]);
                } else {
                    if (head.isEmpty() || components == 0)
                        return true;
                    return wholeFrame || uchar(head[0]) < components;
                }
            }
            if (!device->seek(device->pos() + payload))
                return true;
        }
    };
    const bool whole = holdsWhole();
    device->seek(at);
    return whole;
}

// The bytes an uncompressed BMP needs for the size its header gives: the
// pixels' offset plus the padded rows. Zero when that cannot be told from
// the header (run-length or embedded compression, an unknown header).
qint64 bmpBytesNeeded(const QByteArray& h)
{
    if (h.size() < 26 || !h.startsWith("BM"))
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    const qint64 offset = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bits = qFromLittleEndian<quint16>(p + 24);
    } else if (infoSize >= 40 && h.size() >= 34) {
        width = qFromLittleEndian<qint32>(p + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
        bits = qFromLittleEndian<quint16>(p + 28);
        const quint32 compression = qFromLittleEndian<quint32>(p + 30);
        // Only plain rows (with or without bit masks) have a fixed size.
        if (compression != 0 && compression != 3 && compression != 6)
            return 0;
    } else {
        return 0;
    }
    if (width <= 0 || height <= 0 || bits <= 0 || bits > 32)
        return 0;
    return offset + (width * bits + 31) / 32 * 4 * height;
}

// A BMP shorter than its header says is cut off: refused, as the other
// readers refuse a cut-off file, instead of its missing rows being filled.
void checkBmpLength(QIODevice* device, const std::function<CTextException(const QString&)>& fail)
{
    if (!device || device->isSequential())
        return;
    const qint64 at = device->pos();
    if (!device->seek(0))
        return;
    const qint64 needed = bmpBytesNeeded(device->peek(34));
    device->seek(at);
    if (needed > device->size())
        throw fail(QStringLiteral("the file is cut off: its header gives a picture of %1 bytes, the file has %2")
                       .arg(needed)
                       .arg(device->size()));
}

Decoded decodeWith(QImageReader& reader, const QString& what, CBmp& bmp, int bitsPerPixel)
{
    // Qt's own ceiling on one picture's memory, raised to the kit's limit so
    // that every picture the kit accepts can be read.
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
        return true;
    }();
    (void)limitSet;
    QString reduction; // tells a failure of a reduced read what was asked
    const auto fail = [&](const QString& reason) {
        return CTextException(QStringLiteral("%1: %2%3").arg(what, reduction, reason));
    };
    reader.setAutoTransform(true);
    QImage image;
    // A reader may give a negative height (a BMP stored top down) or -1 for
    // a size it cannot tell before reading.
    const QSize header = reader.size();
    const QSize size(qAbs(header.width()), qAbs(header.height()));
    bool reduced = false;
    if (header.isValid() || header.width() < -1 || header.height() < -1) {
        QSize reading = size;
        if (!withinLimits(size.width(), size.height())) {
            // Only the JPEG reader reduces while it decodes, which keeps the
            // memory within the limits, and only for a file it decodes row by
            // row; the others (PNG among them) would first take the whole
            // picture.
            const bool rowByRow = reader.format() == "jpeg" && !jpegHoldsWholePicture(reader.device());
            const std::optional<Reading> fitting = rowByRow ? readingFor(size) : std::nullopt;
            if (!fitting) {
                // checkSize refuses any size beyond the limits with its reason.
                try {
                    checkSize(size.width(), size.height());
                } catch (const CTextException& e) {
                    if (reader.format() == "jpeg" && readingFor(size))
                        throw fail(e.GetText() +
                                   QStringLiteral(" This JPEG is stored progressively (or in separate scans), "
                                                  "which is read whole before it can be reduced."));
                    throw fail(e.GetText());
                }
                throw fail(QStringLiteral("the picture is too large"));
            }
            reading = fitting->size;
            reader.setScaledSize(jpegRequest(size, *fitting));
            reduced = true;
            reduction = QStringLiteral("A picture of %1 x %2 pixels, read at %3 x %4: ")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(reader.scaledSize().width())
                            .arg(reader.scaledSize().height());
        }
        if (reader.format() == "bmp")
            checkBmpLength(reader.device(), fail);
        // A picture of 32 bits per pixel is read into memory of the kit's
        // own, which a large photo needs (pixelbuffer_p.h).
        const QImage::Format format = reader.imageFormat();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
            image = detail::newImage(reading.width(), reading.height(), format);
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
    const QSize read(bmp.GetWidth(), bmp.GetHeight());
    if (!reduced)
        return {read, read};
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    return {turned ? size.transposed() : size, read};
}

} // namespace

std::optional<QSize> readingSize(QSize stored)
{
    const std::optional<Reading> reading = readingFor(stored);
    return reading ? std::optional<QSize>(reading->size) : std::nullopt;
}

Decoded decodeFile(const QString& path, CBmp& bmp, int bitsPerPixel)
{
    const QString what = QDir::toNativeSeparators(path);
    // Only a regular file, opened without waiting: a pipe would keep the
    // window waiting for a writer, a device's bytes may never end.
    QFile file;
    QString reason;
    switch (platform::openRegularFile(path, file, &reason)) {
    case platform::ReadStatus::Ok:
        break;
    case platform::ReadStatus::NotRegular:
        throw CTextException(
            QStringLiteral("%1: the file cannot be read: it is no plain file but a folder, a pipe or a device")
                .arg(what));
    default:
        if (!QFileInfo::exists(path))
            throw CTextException(QStringLiteral("%1: File not found").arg(what));
        throw CTextException(QStringLiteral("%1: the file cannot be read: %2").arg(what, reason));
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return decodeWith(reader, what, bmp, bitsPerPixel);
}

Decoded decodeBytes(const QByteArray& bytes, CBmp& bmp, int bitsPerPixel, const QByteArray& format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    return decodeWith(reader, QStringLiteral("The picture"), bmp, bitsPerPixel);
}

} // namespace imagekit
