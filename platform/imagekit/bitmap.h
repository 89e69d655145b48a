#pragma once
// The picture editor's bitmap: a picture at 1, 8 or 32 bits per pixel with
// the copies, crop, resize and inversion the editor uses.
//
// Decisions of this layer:
// - Pixels live in a QImage, laid out as a Windows bitmap holds them in
//   memory (rows padded to 4 bytes): 32 bits as Format_RGB32 (bytes blue,
//   green, red, 255), 8 bits as Format_Indexed8 with a palette, 1 bit as
//   Format_Mono (leftmost pixel in the high bit) with entry 0 white and
//   entry 1 black.
// - Copies share their pixels until one of them is written (Qt's implicit
//   sharing). GetLineArray() makes the pixels the picture's own first; its
//   rows stay valid until the picture is changed or copied again.
// - Every size the kit is asked to make is checked first (checkSize): a
//   width or height below 1 or above kMaxSide, or more than kMaxPixels
//   pixels, raises CTextException instead of allocating.
// - Grey is integer Rec. 601, (77 R + 150 G + 29 B + 128) / 256, so a grey
//   colour keeps its value.
// - Operations on an empty bitmap (nothing created or decoded yet) raise
//   CTextException, except copies of it, which are empty too.

#include "platform/imagekit/textexception.h"

#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace imagekit {

// 64 M pixels (256 MB at 32 bits) hold a 50-megapixel photo.
inline constexpr int kMaxSide = 32768;
inline constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;

// Raises CTextException for a size the kit will not make.
void checkSize(qint64 width, qint64 height);

// The grey value of a colour (index of the grey palette).
inline uint8_t greyOf(QRgb c)
{
    return uint8_t((77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c) + 128) >> 8);
}

// The 1-bit copy's rule: black when red, green and blue are all below 128.
inline bool isBlack(QRgb c)
{
    return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
}

class CBmp {
public:
    CBmp() = default;
    CBmp(const CBmp& other) : m_image(other.m_image) {}
    CBmp& operator=(const CBmp& other);
    virtual ~CBmp();

    // A new picture, every pixel index or value 0: at 32 bits black, at 8
    // bits with the grey palette (black), at 1 bit white.
    void Create(int width, int height, int bitsPerPixel);
    // A copy of `source` at 1, 8 or 32 bits, or at its own depth for 0. The
    // 8-bit copy of a 1- or 32-bit picture maps every pixel to the fixed
    // palette (fixedPalette()); an 8-bit source keeps its palette.
    void CreateCopy(const CBmp& source, int bitsPerPixel = 0);
    // The part of `source` from column xMin up to xMax (excluded) and from
    // row yMin up to yMax (excluded), at the source's depth.
    void CreateCropped(const CBmp& source, int xMin, int xMax, int yMin, int yMax);
    // An 8-bit copy with the grey palette: index = grey value.
    void CreateGrayscaleCopy(const CBmp& source);
    // Resizes to exactly width x height with a bilinear (tent) filter that
    // widens with the reduction, so every source pixel counts. Keeps the
    // depth; a grey picture stays grey.
    void ResizeBilinear(int width, int height);
    // Every pixel's colour inverted; a grey picture stays grey (its indexes
    // are inverted), other palette pictures invert their palette.
    void Invert();

    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    // 1, 8 or 32; 0 for an empty bitmap.
    int GetBitsPerPixel() const;
    bool IsEmpty() const { return m_image.isNull(); }
    // The rows, row 0 the top one (see the note above on their life).
    uint8_t* const* GetLineArray();
    const uint8_t* GetLine(int y) const { return m_image.constScanLine(y); }
    // The palette at 1 and 8 bits; empty at 32 bits.
    QList<QRgb> GetPalette() const { return m_image.colorTable(); }
    // A pixel's colour (through the palette), opaque.
    QRgb GetPixelColor(int x, int y) const;

    // The pixels as Qt holds them (shared, not copied).
    const QImage& image() const { return m_image; }
    // Takes any Qt picture at 32 bits; transparent parts are laid over
    // white (what the phone and a page show behind them).
    void assignImage(const QImage& image);

protected:
    QImage m_image;

private:
    void requirePicture() const;
    std::vector<uint8_t*> m_lines;
};

// The fixed 256-colour palette of the 8-bit copies: the twenty system
// colours as the first ten and last ten entries, between them a 6 x 6 x 6
// cube of the levels 0, 81, 133, 177, 217, 255 and twenty light greys.
const QList<QRgb>& fixedPalette();
// Index of the fixed palette's entry nearest to the colour (squared RGB
// distance; the lowest index on a tie).
uint8_t nearestFixedIndex(QRgb c);
// 256 greys, index = grey value.
const QList<QRgb>& greyPalette();
// Entry 0 white, entry 1 black.
const QList<QRgb>& monoPalette();

} // namespace imagekit
