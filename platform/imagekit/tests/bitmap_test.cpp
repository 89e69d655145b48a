// The bitmap's copies, crop, resize, inversion, rows and drawing.

#include "platform/imagekit/testing/pictures.h"
#include "platform/imagekit/winbmp.h"
#include "platform/testsupport/testenv.h"

#include <QPainter>

#include <random>

namespace {

using imagekit::CTextException;
using imagekit::CWinBmp;

using imagekit::testing::filledPicture;

// Every pixel gets the same colour, so a test can look at one pixel, or demand the same value from
// all of them.
CWinBmp uniform(int w, int h, QRgb c)
{
    return filledPicture(w, h, [c](int, int) { return c; });
}

TEST(BitmapTest, TheOneBitCopyIsBlackOnlyWhereAllThreeChannelsAreBelow128)
{
    struct Case {
        QRgb colour;
        bool black;
    };
    // One channel at 128 is enough for white. The last case tells this rule from a threshold on
    // the grey value: (200, 10, 10) has the grey 67, which such a threshold would turn black.
    const Case cases[] = {
        {qRgb(0, 0, 0), true},          {qRgb(127, 127, 127), true}, {qRgb(128, 0, 0), false},
        {qRgb(0, 128, 0), false},       {qRgb(0, 0, 128), false},    {qRgb(127, 0, 127), true},
        {qRgb(255, 255, 255), false},   {qRgb(200, 10, 10), false},
    };
    for (const Case& c : cases) {
        CWinBmp mono;
        // Nine pixels need a second byte in each row, so pixel 8 is the top bit of byte 1, the bit
        // masked below.
        mono.CreateCopy(uniform(9, 2, c.colour), 1);
        ASSERT_EQ(mono.GetBitsPerPixel(), 1);
        EXPECT_EQ(mono.GetPalette(), (QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}));
        // Palette entry 1 is black: the bits themselves say it.
        const uchar bits = mono.GetLine(1)[1] & 0x80;
        EXPECT_EQ(bits != 0, c.black) << std::hex << c.colour;
        EXPECT_EQ(mono.GetPixelColor(8, 1), c.black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
}

TEST(BitmapTest, TheFixedPaletteHoldsTheSystemColoursTheCubeAndTheGreys)
{
    const QList<QRgb>& p = imagekit::fixedPalette();
    ASSERT_EQ(p.size(), 256);
    EXPECT_EQ(p[0], qRgb(0, 0, 0));
    EXPECT_EQ(p[7], qRgb(192, 192, 192));
    EXPECT_EQ(p[246], qRgb(255, 251, 240));
    EXPECT_EQ(p[255], qRgb(255, 255, 255));
    const int levels[6] = {0, 81, 133, 177, 217, 255};
    // The cube starts at entry 10 with blue running fastest, then green, then red. For i = 47 the
    // levels are 47 / 36 = 1, 47 / 6 % 6 = 1 and 47 % 6 = 5, so entry 57 is (81, 81, 255).
    for (int i = 0; i < 216; ++i)
        EXPECT_EQ(p[10 + i], qRgb(levels[i / 36], levels[i / 6 % 6], levels[i % 6])) << i;
    // The twenty greys run from 188 to 245 in steps of 3, all above the cube's grey 177.
    for (int i = 226; i < 246; ++i)
        EXPECT_TRUE(qRed(p[i]) == qGreen(p[i]) && qGreen(p[i]) == qBlue(p[i]) && qRed(p[i]) > 177) << i;
}

TEST(BitmapTest, TheEightBitCopyTakesTheNearestEntryAndTheLowestOnATie)
{
    const QList<QRgb>& p = imagekit::fixedPalette();
    // The reference answer: a plain search of all 256 entries. The strict comparison keeps the
    // first of several equally near entries, and the table lookup has to agree with it on ties as
    // well.
    const auto bruteForce = [&](QRgb c) {
        int best = 0;
        int bestD = INT_MAX;
        for (int i = 0; i < 256; ++i) {
            const int dr = qRed(c) - qRed(p[i]);
            const int dg = qGreen(c) - qGreen(p[i]);
            const int db = qBlue(c) - qBlue(p[i]);
            if (dr * dr + dg * dg + db * db < bestD) {
                bestD = dr * dr + dg * dg + db * db;
                best = i;
            }
        }
        return best;
    };
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<QRgb> colours;
    for (int i = 0; i < 20000; ++i)
        colours.push_back(qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    // Entries and their neighbours, where ties and cell edges lie.
    for (const QRgb e : p)
        for (const int d : {-1, 0, 1})
            colours.push_back(qRgb(std::clamp(qRed(e) + d, 0, 255), qGreen(e), std::clamp(qBlue(e) - d, 0, 255)));
    // ASSERT stops at the first wrong colour instead of printing up to 20768 failures.
    for (const QRgb c : colours)
        ASSERT_EQ(imagekit::nearestFixedIndex(c), bruteForce(c)) << std::hex << c;
    // Black and white stand twice in the palette: the first entry wins.
    EXPECT_EQ(imagekit::nearestFixedIndex(qRgb(0, 0, 0)), 0);
    // White is the cube's last entry, 10 + 215 = 225, and comes before the system white at 255.
    EXPECT_EQ(imagekit::nearestFixedIndex(qRgb(255, 255, 255)), 225);

    // The 5 x 4 pixels take the first twenty random colours, so the copy is checked against the
    // same reference as the single lookups.
    const CWinBmp colour = filledPicture(5, 4, [&](int x, int y) { return colours[size_t(x + 5 * y)]; });
    CWinBmp indexed;
    indexed.CreateCopy(colour, 8);
    ASSERT_EQ(indexed.GetBitsPerPixel(), 8);
    EXPECT_EQ(indexed.GetPalette(), p);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(indexed.GetLine(y)[x], bruteForce(colours[size_t(x + 5 * y)]));
}

TEST(BitmapTest, TheGreyCopyIndexesTheGreyValueFromEveryDepth)
{
    // The factors keep each channel within 0 to 255 without wrapping: at most 250 for red, 200 for
    // green, and 55 to 255 for blue.
    const CWinBmp colour = filledPicture(6, 3, [](int x, int y) { return qRgb(x * 50, y * 100, 255 - x * 40); });
    CWinBmp mono;
    mono.CreateCopy(colour, 1);
    CWinBmp eight;
    eight.CreateCopy(colour, 8);
    // The casts give all three pointers one type, without which the braced list has no deducible
    // element type.
    for (const CWinBmp* source : {&colour, static_cast<const CWinBmp*>(&mono), static_cast<const CWinBmp*>(&eight)}) {
        CWinBmp grey;
        grey.CreateGrayscaleCopy(*source);
        ASSERT_EQ(grey.GetBitsPerPixel(), 8);
        EXPECT_EQ(grey.GetPalette(), imagekit::greyPalette());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                // The expected grey comes from the colour the source holds at its own depth, not
                // from the original colour: a 1-bit source can give only 0 or 255.
                const QRgb c = source->GetPixelColor(x, y);
                // The weights add up to 256 and the 128 rounds to nearest. The 32-bit pixel (1, 1)
                // is (50, 100, 215): 3850 + 15000 + 6235 + 128 = 25213, and 25213 / 256 gives 98.
                EXPECT_EQ(grey.GetLine(y)[x], (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c) + 128) / 256);
            }
    }
    // A grey keeps its value, so a grey picture passes unchanged.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(imagekit::greyOf(qRgb(v, v, v)), v);
}

TEST(BitmapTest, CopiesBetweenDepthsKeepTheColoursTheDepthCanHold)
{
    // Only fixed-palette colours: every copy can hold them exactly.
    const QList<QRgb>& p = imagekit::fixedPalette();
    const CWinBmp colour = filledPicture(7, 3, [&](int x, int y) { return p[(x * 37 + y * 11) % 256]; });
    CWinBmp eight;
    eight.CreateCopy(colour, 8);
    CWinBmp back;
    back.CreateCopy(eight, 32);
    EXPECT_EQ(back.image(), colour.image());
    CWinBmp same;
    // Without a depth the copy takes that of its source, here 8 bits, and the same pixels.
    same.CreateCopy(eight);
    EXPECT_EQ(same.GetBitsPerPixel(), 8);
    EXPECT_EQ(same.image(), eight.image());
    // A picture copied onto itself.
    back.CreateCopy(back, 1);
    EXPECT_EQ(back.GetBitsPerPixel(), 1);
    CWinBmp empty;
    // Copying an empty picture is no error and gives an empty one, whereas a depth other than 1, 8
    // or 32 raises the exception.
    empty.CreateCopy(CWinBmp(), 32);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_THROW(empty.CreateCopy(colour, 24), CTextException);
}

TEST(BitmapTest, CropTakesHalfOpenRangesInsideThePicture)
{
    const CWinBmp colour = filledPicture(10, 8, [](int x, int y) { return qRgb(x * 10, y * 10, 0); });
    for (const int bits : {1, 8, 32}) {
        CWinBmp source;
        source.CreateCopy(colour, bits);
        CWinBmp cut;
        // The order is x0, x1, y0, y1 with the ends left out: 9 - 3 = 6 columns and 5 - 2 = 3
        // rows. At 1 bit, column 3 lies inside a byte, so copying whole bytes would give wrong
        // pixels.
        cut.CreateCropped(source, 3, 9, 2, 5);
        EXPECT_EQ(cut.GetWidth(), 6);
        EXPECT_EQ(cut.GetHeight(), 3);
        EXPECT_EQ(cut.GetBitsPerPixel(), bits);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(cut.GetPixelColor(x, y), source.GetPixelColor(x + 3, y + 2)) << bits;
    }
    struct Range {
        int x0, x1, y0, y1;
    };
    // Each range breaks one rule on the 10 x 8 picture: a start below 0, an end past the width, an
    // end past the height, an empty range, and reversed ends in x and in y.
    for (const Range r : {Range{-1, 5, 0, 5}, Range{0, 11, 0, 5}, Range{0, 5, 0, 9}, Range{4, 4, 0, 5},
                          Range{5, 4, 0, 5}, Range{0, 5, 6, 2}}) {
        CWinBmp cut;
        EXPECT_THROW(cut.CreateCropped(colour, r.x0, r.x1, r.y0, r.y1), CTextException)
            << r.x0 << " " << r.x1 << " " << r.y0 << " " << r.y1;
    }
}

TEST(BitmapTest, ResizeGivesTheExactSizeAndAveragesWhatItShrinks)
{
    // A uniform picture stays uniform at any size, both ways.
    for (const QSize to : {QSize(101, 80), QSize(1, 1), QSize(300, 7), QSize(5, 500)}) {
        // The sizes mix the directions: 300 x 7 grows in width while it shrinks in height, and 5 x
        // 500 does the opposite. The comparison is exact, so rounding in the weights may not shift
        // a channel by even one level.
        CWinBmp bmp = uniform(200, 100, qRgb(200, 100, 37));
        bmp.ResizeBilinear(to.width(), to.height());
        ASSERT_EQ(QSize(bmp.GetWidth(), bmp.GetHeight()), to);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                ASSERT_EQ(bmp.GetPixelColor(x, y), qRgb(200, 100, 37)) << x << "," << y;
    }
    // Stripes one pixel wide shrink to their mean, not to one of them.
    CWinBmp stripes = filledPicture(64, 64, [](int x, int) { return x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
    // Each new pixel stands for eight columns, four black and four white, with a mean of 127.5.
    // Picking single source pixels would give 0 or 255, far outside the tolerance of 20.
    stripes.ResizeBilinear(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_NEAR(qRed(stripes.GetPixelColor(x, y)), 128, 20) << x << "," << y;
    // Growing interpolates between two pixels.
    CWinBmp two = filledPicture(2, 1, [](int x, int) { return x ? qRgb(200, 0, 0) : qRgb(0, 0, 0); });
    // Pixel centres are mapped: new pixel x lies at (x + 0.5) / 2 - 0.5 in the source, which is
    // -0.25, 0.25, 0.75 and 1.25. The outer two are held at the edge pixels, and the inner ones
    // give 50 and 150.
    two.ResizeBilinear(4, 1);
    EXPECT_EQ(qRed(two.GetPixelColor(0, 0)), 0);
    EXPECT_EQ(qRed(two.GetPixelColor(1, 0)), 50);
    EXPECT_EQ(qRed(two.GetPixelColor(2, 0)), 150);
    EXPECT_EQ(qRed(two.GetPixelColor(3, 0)), 200);
    // A grey picture stays grey; a 1-bit one stays 1 bit.
    CWinBmp grey;
    grey.CreateGrayscaleCopy(uniform(30, 30, qRgb(90, 90, 90)));
    grey.ResizeBilinear(7, 9);
    EXPECT_EQ(grey.GetPalette(), imagekit::greyPalette());
    // With the grey palette the stored byte is the grey value itself, so it can be compared with
    // 90 directly.
    EXPECT_EQ(grey.GetLine(4)[3], 90);
    CWinBmp mono;
    mono.CreateCopy(uniform(30, 30, qRgb(0, 0, 0)), 1);
    mono.ResizeBilinear(11, 3);
    EXPECT_EQ(mono.GetBitsPerPixel(), 1);
    EXPECT_EQ(mono.GetPixelColor(10, 2), qRgb(0, 0, 0));
}

TEST(BitmapTest, SizesOutsideTheLimitsAreRefusedBeforeAnythingIsAllocated)
{
    struct Case {
        qint64 w, h;
        bool ok;
    };
    // kMaxSide by 2048 passes but kMaxSide by kMaxSide does not, although each side alone is
    // allowed, so the total size is bounded as well as the sides.
    const Case cases[] = {
        {1, 1, true},
        {101, 80, true},
        {imagekit::kMaxSide, 2048, true},
        {0, 80, false},
        {101, 0, false},
        {-1, 80, false},
        {101, -80, false},
        {imagekit::kMaxSide + 1, 1, false},
        {1, imagekit::kMaxSide + 1, false},
        {imagekit::kMaxSide, imagekit::kMaxSide, false},
        {INT_MAX, INT_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        if (c.ok) {
            // Accepted sizes are only checked, never created, so the largest one costs the test no
            // memory.
            EXPECT_NO_THROW(imagekit::checkSize(c.w, c.h));
            continue;
        }
        EXPECT_THROW(imagekit::checkSize(c.w, c.h), CTextException);
        // Create and ResizeBilinear are called with int sizes; a larger value would become a
        // different size in the cast.
        if (c.w <= INT_MAX && c.h <= INT_MAX) {
            // The operations that take a size check it.
            CWinBmp bmp = uniform(4, 4, qRgb(1, 2, 3));
            EXPECT_THROW(bmp.ResizeBilinear(int(c.w), int(c.h)), CTextException);
            // The size has to be refused before the picture is touched, so it still has its old
            // width.
            EXPECT_EQ(bmp.GetWidth(), 4);
            EXPECT_THROW(bmp.Create(int(c.w), int(c.h), 32), CTextException);
        }
    }
    CWinBmp none;
    // With no pixels there is nothing to resize or invert, and both raise the exception, unlike
    // CreateCopy from an empty picture.
    EXPECT_THROW(none.ResizeBilinear(10, 10), CTextException);
    EXPECT_THROW(none.Invert(), CTextException);
}

TEST(BitmapTest, InvertTurnsEveryColourAndKeepsAGreyPictureGrey)
{
    const CWinBmp colour = filledPicture(9, 2, [](int x, int y) { return qRgb(x * 20, y * 100, 30); });
    for (const int bits : {1, 8, 32}) {
        CWinBmp bmp;
        bmp.CreateCopy(colour, bits);
        // This copy has to keep the old colours while bmp is inverted, so Invert may not write
        // into pixels or a palette that both still use.
        const CWinBmp before = bmp;
        bmp.Invert();
        // The mask turns the three colour bytes and leaves the alpha byte alone. At 8 bits, pixel
        // (4, 0) is (80, 0, 30), held as (81, 0, 0); its inverse (174, 255, 255) is no fixed
        // entry, so the result needs a palette of its own.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(bmp.GetPixelColor(x, y), before.GetPixelColor(x, y) ^ 0x00ffffffu) << bits;
    }
    CWinBmp grey;
    grey.CreateGrayscaleCopy(colour);
    grey.Invert();
    // The palette stays as it was, so here the indices must change: grey v becomes 255 - v.
    EXPECT_EQ(grey.GetPalette(), imagekit::greyPalette());
}

TEST(BitmapTest, RowZeroIsTheTopRowAndWritingItChangesNoCopy)
{
    CWinBmp bmp;
    bmp.Create(3, 2, 8);
    CWinBmp copy = bmp;
    // The rows are asked for after the copy was made, so handing out writable rows has to part the
    // two pictures first. The expected colours also show that a new 8-bit picture starts black
    // with the grey palette: byte 200 reads as (200, 200, 200).
    uint8_t* const* lines = bmp.GetLineArray();
    lines[0][0] = 200;
    EXPECT_EQ(bmp.GetPixelColor(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(bmp.GetPixelColor(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(copy.GetPixelColor(0, 0), qRgb(0, 0, 0));
}

TEST(BitmapTest, LargePicturesOnTheKitsOwnMemoryBehaveAsSmallOnes)
{
    // Over 4 MB at every depth but 1 bit: the memory the kit takes itself.
    const int w = 2100;
    // At 8 bits this is 4,200,000 bytes, just above the bound of 4,194,304. At 1 bit the rows take
    // 264 bytes, 528,000 in all, so that copy stays on Qt's memory. Smaller sides would quietly
    // stop testing the large blocks.
    const int h = 2000;
    const auto colour = [](int x, int y) { return qRgb(x % 256, y % 256, (x + y) % 256); };
    CWinBmp big = filledPicture(w, h, colour);
    // The four corners would show a wrong row length or a block that is too short; the fifth point
    // lies inside.
    const struct {
        int x, y;
    } probes[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {1234, 567}};
    CWinBmp grey;
    grey.CreateGrayscaleCopy(big);
    CWinBmp eight;
    eight.CreateCopy(big, 8);
    CWinBmp mono;
    mono.CreateCopy(big, 1);
    for (const auto& p : probes) {
        const QRgb c = colour(p.x, p.y);
        EXPECT_EQ(big.GetPixelColor(p.x, p.y), c);
        EXPECT_EQ(grey.GetLine(p.y)[p.x], imagekit::greyOf(c));
        EXPECT_EQ(eight.GetPixelColor(p.x, p.y), imagekit::fixedPalette()[imagekit::nearestFixedIndex(c)]);
        EXPECT_EQ(mono.GetPixelColor(p.x, p.y), imagekit::isBlack(c) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    EXPECT_EQ(grey.GetPalette(), imagekit::greyPalette());
    EXPECT_EQ(eight.GetPalette(), imagekit::fixedPalette());
    // A copy shares until one side writes.
    CWinBmp copy = big;
    big.Invert();
    EXPECT_EQ(copy.GetPixelColor(1234, 567), colour(1234, 567));
    // The colour at (1234, 567) is (210, 55, 9), so the inverted picture holds (45, 200, 246)
    // there while the copy keeps the first.
    EXPECT_EQ(big.GetPixelColor(1234, 567), colour(1234, 567) ^ 0x00ffffffu);
    big.ResizeBilinear(101, 80);
    EXPECT_EQ(QSize(big.GetWidth(), big.GetHeight()), QSize(101, 80));
}

TEST(BitmapTest, DrawingScalesByNearestNeighbour)
{
    // A checkerboard puts black beside white on both axes, so any smoothing would show as grey
    // along the edges.
    const CWinBmp bmp = filledPicture(2, 2, [](int x, int y) { return (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 255));
    {
        // The inner scope ends the painter, and with it the drawing, before the canvas is read.
        QPainter painter(&canvas);
        // Each source pixel becomes a 4 x 4 block. The picture covers 0 to 7, column 4 starts the
        // white block, and (9, 9) keeps the blue background.
        painter.scale(4, 4);
        bmp.Draw(painter, 0, 0);
    }
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(4, 3), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(9, 9), qRgb(0, 0, 255));
    canvas.fill(qRgb(0, 0, 255));
    {
        QPainter painter(&canvas);
        // The target covers 1 to 6 on both axes in blocks of 3 x 3: pixels 1 to 3 show the first
        // source column and 4 to 6 the second. So (0, 0) stays blue and (6, 6) is the black source
        // pixel (1, 1).
        bmp.StretchDraw(painter, 1, 1, 6, 6);
    }
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(4, 3), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(6, 6), qRgb(0, 0, 0));
}

} // namespace
