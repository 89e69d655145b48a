/*
 * Builds a BMP file in memory and puts it on disk. encodeBmp computes the total size first,
 * allocates once, then moves one write pointer through headers, palette and rows, so the order of
 * the writes is the file's layout. encodeBmpFile encodes before it opens anything, so a picture
 * that cannot be encoded leaves the path untouched.
 */
#include "platform/imagekit/bmpencoder.h"

#include <QDir>
#include <QSaveFile>

#include <cstring>

namespace imagekit {
namespace {

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;

// Low byte first whatever the host's byte order; moves the caller's pointer past the field.
void put16(uchar*& p, uint16_t v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p += 2;
}

void put32(uchar*& p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (8 * i));
    p += 4;
}

} // namespace

QByteArray encodeBmp(const CBmp& bmp)
{
    if (bmp.IsEmpty())
        throw CTextException(QStringLiteral("There is no picture to write."));
    const int w = bmp.GetWidth();
    const int h = bmp.GetHeight();
    const int depth = bmp.GetBitsPerPixel();
    const int entries = depth == 32 ? 0 : (depth == 8 ? 256 : 2);
    // Bits rounded up to whole 32-bit words: 10 pixels at 8 bits are 80 bits, so 111 / 32 * 4 = 12
    // bytes.
    const qsizetype stride = (qsizetype(w) * depth + 31) / 32 * 4;
    const qsizetype offset = kFileHeader + kInfoHeader + qsizetype(entries) * 4;
    const qsizetype total = offset + stride * h;
    // The header's size fields hold 32 bits; a larger total would be cut short by the casts below.
    if (total > qsizetype(UINT32_MAX))
        throw CTextException(QStringLiteral("The picture is too large for a BMP file."));

    // The zero fill supplies the row padding and the fourth byte of 32-bit pixels, which the row
    // loop skips.
    QByteArray bytes(total, '\0');
    uchar* p = reinterpret_cast<uchar*>(bytes.data());
    *p++ = 'B';
    *p++ = 'M';
    put32(p, uint32_t(total));
    put32(p, 0); // two reserved words
    put32(p, uint32_t(offset));
    put32(p, kInfoHeader);
    put32(p, uint32_t(w));
    put32(p, uint32_t(h)); // positive: the bottom row comes first
    put16(p, 1);
    put16(p, uint16_t(depth));
    put32(p, 0); // no compression
    put32(p, uint32_t(stride * h));
    put32(p, 0); // resolution
    put32(p, 0);
    put32(p, uint32_t(entries));
    put32(p, 0);
    const QList<QRgb> palette = bmp.GetPalette();
    for (int i = 0; i < entries; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        *p++ = uchar(qBlue(c));
        *p++ = uchar(qGreen(c));
        *p++ = uchar(qRed(c));
        *p++ = 0;
    }
    for (int y = h - 1; y >= 0; --y, p += stride) {
        const uchar* row = bmp.GetLine(y);
        if (depth == 32) {
            for (int x = 0; x < w; ++x) {
                std::memcpy(p + 4 * x, row + 4 * x, 3);
                // The fourth byte stays 0.
            }
        } else if (depth == 8) {
            std::memcpy(p, row, size_t(w));
        } else {
            const int full = w / 8;
            std::memcpy(p, row, size_t(full));
            // For w = 10 the mask's low byte is 0xC0, keeping the two leftmost pixels.
            if (w % 8)
                p[full] = uchar(row[full] & (0xff00 >> (w % 8)));
        }
    }
    return bytes;
}

void encodeBmpFile(const CBmp& bmp, const QString& path)
{
    const QByteArray bytes = encodeBmp(bmp);
    QSaveFile file(path);
    const auto fail = [&] {
        return CTextException(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw fail();
    }
    // Only commit replaces the file at the path.
    if (!file.commit())
        throw fail();
}

} // namespace imagekit
