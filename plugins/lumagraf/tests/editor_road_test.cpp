// The whole road of a picture through the editor as the host has it: open a
// photo, draw the cut rectangle, cut, black and white, both sliders, a
// stroke undone and redone, transmit to the simulated phone, read it back,
// delete it; and the close check around unsaved work. The road's pictures
// are compared with goldens computed apart (tests/data/road_goldens.py).

#include "plugins/lumagraf/tests/editor_fixture.h"

#include "platform/imagekit/bmpencoder.h"
#include "platform/testsupport/script_golden.h"

namespace lumagraf::testing {
namespace {

// The BMP file's header fields a phone relies on.
struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0;
    int bits = 0;
    uint32_t size = 0;
};
BmpHeader headerOf(const QByteArray& b)
{
    const auto u32 = [&](int at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                     static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint8_t>(b[at + 3]) << 24);
    };
    if (b.size() < 54 || !b.startsWith("BM"))
        return {};
    return {static_cast<int32_t>(u32(18)), static_cast<int32_t>(u32(22)), static_cast<uint8_t>(b[28]), u32(2)};
}

// What road_goldens.py computed: the cut picture's colours, the black and
// white picture (true for white) and the BMP the phone gets.
struct RoadGolden {
    std::vector<std::vector<QRgb>> cut;
    std::vector<std::vector<bool>> white;
    QByteArray bmp;
};

const QString kRoadGolden = testsupport::sourcePath(QStringLiteral(LUMAGRAF_TEST_DATA)) + QStringLiteral("/road.golden");

RoadGolden readRoadGolden()
{
    RoadGolden g;
    QFile file(kRoadGolden);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return g;
    QString part;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw.trimmed());
        if (line.isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("cut")) || line.startsWith(QStringLiteral("blackwhite")) || line == u"bmp") {
            part = line.section(u' ', 0, 0);
            continue;
        }
        if (part == u"cut") {
            std::vector<QRgb> row;
            for (const QString& c : line.split(u' '))
                row.push_back(0xFF000000u | c.toUInt(nullptr, 16));
            g.cut.push_back(row);
        } else if (part == u"blackwhite") {
            std::vector<bool> row;
            for (const QChar c : line)
                row.push_back(c == u'1');
            g.white.push_back(row);
        } else if (part == u"bmp") {
            g.bmp += QByteArray::fromHex(line.toLatin1());
        }
    }
    return g;
}

// The rows of a picture as colours.
std::vector<std::vector<QRgb>> colours(const imagekit::CWinBmp& picture)
{
    std::vector<std::vector<QRgb>> rows(size_t(picture.GetHeight()));
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            rows[size_t(y)].push_back(0xFF000000u | (picture.GetPixelColor(x, y) & 0xFFFFFF));
    return rows;
}

std::vector<std::vector<QRgb>> blackOrWhite(const std::vector<std::vector<bool>>& white)
{
    std::vector<std::vector<QRgb>> rows;
    for (const auto& line : white) {
        rows.emplace_back();
        for (const bool w : line)
            rows.back().push_back(w ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return rows;
}

class EditorRoadTest : public EditorTest {
protected:
    // The road's photo, by the formula road_goldens.py computes from.
    QString writeRoadPhoto()
    {
        QImage image(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                QRgb c = qRgb(x * 255 / 320, y * 255 / 240, (x + y) * 255 / 560);
                if ((x - 120) * (x - 120) + (y - 100) * (y - 100) <= 40 * 40)
                    c = qRgb(250, 240, 30);
                for (int i = 0; i < 5; ++i)
                    if (y >= 130 && y < 150 && x >= 70 + 30 * i && x < 80 + 30 * i)
                        c = qRgb(0, 0, 0);
                image.setPixel(x, y, c);
            }
        const QString path = home() + QStringLiteral("/road.png");
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST(EditorRoadGoldens, AreWhatTheIndependentComputationGives)
{
    QFile file(kRoadGolden);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    testsupport::expectScriptOutput(testsupport::sourcePath(QStringLiteral(LUMAGRAF_TEST_DATA)) +
                                        QStringLiteral("/road_goldens.py"),
                                    {}, file.readAll());
}

TEST_F(EditorRoadTest, APhotoGoesToThePhoneAsItsOneBitPictureAndComesBack)
{
    setDependencies(QStringLiteral("M62"), {101, 64, 0, 0, 2});
    openEditor();
    EXPECT_EQ(editor().phonePictureSize(), QSize(101, 64));
    EXPECT_EQ(editor().workState(), 0u);

    const RoadGolden golden = readRoadGolden();
    ASSERT_EQ(golden.cut.size(), 64u);
    ASSERT_EQ(golden.white.size(), 64u);
    openFile(writeRoadPhoto());
    ASSERT_EQ(editor().workState(), 1u);
    EXPECT_EQ(editor().currentPicture()->GetWidth(), 320);

    // A rectangle dragged over the photo's middle, then cut.
    drag({at(60, 40), at(120, 80), at(220, 160)});
    click(IDC_CUT);
    ASSERT_EQ(editor().workState(), 2u);
    EXPECT_EQ(editor().currentPicture()->GetWidth(), 101);
    EXPECT_EQ(editor().currentPicture()->GetHeight(), 64);
    // The pixels from (60, 40) up to (220, 160), fitted to the phone.
    EXPECT_EQ(colours(*editor().currentPicture()), golden.cut);

    click(IDC_DITHER);
    ASSERT_EQ(editor().workState(), 3u);
    EXPECT_TRUE(enabled(IDC_BRIGHTNESS));
    EXPECT_EQ(editor().adjustedFlag(), 0);
    // Both sliders one step each, by the keyboard.
    key(IDC_BRIGHTNESS, Qt::Key_Right);
    key(IDC_CONTRAST, Qt::Key_Left);
    EXPECT_EQ(editor().adjustedFlag(), 1);
    // What the sliders now stand for: brightness 21, contrast 19.
    EXPECT_EQ(colours(*editor().currentPicture()), blackOrWhite(golden.white));

    // A stroke with the black pen across the picture's middle.
    click(IDC_PEN);
    ASSERT_EQ(editor().workState(), 4u);
    const imagekit::CWinBmp before = *editor().currentPicture();
    drag({at(10, 32), at(40, 32), at(90, 32)});
    EXPECT_EQ(editor().drawingCount(), 1);
    EXPECT_FALSE(enabled(IDC_BRIGHTNESS));
    const imagekit::CWinBmp stroked = *editor().currentPicture();
    for (int x = 10; x < 90; ++x)
        EXPECT_EQ(stroked.GetLine(32)[x], 0) << x;
    // The point where the button was let go is not drawn.
    EXPECT_EQ(stroked.GetLine(32)[90], before.GetLine(32)[90]);

    click(IDC_UNDO_DRAW);
    EXPECT_EQ(editor().drawingCount(), 0);
    EXPECT_TRUE(enabled(IDC_BRIGHTNESS));
    EXPECT_TRUE(enabled(IDC_REDO_DRAW));
    EXPECT_EQ(editor().currentPicture()->image(), before.image());
    click(IDC_REDO_DRAW);
    EXPECT_EQ(editor().drawingCount(), 1);
    EXPECT_FALSE(enabled(IDC_BRIGHTNESS));
    EXPECT_EQ(editor().currentPicture()->image(), stroked.image());

    // Transmit: the phone holds the drawing as a 1-bit BMP of its size.
    click(IDC_TRANSMIT);
    const QByteArray onPhone = phonePicture();
    const BmpHeader header = headerOf(onPhone);
    EXPECT_EQ(header.width, 101);
    EXPECT_EQ(header.height, 64);
    EXPECT_EQ(header.bits, 1);
    EXPECT_EQ(header.size, static_cast<uint32_t>(onPhone.size()));
    EXPECT_EQ(onPhone.size(), 62 + 64 * 16);
    EXPECT_EQ(onPhone, golden.bmp);
    // A successful send leaves no unsaved work.
    EXPECT_EQ(editor().adjustedFlag(), 0);
    EXPECT_EQ(editor().canvas().GetUnsavedDrawing(), 0);
    EXPECT_EQ(plugin->CloseOK(), 1);

    // Read brings the phone's picture back as the loaded picture: the
    // black and white one with the stroke.
    click(IDC_READ);
    ASSERT_EQ(editor().workState(), 1u);
    EXPECT_EQ(editor().readFlag(), 1);
    std::vector<std::vector<bool>> drawn = golden.white;
    for (int x = 10; x < 90; ++x)
        drawn[32][size_t(x)] = false;
    EXPECT_EQ(colours(*editor().currentPicture()), blackOrWhite(drawn));
    const imagekit::CWinBmp back = *editor().currentPicture();

    // Delete empties the phone; a read then finds no picture.
    click(IDC_DELETE);
    EXPECT_TRUE(phonePicture().isEmpty());
    expectBox(QStringLiteral("No image found!"));
    click(IDC_READ);
    EXPECT_EQ(editor().workState(), 1u);
    EXPECT_EQ(editor().currentPicture()->image(), back.image());
}

TEST_F(EditorRoadTest, ReadInvertsThePictureWhereThePhoneSaysSo)
{
    struct Case {
        int32_t invert;
        bool inverted;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        setDependencies(QStringLiteral("M62"), {101, 64, 0, c.invert, 2});
        imagekit::CWinBmp stored;
        stored.Create(101, 64, 1);
        stored.GetLineArray()[3][0] = 0x80; // one black pixel at (0, 3)
        ASSERT_EQ(rlx::PhoneImage(phoneDir).setPicture(imagekit::encodeBmp(stored)), com::S_OK);
        openEditor();
        click(IDC_READ);
        ASSERT_EQ(editor().workState(), 1u);
        const imagekit::CWinBmp& shown = *editor().currentPicture();
        EXPECT_EQ(qGray(shown.GetPixelColor(0, 3)), c.inverted ? 255 : 0) << c.invert;
        EXPECT_EQ(qGray(shown.GetPixelColor(1, 3)), c.inverted ? 0 : 255) << c.invert;
        closeEditor();
    }
}

TEST_F(EditorRoadTest, APhoneThatInvertsWhatItHandsBackGivesTheSentPictureBack)
{
    rlx::PhoneDescription inverting;
    inverting.model = QStringLiteral("K71");
    inverting.pictureInverted = true;
    const QString dir = home() + QStringLiteral("/inverting");
    rlx::PhoneImage::create(dir, inverting);
    rlx::registerServer(dir);
    setDependencies(QStringLiteral("K71"), {101, 64, 0, 1, 2});
    openEditor(QStringLiteral("K71"));
    openFile(writePhoto(QStringLiteral("photo.png")));
    click(IDC_CUT);
    click(IDC_DITHER);
    const imagekit::CWinBmp sent = *editor().currentPicture();
    click(IDC_TRANSMIT);
    click(IDC_READ);
    ASSERT_EQ(editor().workState(), 1u);
    EXPECT_EQ(editor().currentPicture()->image(), sent.image());
}

TEST_F(EditorRoadTest, TheCloseCheckAsksAboutUnsavedWorkAndHonoursBothAnswers)
{
    setDependencies(QStringLiteral("M62"), {});
    openEditor();
    openFile(writePhoto(QStringLiteral("photo.png")));
    // An opened picture is no unsaved work; cut and turned black and white
    // it is, until it is sent or saved.
    EXPECT_EQ(plugin->CloseOK(), 1);
    click(IDC_CUT);
    click(IDC_DITHER);
    expectBox(QStringLiteral("unsaved changes in the Lumagraf will be lost"), msgbox::vbNo);
    EXPECT_EQ(plugin->CloseOK(), 0);
    click(IDC_PEN);
    drag({at(5, 5), at(30, 20)});
    ASSERT_EQ(editor().canvas().GetUnsavedDrawing(), 1);
    expectBox(QStringLiteral("unsaved changes in the Lumagraf will be lost"), msgbox::vbNo);
    EXPECT_EQ(plugin->CloseOK(), 0);
    expectBox(QStringLiteral("unsaved changes in the Lumagraf will be lost"), msgbox::vbYes);
    EXPECT_EQ(plugin->CloseOK(), 1);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().title, QStringLiteral("CVN 5.0 (Lumagraf)"));
    // Undo stroke keeps the drawing unsaved; the pipeline's Undo drops it,
    // back to the cut picture, still unsaved; Undo again back to the
    // picture as opened, nothing unsaved.
    click(IDC_UNDO_DRAW);
    expectBox(QStringLiteral("unsaved changes"), msgbox::vbYes);
    EXPECT_EQ(plugin->CloseOK(), 1);
    click(IDC_UNDO);
    EXPECT_EQ(editor().workState(), 2u);
    expectBox(QStringLiteral("unsaved changes"), msgbox::vbYes);
    EXPECT_EQ(plugin->CloseOK(), 1);
    click(IDC_UNDO);
    EXPECT_EQ(editor().workState(), 1u);
    EXPECT_EQ(plugin->CloseOK(), 1);
}

} // namespace
} // namespace lumagraf::testing
