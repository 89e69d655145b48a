// Cutting a picture to the phone's size and turning it into black and
// white, against goldens computed apart (tests/data/floyd_steinberg_goldens.py).

#include "platform/imagekit/testing/pictures.h"
#include "platform/testsupport/script_golden.h"
#include "platform/testsupport/testenv.h"
#include "plugins/lumagraf/picture_fitting.h"

#include <QFile>
#include <QTextStream>

namespace {

using imagekit::CTextException;
using imagekit::CWinBmp;
using lumagraf::Brightness;
using lumagraf::ContrastFactor;

const QString kGoldenDir = testsupport::sourcePath(QStringLiteral(LUMAGRAF_TEST_DATA));

// The width comes from the first row and lines are written unchecked, so rows must not be empty
// and none may be longer than the first. Values have to lie in 0..255: 256 would be stored as 0.
CWinBmp greyPicture(const std::vector<std::vector<int>>& rows)
{
    CWinBmp bmp;
    bmp.Create(int(rows[0].size()), int(rows.size()), 8);
    uint8_t* const* lines = bmp.GetLineArray();
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            lines[y][x] = uint8_t(rows[y][x]);
    return bmp;
}

std::vector<std::vector<int>> greyRows(const CWinBmp& bmp)
{
    std::vector<std::vector<int>> rows(static_cast<size_t>(bmp.GetHeight()));
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            rows[size_t(y)].push_back(bmp.GetLine(y)[x]);
    return rows;
}

// Neighbouring pixels differ: a step right moves red by 7 and a step down moves it by 1, modulo
// 256. A cut taken one pixel off its origin therefore fails the pixel comparison.
CWinBmp colourPicture(int w, int h)
{
    return imagekit::testing::filledPicture(
        w, h, [](int x, int y) { return qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256); });
}

TEST(PictureFittingTest, DiffusionMatchesTheGoldensOfTheIndependentComputation)
{
    QFile file(kGoldenDir + QStringLiteral("/floyd_steinberg.golden"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray golden = file.readAll();

    QTextStream in(golden);
    int cases = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith(QStringLiteral("case ")))
            continue;
        // A case is one head line and two blocks of h lines, the grey input and the expected
        // output. The head holds the word case, a name, the width, the height and the contrast and
        // brightness slider positions.
        const QStringList head = line.split(QLatin1Char(' '));
        ASSERT_EQ(head.size(), 6) << line.toStdString();
        const int w = head[2].toInt();
        const int h = head[3].toInt();
        // Each call takes the next h lines from the shared stream, so the input must be read
        // before the expected rows.
        const auto readRows = [&] {
            std::vector<std::vector<int>> rows;
            for (int y = 0; y < h; ++y) {
                std::vector<int> row;
                for (const QString& v : in.readLine().split(QLatin1Char(' ')))
                    row.push_back(v.toInt());
                // EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda
                // that returns rows cannot do.
                EXPECT_EQ(int(row.size()), w);
                rows.push_back(row);
            }
            return rows;
        };
        const auto input = readRows();
        const auto expected = readRows();
        SCOPED_TRACE(head[1].toStdString());
        CWinBmp bmp = greyPicture(input);
        lumagraf::FloydSteinberg(bmp, ContrastFactor(head[4].toInt()), Brightness(head[5].toInt()));
        EXPECT_EQ(greyRows(bmp), expected);
        ++cases;
    }
    // Without this a file with no case line would pass, since the loop would compare nothing.
    EXPECT_GT(cases, 0);

    // The goldens are still what the independent computation gives.
    testsupport::expectScriptOutput(kGoldenDir + QStringLiteral("/floyd_steinberg_goldens.py"), {}, golden);
}

TEST(PictureFittingTest, SliderPositionsGiveTheDiffusionsParameters)
{
    EXPECT_NEAR(ContrastFactor(0), 0.1, 1e-12);
    EXPECT_EQ(ContrastFactor(20), 1.0);
    EXPECT_NEAR(ContrastFactor(40), 10.0, 1e-12);
    EXPECT_EQ(Brightness(0), -20);
    EXPECT_EQ(Brightness(20), 0);
    EXPECT_EQ(Brightness(40), 20);

    // Neutral: every tone stays.
    for (int p = 0; p < 256; ++p)
        ASSERT_EQ(lumagraf::ToneMap(p, 1.0, 0), p);
    // Contrast 0 draws every tone close to the middle grey, 40 nearly all
    // to black or white.
    for (int p = 0; p < 256; ++p) {
        // A tenth of the 256 tones is about 26 values, the width of the band 115 to 140.
        EXPECT_GE(lumagraf::ToneMap(p, ContrastFactor(0), 0), 115) << p;
        EXPECT_LE(lumagraf::ToneMap(p, ContrastFactor(0), 0), 140) << p;
        // Tones 116 to 140 are left out: ten times the contrast stretches about 26 tones over the
        // full range, so those near the middle may still come out grey.
        if (p < 116 || p > 140) {
            const int v = lumagraf::ToneMap(p, ContrastFactor(40), 0);
            EXPECT_TRUE(v == 0 || v == 255) << p << " -> " << v;
        }
    }
    // Brightness shifts by 12 grey levels a step, held to 0..255.
    EXPECT_EQ(lumagraf::ToneMap(100, 1.0, Brightness(21)), 112);
    // Twenty steps of 12 make 100 + 240 = 340, held to 255; the next line goes down to 100 - 240 =
    // -140, held to 0.
    EXPECT_EQ(lumagraf::ToneMap(100, 1.0, Brightness(40)), 255);
    EXPECT_EQ(lumagraf::ToneMap(100, 1.0, Brightness(0)), 0);
}

TEST(PictureFittingTest, DistributeErrorSaturates)
{
    struct Case {
        int pixel, error, result;
    };
    // Stored in a byte without a limit, 250 + 10 would wrap to 4 and 5 - 10 to 251. The pairs 1 +
    // 254 and 128 - 128 land exactly on the ends, where nothing needs cutting off.
    const Case cases[] = {{100, 50, 150}, {250, 10, 255}, {5, -10, 0},     {0, 0, 0},
                          {255, 255, 255}, {0, -255, 0},  {128, -128, 0}, {1, 254, 255}};
    for (const Case& c : cases) {
        unsigned char p = static_cast<unsigned char>(c.pixel);
        lumagraf::DistributeError(&p, c.error);
        EXPECT_EQ(p, c.result) << c.pixel << " + " << c.error;
    }
}

TEST(PictureFittingTest, TheThresholdAndUniformPictures)
{
    struct Case {
        const char* name;
        int grey;
        int result; // every pixel
    };
    const Case cases[] = {
        {"128 becomes white", 128, 255}, {"127 becomes black", 127, 0}, {"black stays", 0, 0},
        {"white stays", 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QSize size : {QSize(1, 1), QSize(9, 4)}) {
            // With Floyd-Steinberg's 7/16 to the right, the first 127 turns black and passes on
            // about 55, so its neighbour reaches 182 and turns white. Pure black and white leave
            // no error, so they stay uniform at 9 x 4.
            if (size.width() > 1 && (c.grey == 127 || c.grey == 128))
                continue; // a larger picture diffuses the error on
            CWinBmp bmp = greyPicture(std::vector<std::vector<int>>(size_t(size.height()),
                                                                     std::vector<int>(size_t(size.width()), c.grey)));
            lumagraf::FloydSteinberg(bmp, 1.0, 0);
            for (const auto& row : greyRows(bmp))
                for (const int v : row)
                    ASSERT_EQ(v, c.result);
        }
    }
    // Mid grey all white with the brightness at 40, all black at 0.
    for (const auto& [position, result] : {std::pair{40, 255}, std::pair{0, 0}}) {
        // The shift of 240 takes 128 to 368 or to -112, held to 255 or 0. Neither leaves an error
        // to diffuse, so the whole 8 x 6 picture stays uniform.
        CWinBmp bmp = greyPicture(std::vector<std::vector<int>>(6, std::vector<int>(8, 128)));
        lumagraf::FloydSteinberg(bmp, ContrastFactor(20), Brightness(position));
        for (const auto& row : greyRows(bmp))
            for (const int v : row)
                ASSERT_EQ(v, result) << position;
    }
    CWinBmp colour = colourPicture(3, 3);
    EXPECT_THROW(lumagraf::FloydSteinberg(colour, 1.0, 0), CTextException);
}

TEST(PictureFittingTest, BlackAndWhiteIsA32BitPictureOfBlackAndWhiteAndNeutralSlidersChangeNothing)
{
    const CWinBmp cut = colourPicture(101, 80);
    CWinBmp plain;
    lumagraf::BlackAndWhite(plain, cut, 1.0, 0);
    ASSERT_EQ(plain.GetBitsPerPixel(), 32);
    ASSERT_EQ(QSize(plain.GetWidth(), plain.GetHeight()), QSize(101, 80));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 101; ++x) {
            const QRgb c = plain.GetPixelColor(x, y);
            ASSERT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x << "," << y;
        }
    CWinBmp sliders;
    lumagraf::BlackAndWhite(sliders, cut, ContrastFactor(20), Brightness(20));
    // Whole images can be compared because the middle positions give exactly 1.0 and 0.
    EXPECT_EQ(sliders.image(), plain.image());
    // The same grey diffused by hand.
    CWinBmp grey;
    // This pins BlackAndWhite to three steps: a grey copy, the diffusion on it, and a 32-bit copy
    // of the result.
    grey.CreateGrayscaleCopy(cut);
    lumagraf::FloydSteinberg(grey, 1.0, 0);
    CWinBmp expected;
    expected.CreateCopy(grey, 32);
    EXPECT_EQ(plain.image(), expected.image());
}

TEST(PictureFittingTest, TheCutFitsThePhoneAndNeverEnlarges)
{
    struct Case {
        const char* name;
        QSize picture;
        std::optional<lumagraf::CutRect> rect;
        QSize phone;
        QSize result;
        QPoint origin; // where the result's pixels come from when not resized
        bool resized;
    };
    using R = lumagraf::CutRect;
    // A rectangle is left, top, right, bottom, the last two exclusive, and is clipped to the
    // picture first: 150, -5, 260, 40 on 200 x 100 leaves 50 columns and 40 rows from (150, 0). A
    // cut that still exceeds the phone in width or height is resized to the phone's exact size, so
    // 102 x 10 becomes 101 x 80.
    const Case cases[] = {
        {"whole 200 x 100", {200, 100}, std::nullopt, {101, 80}, {101, 80}, {}, true},
        {"whole 90 x 60 kept", {90, 60}, std::nullopt, {101, 80}, {90, 60}, {0, 0}, false},
        {"exactly the phone size", {101, 80}, std::nullopt, {101, 80}, {101, 80}, {0, 0}, false},
        {"too wide only, aspect dropped", {102, 10}, std::nullopt, {101, 80}, {101, 80}, {}, true},
        {"too high only, aspect dropped", {20, 81}, std::nullopt, {101, 80}, {101, 80}, {}, true},
        {"rectangle inside", {200, 100}, R{10, 20, 60, 70}, {101, 80}, {50, 50}, {10, 20}, false},
        {"rectangle past the edges", {200, 100}, R{150, -5, 260, 40}, {101, 80}, {50, 40}, {150, 0}, false},
        {"rectangle outside: whole picture", {90, 60}, R{100, 70, 120, 90}, {101, 80}, {90, 60}, {0, 0}, false},
        {"rectangle of no size: whole picture", {90, 60}, R{10, 10, 10, 30}, {101, 80}, {90, 60}, {0, 0}, false},
        {"large rectangle resized", {400, 300}, R{0, 0, 300, 200}, {101, 80}, {101, 80}, {}, true},
        {"huge phone, picture kept", {90, 60}, std::nullopt, {INT_MAX, INT_MAX}, {90, 60}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CWinBmp loaded = colourPicture(c.picture.width(), c.picture.height());
        CWinBmp cut;
        lumagraf::CutPicture(cut, loaded, c.rect, c.phone.width(), c.phone.height());
        ASSERT_EQ(QSize(cut.GetWidth(), cut.GetHeight()), c.result);
        EXPECT_EQ(cut.GetBitsPerPixel(), 32);
        if (!c.resized) {
            for (int y = 0; y < c.result.height(); ++y)
                for (int x = 0; x < c.result.width(); ++x)
                    ASSERT_EQ(cut.GetPixelColor(x, y), loaded.GetPixelColor(x + c.origin.x(), y + c.origin.y()));
        }
    }
}

TEST(PictureFittingTest, APhoneSizeTheKitCannotMakeFailsAndKeepsTheCut)
{
    const CWinBmp loaded = colourPicture(200, 100);
    // The 200 x 100 picture exceeds each of these sizes in at least one direction, so a resize to
    // them is needed. The INT_MAX phone in the test above works because a picture that fits is not
    // resized.
    for (const QSize phone : {QSize(0, 80), QSize(101, 0), QSize(-1, 80), QSize(101, -80), QSize(INT_MAX, 1),
                              QSize(40000, 50)}) {
        CWinBmp cut = colourPicture(5, 5);
        // The cut starts with content, so a failing call that had already cleared or resized it
        // would show.
        const QImage before = cut.image();
        EXPECT_THROW(lumagraf::CutPicture(cut, loaded, std::nullopt, phone.width(), phone.height()), CTextException)
            << phone.width() << " x " << phone.height();
        EXPECT_EQ(cut.image(), before);
    }
    CWinBmp cut;
    // The phone size is usable here; the empty picture alone causes the exception.
    EXPECT_THROW(lumagraf::CutPicture(cut, CWinBmp(), std::nullopt, 101, 80), CTextException);
}

} // namespace
