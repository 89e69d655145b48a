/*
 * Holds a picture as a QImage of 1, 8 or 32 bits per pixel and converts, crops, greys, inverts and
 * imports it. The conversions build a separate image, reading palette sources through a full
 * 256-entry colour table, and CBmp then takes the result as its picture. The line pointers handed
 * out by GetLineArray point into the pixels, so operations that replace or invert the picture
 * clear that list. Sizes, depths and positions that cannot be served are reported by throwing
 * CTextException.
 */
#include "platform/imagekit/bitmap.h"

#include "platform/imagekit/palette_p.h"
#include "platform/imagekit/pixelbuffer_p.h"

#include <array>

namespace imagekit {
namespace {

// 0 stands for no picture. Formats other than the two palette ones count as 32 bits, so a CBmp
// must hold nothing but Mono, Indexed8 or RGB32 for its pixel loops to read rows correctly.
int depthOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Mono:
        return 1;
    case QImage::Format_Indexed8:
        return 8;
    default:
        return 32;
    }
}

void requireDepth(int bitsPerPixel)
{
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 32)
        throw CTextException(QStringLiteral("A picture of %1 bits per pixel cannot be made.").arg(bitsPerPixel));
}

// The colours of a palette picture's indexes, all 256 of them (indexes
// beyond its palette are black).
std::array<QRgb, 256> colourTable(const QImage& image)
{
    std::array<QRgb, 256> table;
    table.fill(qRgb(0, 0, 0));
    const QList<QRgb> palette = image.colorTable();
    // The remaining entries stay black, so a pixel's index can be looked up without a range check.
    // Alpha is forced to opaque, which keeps the colours valid as RGB32 pixels.
    for (qsizetype i = 0; i < palette.size() && i < 256; ++i)
        table[size_t(i)] = palette[i] | 0xff000000u;
    return table;
}

// A 32-bit picture of a 1- or 8-bit one.
QImage expanded(const QImage& source)
{
    const std::array<QRgb, 256> table = colourTable(source);
    QImage out = detail::newImage(source.width(), source.height(), QImage::Format_RGB32);
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Mono rows keep the leftmost pixel in the highest bit: pixel 10 is in byte 10 >> 3 = 1,
        // at bit 7 - (10 & 7) = 5.
        if (source.format() == QImage::Format_Mono)
            for (int x = 0; x < w; ++x)
                row[x] = table[(in[x >> 3] >> (7 - (x & 7))) & 1];
        else
            for (int x = 0; x < w; ++x)
                row[x] = table[in[x]];
    }
    return out;
}

// An 8-bit picture of a 1- or 32-bit one with the fixed palette.
QImage toFixedPalette(const QImage& source)
{
    // The nearest-colour search needs real colours, so a 1-bit source is expanded first; a 32-bit
    // one is used as it is.
    const QImage rgb = source.format() == QImage::Format_RGB32 ? source : expanded(source);
    const detail::FixedPaletteMap& map = detail::FixedPaletteMap::instance();
    QImage out = detail::newImage(rgb.width(), rgb.height(), QImage::Format_Indexed8);
    out.setColorTable(fixedPalette());
    const int w = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* row = out.scanLine(y);
        // Neighbouring pixels often share a colour.
        QRgb last = ~in[0];
        uchar index = 0;
        for (int x = 0; x < w; ++x) {
            // `last` starts as the complement of the first pixel and so cannot equal it: the first
            // pixel always gets a real lookup, and later ones only when the colour changes.
            if (in[x] != last) {
                last = in[x];
                index = map.nearest(last);
            }
            row[x] = index;
        }
    }
    return out;
}

// A 1-bit picture: black where red, green and blue are all below 128.
QImage toMono(const QImage& source)
{
    // Meant for 8- or 32-bit sources, as whatever is not Indexed8 is read as QRgb pixels. For 8
    // bits the test is made once per palette entry instead of once per pixel.
    std::array<uint8_t, 256> black{};
    if (source.format() == QImage::Format_Indexed8) {
        const std::array<QRgb, 256> table = colourTable(source);
        for (size_t i = 0; i < 256; ++i)
            black[i] = isBlack(table[i]) ? 1 : 0;
    }
    QImage out = detail::newImage(source.width(), source.height(), QImage::Format_Mono);
    out.setColorTable(monoPalette());
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        uchar* row = out.scanLine(y);
        // Only black pixels are written below, by setting their bits, so the row must start as all
        // zeros, which is white.
        std::fill(row, row + out.bytesPerLine(), uchar(0));
        const uchar* in = source.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool on = source.format() == QImage::Format_Indexed8
                                 ? black[in[x]] != 0
                                 : isBlack(reinterpret_cast<const QRgb*>(in)[x]);
            // Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
            if (on)
                row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return out;
}

} // namespace

// The sides are checked before their product, and the 64-bit parameters let a caller pass a
// computed size without cutting it down to int first.
void checkSize(qint64 width, qint64 height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        throw CTextException(QStringLiteral("A picture of %1 x %2 pixels cannot be made: each side must lie "
                                            "between 1 and %3 pixels, and the picture hold at most %4 pixels.")
                                 .arg(width)
                                 .arg(height)
                                 .arg(kMaxSide)
                                 .arg(kMaxPixels));
}

// The line pointers are not copied, since they would lead into the other object's pixels. The
// QImage itself shares its pixels until one side is changed.
CBmp& CBmp::operator=(const CBmp& other)
{
    m_image = other.m_image;
    m_lines.clear();
    return *this;
}

CBmp::~CBmp() = default;

void CBmp::requirePicture() const
{
    if (m_image.isNull())
        throw CTextException(QStringLiteral("There is no picture."));
}

int CBmp::GetBitsPerPixel() const
{
    return depthOf(m_image);
}

// The new image replaces the old one only once it is finished, so a refused depth leaves the
// present picture and its line pointers untouched.
void CBmp::Create(int width, int height, int bitsPerPixel)
{
    requireDepth(bitsPerPixel);
    QImage image = detail::newImage(width,
                                    height,
                                    bitsPerPixel == 32 ? QImage::Format_RGB32
                                                       : (bitsPerPixel == 8 ? QImage::Format_Indexed8
                                                                            : QImage::Format_Mono));
    if (bitsPerPixel == 32) {
        image.fill(qRgb(0, 0, 0));
    } else {
        image.setColorTable(bitsPerPixel == 8 ? greyPalette() : monoPalette());
        // Index 0 makes a new 1-bit picture white, whereas a 32-bit one starts out black.
        image.fill(0);
    }
    m_image = image;
    m_lines.clear();
}

// A depth of 0 keeps the source's depth. An empty source empties this picture instead of throwing,
// and does so before the depth is checked.
void CBmp::CreateCopy(const CBmp& source, int bitsPerPixel)
{
    const QImage from = source.m_image; // source may be this picture
    m_lines.clear();
    if (from.isNull()) {
        m_image = QImage();
        return;
    }
    if (bitsPerPixel == 0)
        bitsPerPixel = depthOf(from);
    requireDepth(bitsPerPixel);
    // With equal depths the image is taken over whole, so an 8-bit picture keeps its own palette;
    // only a change to 8 bits brings in the fixed one.
    if (bitsPerPixel == depthOf(from))
        m_image = from;
    else if (bitsPerPixel == 32)
        m_image = expanded(from);
    else if (bitsPerPixel == 8)
        m_image = toFixedPalette(from);
    else
        m_image = toMono(from);
}

// The maxima are exclusive: xMin 2 and xMax 5 keep the three columns 2, 3 and 4. An empty part is
// refused, and unlike CreateCopy so is an empty source.
void CBmp::CreateCropped(const CBmp& source, int xMin, int xMax, int yMin, int yMax)
{
    source.requirePicture();
    if (xMin < 0 || yMin < 0 || xMin >= xMax || yMin >= yMax || xMax > source.GetWidth() ||
        yMax > source.GetHeight())
        throw CTextException(QStringLiteral("The part from (%1, %2) to (%3, %4) does not lie inside the picture "
                                            "of %5 x %6 pixels.")
                                 .arg(xMin)
                                 .arg(yMin)
                                 .arg(xMax)
                                 .arg(yMax)
                                 .arg(source.GetWidth())
                                 .arg(source.GetHeight()));
    const QImage from = source.m_image;
    m_image = from.copy(xMin, yMin, xMax - xMin, yMax - yMin);
    m_lines.clear();
}

// The result has 8 bits whatever the source's depth, with each pixel's grey value stored as its
// index into the grey palette. Palette sources get their greys worked out once per entry.
void CBmp::CreateGrayscaleCopy(const CBmp& source)
{
    const QImage from = source.m_image;
    m_lines.clear();
    if (from.isNull()) {
        m_image = QImage();
        return;
    }
    const int depth = depthOf(from);
    std::array<uint8_t, 256> grey{};
    if (depth != 32) {
        const std::array<QRgb, 256> table = colourTable(from);
        for (size_t i = 0; i < 256; ++i)
            grey[i] = greyOf(table[i]);
    }
    QImage out = detail::newImage(from.width(), from.height(), QImage::Format_Indexed8);
    out.setColorTable(greyPalette());
    const int w = from.width();
    for (int y = 0; y < from.height(); ++y) {
        const uchar* in = from.constScanLine(y);
        uchar* row = out.scanLine(y);
        if (depth == 32) {
            const auto* px = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < w; ++x)
                row[x] = greyOf(px[x]);
        } else if (depth == 8) {
            for (int x = 0; x < w; ++x)
                row[x] = grey[in[x]];
        } else {
            for (int x = 0; x < w; ++x)
                row[x] = grey[(in[x >> 3] >> (7 - (x & 7))) & 1];
        }
    }
    m_image = out;
}

void CBmp::Invert()
{
    requirePicture();
    m_lines.clear();
    const int depth = GetBitsPerPixel();
    // With any other palette the indexes have no order that bit inversion could use, so the
    // colours are inverted and the pixels stay: 0xff102030 becomes 0xffefdfcf.
    if (depth == 8 && m_image.colorTable() != greyPalette()) {
        QList<QRgb> palette = m_image.colorTable();
        for (QRgb& c : palette)
            c = (c ^ 0x00ffffffu) | 0xff000000u;
        m_image.setColorTable(palette);
        return;
    }
    // A 1-bit row is rounded up to whole bytes, so a width of 10 gives 2. The unused bits of the
    // last byte are flipped along with the rest and belong to no pixel.
    const qsizetype rowBytes = depth == 32 ? qsizetype(GetWidth()) * 4 : (depth == 8 ? GetWidth() : (GetWidth() + 7) / 8);
    for (int y = 0; y < GetHeight(); ++y) {
        // scanLine gives this picture its own pixels first if they are shared, so copies made
        // earlier do not change.
        uchar* row = m_image.scanLine(y);
        if (depth == 32) {
            auto* px = reinterpret_cast<QRgb*>(row);
            for (int x = 0; x < GetWidth(); ++x)
                px[x] ^= 0x00ffffffu;
        } else {
            // Grey indexes and 1-bit pixels (entry 0 white, 1 black) invert
            // by their bits.
            for (qsizetype i = 0; i < rowBytes; ++i)
                row[i] = uchar(~row[i]);
        }
    }
}

// One pointer per row, top row first, into memory this object owns. The array must be fetched
// again after a call that replaces or inverts the picture.
uint8_t* const* CBmp::GetLineArray()
{
    requirePicture();
    // bits() separates shared pixels before the addresses are taken, so writing through them does
    // not reach a picture copied earlier.
    uchar* base = m_image.bits();
    // Rows can be padded, so they are stepped by their stored length and not by the width.
    const qsizetype stride = m_image.bytesPerLine();
    m_lines.resize(size_t(GetHeight()));
    for (int y = 0; y < GetHeight(); ++y)
        m_lines[size_t(y)] = base + stride * y;
    return m_lines.data();
}

QRgb CBmp::GetPixelColor(int x, int y) const
{
    requirePicture();
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        throw CTextException(QStringLiteral("The pixel (%1, %2) lies outside the picture.").arg(x).arg(y));
    // QImage looks up the palette for 1- and 8-bit pictures, so the result is a colour at every
    // depth.
    return m_image.pixel(x, y) | 0xff000000u;
}

// Whatever format comes in, the picture ends up with 32 bits and no transparency. Both checks come
// before any change, so a refused image leaves the old picture in place.
void CBmp::assignImage(const QImage& image)
{
    if (image.isNull())
        throw CTextException(QStringLiteral("There is no picture."));
    checkSize(image.width(), image.height());
    m_lines.clear();
    if (!image.hasAlphaChannel()) {
        m_image = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
        return;
    }
    // The blend multiplies by alpha itself, so it needs this format, in which the colours are not
    // yet multiplied.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage out = detail::newImage(argb.width(), argb.height(), QImage::Format_RGB32);
    // Lays the colour over white, and the 127 rounds to the nearest value. Black at alpha 128
    // gives (0 + 255 * 127 + 127) / 255 = 127; alpha 0 gives 255 and alpha 255 gives the colour
    // unchanged.
    const auto over = [](int c, int a) { return (c * a + 255 * (255 - a) + 127) / 255; };
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(in[x]);
            row[x] = qRgb(over(qRed(in[x]), a), over(qGreen(in[x]), a), over(qBlue(in[x]), a));
        }
    }
    m_image = out;
}

} // namespace imagekit
