// Decoding picture files: every format and depth against reference pixels
// (tests/data, written by make_fixtures.py), pictures beyond the kit's
// limits read reduced, and files that must fail with a reason.

#include "platform/imagekit/decoder.h"
#include "platform/imagekit/winbmp.h"
#include "platform/system/testing/plain_user.h"
#include "platform/system/testing/waiting_pipe.h"
#include "platform/testsupport/testenv.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <cstdlib>
#include <sys/resource.h>

namespace {

using imagekit::CTextException;
using imagekit::CWinBmp;

QString data(const char* name)
{
    return testsupport::sourcePath(QStringLiteral(IMAGEKIT_DATA "/")) + QString::fromUtf8(name);
}

// A plain PPM (P3) file as rows of colours.
std::vector<std::vector<QRgb>> readPpm(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QTextStream in(&file);
    QString magic;
    int w = 0;
    int h = 0;
    int max = 0;
    in >> magic >> w >> h >> max;
    std::vector<std::vector<QRgb>> rows(static_cast<size_t>(h), std::vector<QRgb>(static_cast<size_t>(w)));
    for (auto& row : rows)
        for (QRgb& c : row) {
            int r = 0;
            int g = 0;
            int b = 0;
            in >> r >> g >> b;
            c = qRgb(r, g, b);
        }
    return rows;
}

// The largest difference of one channel between the picture and the
// reference; -1 when the sizes differ.
int largestDifference(const CWinBmp& bmp, const std::vector<std::vector<QRgb>>& ref)
{
    if (bmp.GetHeight() != int(ref.size()) || bmp.GetWidth() != int(ref[0].size()))
        return -1;
    int worst = 0;
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x) {
            const QRgb a = bmp.GetPixelColor(x, y);
            const QRgb b = ref[size_t(y)][size_t(x)];
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    return worst;
}

TEST(DecodeTest, EveryFormatAndDepthGivesTheReferencePixelsAt32Bits)
{
    struct Case {
        const char* file;
        const char* reference;
        int tolerance; // JPEG loses a little
    };
    const Case cases[] = {
        {"bmp-1bit.bmp", "ref-mono.ppm", 0},
        {"bmp-4bit.bmp", "ref-pal16.ppm", 0},
        {"bmp-8bit.bmp", "ref-pal256.ppm", 0},
        {"bmp-8bit-rle.bmp", "ref-pal256.ppm", 0},
        {"bmp-24bit.bmp", "ref-colour.ppm", 0},
        {"bmp-24bit-top-down.bmp", "ref-colour.ppm", 0},
        {"bmp-32bit.bmp", "ref-colour.ppm", 0},
        {"bmp-32bit-alpha.bmp", "ref-colour-over-white.ppm", 1},
        {"png-rgb.png", "ref-colour.ppm", 0},
        {"png-grey.png", "ref-grey.ppm", 0},
        {"png-palette.png", "ref-pal16.ppm", 0},
        {"png-rgba.png", "ref-colour-over-white.ppm", 1},
        {"gif-palette.gif", "ref-pal16.ppm", 0},
        {"gif-animated.gif", "ref-pal256.ppm", 0},
        {"jpeg-colour.jpg", "ref-smooth.ppm", 6},
        {"jpeg-grey.jpg", "ref-grey.ppm", 4},
        {"jpeg-orientation-mark.jpg", "ref-smooth-turned.ppm", 6}, // stands as shot
        {"tiff-rgb-lzw.tif", "ref-colour.ppm", 0},
        {"tiff-palette.tif", "ref-pal16.ppm", 0},
        {"tiff-bilevel.tif", "ref-bw.ppm", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CWinBmp bmp;
        try {
            imagekit::decodeFile(data(c.file), bmp);
        } catch (const CTextException& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(bmp.GetBitsPerPixel(), 32);
        const int diff = largestDifference(bmp, readPpm(data(c.reference)));
        EXPECT_GE(diff, 0) << "size " << bmp.GetWidth() << " x " << bmp.GetHeight();
        EXPECT_LE(diff, c.tolerance);
    }
}

TEST(DecodeTest, OtherDepthsAreCopiesOfThe32BitPicture)
{
    for (const int bits : {1, 8}) {
        CWinBmp decoded;
        imagekit::decodeFile(data("png-rgb.png"), decoded, bits);
        CWinBmp full;
        imagekit::decodeFile(data("png-rgb.png"), full);
        CWinBmp expected;
        expected.CreateCopy(full, bits);
        ASSERT_EQ(decoded.GetBitsPerPixel(), bits);
        EXPECT_EQ(decoded.image(), expected.image()) << bits;
    }
}

TEST(DecodeTest, TheContentDecidesTheFormatNotTheName)
{
    QTemporaryDir dir;
    const QString misnamed = dir.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(QFile::copy(data("png-rgb.png"), misnamed));
    CWinBmp bmp;
    imagekit::decodeFile(misnamed, bmp);
    EXPECT_EQ(largestDifference(bmp, readPpm(data("ref-colour.ppm"))), 0);

    QFile file(data("gif-palette.gif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    imagekit::decodeBytes(file.readAll(), bmp);
    EXPECT_EQ(largestDifference(bmp, readPpm(data("ref-pal16.ppm"))), 0);
}

TEST(DecodeTest, AJpegBeyondTheLimitsIsReadAtTheLargestEighthWithinThem)
{
    struct Case {
        QSize stored;
        std::optional<QSize> reading;
    };
    const Case cases[] = {
        {QSize(4000, 3000), QSize(4000, 3000)},   // within: itself
        {QSize(32768, 2048), QSize(32768, 2048)}, // 64 M pixels exactly
        {QSize(12000, 9000), QSize(9000, 6750)},  // 6/8; 7/8 would hold 82 M pixels
        {QSize(40000, 16), QSize(30000, 12)},     // 7/8 is still too wide
        {QSize(40001, 17), QSize(30001, 13)},     // each side rounded up, as the reader does
        {QSize(65000, 65000), QSize(8125, 8125)}, // 1/8
        {QSize(65535, 65535), QSize(8192, 8192)}, // 1/8 holds exactly the limit
        {QSize(100000, 100000), std::nullopt},    // even 1/8 is too large
        {QSize(0, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.width() << " x " << c.stored.height());
        EXPECT_EQ(imagekit::readingSize(c.stored), c.reading);
    }
}

// A panorama too wide for the kit, with smooth colours across it.
QImage panorama(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, 40 + y * 150 / height, 255 - x * 255 / width));
    return image;
}

TEST(DecodeTest, AJpegBeyondTheLimitsIsReadReducedAndOtherFormatsAreRefused)
{
    QTemporaryDir dir;
    const QImage wide = panorama(40000, 16);
    const QString jpeg = dir.filePath(QStringLiteral("wide.jpg"));
    const QString png = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(jpeg, "jpeg", 95));
    ASSERT_TRUE(wide.save(png, "png"));

    CWinBmp bmp;
    const imagekit::Decoded decoded = imagekit::decodeFile(jpeg, bmp);
    EXPECT_EQ(decoded.full, QSize(40000, 16));
    EXPECT_EQ(decoded.read, QSize(30000, 12));
    EXPECT_TRUE(decoded.reduced());
    ASSERT_EQ(bmp.GetWidth(), 30000);
    ASSERT_EQ(bmp.GetHeight(), 12);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 32);
    // The picture itself, reduced: each pixel near the one it stands for.
    int worst = 0;
    for (int y = 0; y < 12; y += 3)
        for (int x = 0; x < 30000; x += 997) {
            const QRgb got = bmp.GetPixelColor(x, y);
            const QRgb want = wide.pixel(x * 4 / 3 + 1, y * 4 / 3 + 1);
            worst = std::max({worst, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                              std::abs(qBlue(got) - qBlue(want))});
        }
    EXPECT_LE(worst, 12);

    // Within the limits nothing is reduced.
    const imagekit::Decoded small = imagekit::decodeFile(data("jpeg-colour.jpg"), bmp);
    EXPECT_FALSE(small.reduced());
    EXPECT_EQ(small.full, QSize(bmp.GetWidth(), bmp.GetHeight()));

    // A PNG reader would take the whole picture first: refused as before.
    bmp.Create(3, 2, 32);
    const QImage before = bmp.image();
    try {
        imagekit::decodeFile(png, bmp);
        ADD_FAILURE() << "decoded";
    } catch (const CTextException& e) {
        EXPECT_TRUE(e.GetText().contains(QLatin1String("40000 x 16"))) << e.what();
    }
    EXPECT_EQ(bmp.image(), before);
}

TEST(DecodeTest, AReducedPhotoStandsAsShotAndTellsItsSizeAsItStands)
{
    // The panorama with the orientation mark 6 of the fixture: it stands 16 wide and 40000 high.
    QFile marked(data("jpeg-orientation-mark.jpg"));
    ASSERT_TRUE(marked.open(QIODevice::ReadOnly));
    const QByteArray app1 = marked.readAll().mid(2, 2 + 0x22);
    ASSERT_TRUE(app1.startsWith("\xff\xe1"));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(panorama(40000, 16).save(&buffer, "jpeg", 95));
    }
    bytes.insert(2, app1);
    CWinBmp bmp;
    const imagekit::Decoded decoded = imagekit::decodeBytes(bytes, bmp);
    EXPECT_EQ(decoded.full, QSize(16, 40000));
    EXPECT_EQ(decoded.read, QSize(12, 30000));
    EXPECT_EQ(bmp.GetWidth(), 12);
    EXPECT_EQ(bmp.GetHeight(), 30000);
}

// A JPEG stored progressively is decoded whole before it can be reduced:
// beyond the limits it is refused at once, however few its bytes, and the
// picture in the window stays; within them it reads as any other.
TEST(DecodeTest, AProgressiveJpegIsReadReducedNeverBeyondTheLimits)
{
    const auto progressive = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(true);
        EXPECT_TRUE(writer.write(image));
        return bytes;
    };
    // 37 bytes asking for 65000 x 65000 pixels in progressive scans.
    const QByteArray tiny = QByteArray::fromBase64("/9j/wgARCP3o/egDAREAAhEAAxEA/9oADAMBAAIRAxEAPwD/2Q==");
    for (const QByteArray& bytes : {progressive(panorama(40000, 16)), tiny}) {
        CWinBmp bmp;
        bmp.Create(3, 2, 32);
        const QImage before = bmp.image();
        try {
            imagekit::decodeBytes(bytes, bmp);
            ADD_FAILURE() << "decoded";
        } catch (const CTextException& e) {
            EXPECT_TRUE(e.GetText().contains(QLatin1String("stored progressively"))) << e.what();
        }
        EXPECT_EQ(bmp.image(), before);
    }
    CWinBmp bmp;
    const imagekit::Decoded small = imagekit::decodeBytes(progressive(panorama(300, 40)), bmp);
    EXPECT_FALSE(small.reduced());
    EXPECT_EQ(bmp.GetWidth(), 300);
    EXPECT_EQ(bmp.GetHeight(), 40);
}

// Peak memory of this process so far, in MB.
long peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

TEST(DecodeTest, FilesThatCannotBeDecodedFailWithTheFileAndAReasonAndLeaveThePicture)
{
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QFile png(data("png-rgb.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = png.readAll();
    const QString unreadable = write("unreadable.png", pngBytes);
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    // A BMP of 1000 bytes whose header gives 8192 x 8192 pixels of 24 bits.
    QByteArray bmp(1000, '\0');
    const auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, bmp.data() + at); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 1000);
    put32(10, 54);
    put32(14, 40);
    put32(18, 8192);
    put32(22, 8192);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(24, bmp.data() + 28);

    struct Case {
        QString path;
        const char* reason; // part of the text, besides the file's name
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.png")), "File not found"},
        {unreadable, "cannot be read: Permission denied"},
        {write("cut-short.bmp", bmp), "cut off"},
        {write("empty.png", {}), ""},
        {write("text.jpg", "This is not a picture.\n"), ""},
        {write("cut-short.png", pngBytes.left(pngBytes.size() / 2)), ""},
        {data("huge.bmp"), "16000 x 16000"},
        {data("huge-top-down.bmp"), "13000000 x 5"},
        {data("huge.png"), "60000 x 60000"},
        {data("huge.gif"), "65535 x 65535"},
        {data("huge.jpg"), "65000 x 65000"},
        {data("huge.tif"), "100000 x 100000"},
    };
    const long peakBefore = peakMegabytes();
    // File modes count as for any user, also where the tests run as root.
    const systemtesting::PlainUserThread plainUser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CWinBmp bmp;
        bmp.Create(3, 2, 32);
        const QImage before = bmp.image();
        try {
            imagekit::decodeFile(c.path, bmp);
            ADD_FAILURE() << "decoded";
        } catch (const CTextException& e) {
            EXPECT_TRUE(e.GetText().startsWith(QDir::toNativeSeparators(c.path) + QStringLiteral(": ")))
                << e.what();
            EXPECT_GT(e.GetText().size(), c.path.size() + 2) << "no reason given";
            EXPECT_TRUE(e.GetText().contains(QLatin1String(c.reason))) << e.what();
        }
        EXPECT_EQ(bmp.image(), before);
    }
    // None of the huge headers made the kit take their memory.
    EXPECT_LT(peakMegabytes() - peakBefore, 64);
}

// A pipe's name typed as a picture's: opening it for reading would wait
// until some program writes into it.
TEST(DecodeTest, APipeIsRefusedAtOnceWithoutWaitingForAWriter)
{
    QTemporaryDir dir;
    systemtesting::WaitingPipe pipe(dir.filePath(QStringLiteral("picture.png")));
    ASSERT_TRUE(pipe.made());
    CWinBmp bmp;
    bmp.Create(3, 2, 32);
    const QImage before = bmp.image();
    QString text;
    EXPECT_TRUE(pipe.endsWithoutWriter([&] {
        try {
            imagekit::decodeFile(pipe.path(), bmp);
            text = QStringLiteral("decoded");
        } catch (const CTextException& e) {
            text = e.GetText();
        }
    })) << "the decode waited for a writer";
    EXPECT_TRUE(text.startsWith(QDir::toNativeSeparators(pipe.path()) + QStringLiteral(": "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("no plain file"))) << text.toStdString();
    EXPECT_EQ(bmp.image(), before);
}

} // namespace
