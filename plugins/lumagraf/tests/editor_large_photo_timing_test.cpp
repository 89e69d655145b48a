// A 108-megapixel phone photo (12000 x 9000, beyond the kit's 64 M pixels)
// through the editor as the host has it: opened reduced to 9000 x 6750, the
// largest eighth of it within the limit, with the title line saying so; cut,
// black and white, sent to the simulated phone. Heavy (the photo alone is
// 432 MB to make), so it runs under the slow label.

#include "plugins/lumagraf/tests/editor_fixture.h"

#include "platform/imagekit/bmpencoder.h"
#include "plugins/lumagraf/picture_fitting.h"

#include <QImageWriter>

namespace lumagraf::testing {
namespace {

class EditorLargePhotoTest : public EditorTest {};

TEST_F(EditorLargePhotoTest, A108MegapixelPhotoOpensReducedAndGoesToThePhone)
{
    const QString path = home() + QStringLiteral("/phone-photo.jpg");
    {
        // Colour fields with a disc, so that the cut picture has something to show.
        QImage photo(12000, 9000, QImage::Format_RGB32);
        ASSERT_FALSE(photo.isNull());
        for (int y = 0; y < photo.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int dx = x - 6000;
                const int dy = y - 4500;
                const bool disc = dx * dx + dy * dy < 3000 * 3000;
                row[x] = disc ? qRgb(250, 240, 30) : qRgb(x * 255 / 12000, y * 255 / 9000, 90);
            }
        }
        QImageWriter writer(path, "jpeg");
        writer.setQuality(85);
        ASSERT_TRUE(writer.write(photo));
    }
    setDependencies(QStringLiteral("M62"), {});
    openEditor();
    openFile(path);
    ASSERT_EQ(editor().workState(), 1u);
    const imagekit::CWinBmp loaded = *editor().currentPicture();
    EXPECT_EQ(loaded.GetWidth(), 9000);
    EXPECT_EQ(loaded.GetHeight(), 6750);
    EXPECT_EQ(editor().loadedNote(), QStringLiteral("Opened at 9000 x 6750 of its 12000 x 9000 pixels"));
    // The photo's middle is the disc's yellow; its corner the dark field.
    EXPECT_GT(qRed(loaded.GetPixelColor(4500, 3375)), 230);
    EXPECT_LT(qRed(loaded.GetPixelColor(10, 10)), 30);
    grab(QStringLiteral("lumagraf_108_megapixels_opened"));

    // A cut rectangle dragged over the middle, the part the canvas shows.
    drag({at(4400, 3300), at(4700, 3500)});
    click(IDC_CUT);
    ASSERT_EQ(editor().workState(), 2u);
    imagekit::CWinBmp wanted;
    CutPicture(wanted, loaded, CutRect{4400, 3300, 4700, 3500}, 101, 64);
    EXPECT_EQ(editor().currentPicture()->image(), wanted.image());
    click(IDC_DITHER);
    ASSERT_EQ(editor().workState(), 3u);
    imagekit::CWinBmp blackAndWhite;
    BlackAndWhite(blackAndWhite, wanted, 1.0, 0.0);
    EXPECT_EQ(editor().currentPicture()->image(), blackAndWhite.image());
    grab(QStringLiteral("lumagraf_108_megapixels_black_white"));
    imagekit::CWinBmp expected;
    expected.CreateCopy(blackAndWhite, 1);
    click(IDC_TRANSMIT);
    EXPECT_EQ(phonePicture(), imagekit::encodeBmp(expected));
}

} // namespace
} // namespace lumagraf::testing
