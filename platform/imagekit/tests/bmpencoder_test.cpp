// BMP files as the phone takes them: the header fields, the palette, the
// bottom-up rows and their padding, byte by byte, and the way back.

#include "platform/imagekit/bmpencoder.h"
#include "platform/imagekit/decoder.h"
#include "platform/imagekit/testing/pictures.h"
#include "platform/imagekit/winbmp.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

namespace {

using imagekit::CTextException;
using imagekit::CWinBmp;

// Reads four bytes with the lowest first: 36 04 00 00 in hex gives 0x436 = 1078. Without the uchar
// cast, a byte from 0x80 up would be sign-extended where char is signed and spoil the higher bits.
uint32_t le32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

uint16_t le16(const QByteArray& b, int at)
{
    return uint16_t(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

// A 32-bit picture whose every pixel differs: red x*20, green y*40, blue
// 255-x*7.
CWinBmp colourPicture(int w, int h)
{
    return imagekit::testing::filledPicture(
        w, h, [](int x, int y) { return qRgb(x * 20 % 256, y * 40 % 256, 255 - x * 7 % 256); });
}

TEST(BmpEncoderTest, HeaderPaletteRowsAndPaddingFollowTheLayout)
{
    struct Case {
        int width;
        int bits;
        int stride;
        int entries;
    };
    const Case cases[] = {
        {7, 1, 4, 2},    // one byte of pixels, three of padding
        {33, 1, 8, 2},   // five bytes, the last with one pixel
        {7, 8, 8, 256},  // one byte of padding
        {8, 8, 8, 256},  // none
        {7, 32, 28, 0},  // 32-bit rows never need padding
    };
    const int h = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " pixels at " << c.bits << " bits");
        CWinBmp bmp;
        bmp.CreateCopy(colourPicture(c.width, h), c.bits);
        // Whatever lies in the memory's padding must not reach the file.
        uint8_t* const* lines = bmp.GetLineArray();
        // Bytes that hold pixels, rounded up: 7 pixels at 1 bit use 1 byte and 33 use 5. At 32
        // bits this equals the stride, so there is no padding to fill.
        const int used = (c.width * c.bits + 7) / 8;
        for (int y = 0; y < h; ++y)
            for (int i = used; i < c.stride; ++i)
                lines[y][i] = 0xAB;
        // The last byte of a 1-bit row also has spare bits after the last pixel: the mask is 0x01
        // for 7 pixels and 0x7f for 33. A width divisible by 8 must be skipped, as the mask would
        // then be 0xff and overwrite pixels.
        if (c.bits == 1 && c.width % 8) {
            for (int y = 0; y < h; ++y)
                lines[y][used - 1] |= uint8_t(0xff >> (c.width % 8));
        }

        const QByteArray f = imagekit::encodeBmp(bmp);
        // A file header of 14 bytes, an info header of 40 and 4 bytes per palette entry put the
        // pixels at 62 for 1 bit, 1078 for 8 bits and 54 for 32 bits.
        const int offset = 14 + 40 + 4 * c.entries;
        ASSERT_EQ(f.size(), offset + c.stride * h);
        EXPECT_EQ(f.left(2), QByteArray("BM"));
        EXPECT_EQ(le32(f, 2), uint32_t(f.size()));
        EXPECT_EQ(le32(f, 6), 0u);
        EXPECT_EQ(le32(f, 10), uint32_t(offset));
        EXPECT_EQ(le32(f, 14), 40u);
        EXPECT_EQ(int32_t(le32(f, 18)), c.width);
        EXPECT_EQ(int32_t(le32(f, 22)), h); // positive: bottom-up
        EXPECT_EQ(le16(f, 26), 1);
        EXPECT_EQ(le16(f, 28), c.bits);
        EXPECT_EQ(le32(f, 30), 0u); // no compression
        EXPECT_EQ(le32(f, 34), uint32_t(c.stride * h));
        EXPECT_EQ(le32(f, 46), uint32_t(c.entries));
        EXPECT_EQ(le32(f, 50), 0u);

        const QList<QRgb> palette = bmp.GetPalette();
        for (int i = 0; i < c.entries; ++i) {
            // Entries follow the two headers, stored as blue, green, red and a zero byte, hence
            // the reversed indices.
            const int at = 54 + 4 * i;
            EXPECT_EQ(QRgb(qRgb(uchar(f[at + 2]), uchar(f[at + 1]), uchar(f[at]))), palette[i]) << "entry " << i;
            EXPECT_EQ(f[at + 3], 0);
        }
        if (c.bits == 1) {
            EXPECT_EQ(palette[0], qRgb(255, 255, 255));
            EXPECT_EQ(palette[1], qRgb(0, 0, 0));
        }
        for (int y = 0; y < h; ++y) {
            // The file's first row is the picture's bottom row.
            const int at = offset + (h - 1 - y) * c.stride;
            for (int x = 0; x < c.width; ++x) {
                QRgb colour = 0;
                if (c.bits == 32) {
                    colour = qRgb(uchar(f[at + 4 * x + 2]), uchar(f[at + 4 * x + 1]), uchar(f[at + 4 * x]));
                    EXPECT_EQ(f[at + 4 * x + 3], 0);
                } else if (c.bits == 8) {
                    colour = palette[uchar(f[at + x])];
                } else {
                    // The leftmost pixel is the top bit: x = 10 lies in byte 1 and is shifted down
                    // by 7 - 2 = 5.
                    colour = palette[(uchar(f[at + x / 8]) >> (7 - x % 8)) & 1];
                }
                EXPECT_EQ(colour, bmp.GetPixelColor(x, y)) << x << "," << y;
            }
            for (int i = used; i < c.stride; ++i)
                EXPECT_EQ(f[at + i], 0) << "padding byte " << i << " of row " << y;
            if (c.bits == 1 && c.width % 8) {
                EXPECT_EQ(uchar(f[at + used - 1]) & (0xff >> (c.width % 8)), 0) << "bits after the last pixel";
            }
        }

        // And back: the kit reads what it wrote, pixel for pixel.
        CWinBmp back;
        // Reading back at the depth it was written loses nothing, because bmp already holds only
        // colours of that depth.
        imagekit::decodeBytes(f, back, c.bits, "bmp");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(back.GetPixelColor(x, y), bmp.GetPixelColor(x, y)) << x << "," << y;
    }
}

TEST(BmpEncoderTest, TheGreyDrawingPictureKeepsItsGreyPalette)
{
    CWinBmp grey;
    grey.CreateGrayscaleCopy(colourPicture(5, 4));
    const QByteArray f = imagekit::encodeBmp(grey);
    // The zero is appended as a char; as a string literal it would count as empty and add nothing,
    // leaving three bytes to compare with four.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(f.mid(54 + 4 * i, 4), QByteArray(3, char(i)) + '\0') << i;
}

TEST(BmpEncoderTest, AFileIsReplacedWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.bmp"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    const CWinBmp bmp = colourPicture(4, 4);
    // The file already exists with other content. Comparing all its bytes with the encoded picture
    // shows that nothing of the old text is left.
    imagekit::encodeBmpFile(bmp, path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), imagekit::encodeBmp(bmp));

    const QString nowhere = dir.filePath(QStringLiteral("no-such-folder/logo.bmp"));
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too: it has to
    // begin with the path in the system's own notation, then a colon and a space. ADD_FAILURE
    // reports the case where nothing was raised.
    try {
        imagekit::encodeBmpFile(bmp, nowhere);
        ADD_FAILURE() << "written";
    } catch (const CTextException& e) {
        EXPECT_TRUE(e.GetText().startsWith(QDir::toNativeSeparators(nowhere) + QStringLiteral(": "))) << e.what();
    }
    // An empty picture has no size to put in a header, so encoding it raises the exception instead
    // of returning empty bytes.
    EXPECT_THROW(imagekit::encodeBmp(CWinBmp()), CTextException);
}

} // namespace
