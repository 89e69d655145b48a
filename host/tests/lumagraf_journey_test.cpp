// The picture editor as a person meets it: the host started as "./run suite"
// starts it on the phone it makes, on a real X server, every step a click, a
// drag or a key through the window system. After each step the phone image
// and the registry say what reached the phone. In English and in German.
// A pipe named as a picture is refused at once; those steps run offscreen
// too.

#include "host/tests/host_journey.h"
#include "platform/system/testing/waiting_pipe.h"
#include "plugins/lumagraf/lumagraf.h"
#include "plugins/sonaris/sonaris_ids.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <optional>

namespace lumagrafjourney {

using namespace lumagraf;

class LumagrafJourney : public hostjourney::LanguageJourney {
protected:
    LumagrafJourney() : LanguageJourney("lumagraf") {}
    // A colourful photo with a sun and dark bars.
    QString writePhoto() const
    {
        QImage image(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                image.setPixel(x, y, qRgb(x * 255 / 320, y * 255 / 240, (x + y) * 255 / 560));
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 240, 30));
        p.drawEllipse(QRect(80, 60, 106, 80));
        p.setBrush(Qt::black);
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRect(32 + i * 53, 180, 13, 40));
        p.end();
        const QString path = home() + QStringLiteral("/photo.png");
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The BMP header fields a phone relies on: width, height, bits, size.
    static std::array<int, 4> bmpHeader(const QByteArray& b)
    {
        const auto u32 = [&](int at) {
            return static_cast<int>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                    static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint8_t>(b[at + 3]) << 24);
        };
        if (b.size() < 54 || !b.startsWith("BM"))
            return {};
        return {u32(18), u32(22), static_cast<uint8_t>(b[28]), u32(2)};
    }
};

TEST_P(LumagrafJourney, OpenCutDitherDrawSendReadAndDelete)
{
    const QString model = QStringLiteral("M62");
    const QString photo = writePhoto();
    startHost(GetParam().id);
    // The phone's picture settings as the host wrote them for its model.
    EXPECT_EQ(phoneDependency(model, "BitmapSizeX"), 101u);
    EXPECT_EQ(phoneDependency(model, "BitmapSizeY"), 64u);
    EXPECT_EQ(phoneDependency(model, "DisplayIsColored"), 0u);
    EXPECT_EQ(phoneDependency(model, "InvertAfterRead"), 0u);
    EXPECT_EQ(phoneDependency(model, "ColorDepth"), 2u);
    EXPECT_FALSE(phoneHas(QStringLiteral("picture.bmp")));
    EXPECT_TRUE(enabled(id(IDC_OPEN)));
    EXPECT_FALSE(enabled(id(IDC_CUT)));
    picture(shot("1_start"));

    // Open: the photo's name typed into the open dialog, then Enter. The
    // script's next command runs once the dialog is shown (inside its loop).
    run({QStringLiteral("click ") + id(IDC_OPEN)});
    picture(shot("2_open_dialog"));
    run({QStringLiteral("type ") + photo, QStringLiteral("key Return")});
    EXPECT_TRUE(enabled(id(IDC_CUT)));
    EXPECT_FALSE(phoneHas(QStringLiteral("picture.bmp")));
    picture(shot("3_opened"));

    // A rectangle dragged over the photo's sun and bars (the photo lies in
    // the canvas's middle), then cut to the phone's size.
    run({QStringLiteral("drag %1 170 100 350 230").arg(IDC_CANVAS)});
    picture(shot("4_rectangle"));
    run({QStringLiteral("click ") + id(IDC_CUT)});
    EXPECT_TRUE(enabled(id(IDC_DITHER)));
    EXPECT_FALSE(enabled(id(IDC_BRIGHTNESS)));
    picture(shot("5_cut"));

    // Black and white, a little brighter.
    run({QStringLiteral("click ") + id(IDC_DITHER)});
    ASSERT_TRUE(enabled(id(IDC_BRIGHTNESS)));
    const int brightness = stateValue(id(IDC_BRIGHTNESS), QStringLiteral("value")).toInt();
    run({QStringLiteral("slide %1 %2").arg(IDC_BRIGHTNESS).arg(brightness + 6)});
    EXPECT_GT(stateValue(id(IDC_BRIGHTNESS), QStringLiteral("value")).toInt(), brightness);
    EXPECT_FALSE(phoneHas(QStringLiteral("picture.bmp")));
    picture(shot("6_dithered"));

    // A stroke of the black pen across the picture in the canvas's middle;
    // Undo drawing is then there.
    run({QStringLiteral("click ") + id(IDC_PEN), QStringLiteral("drag %1 225 165 310 185").arg(IDC_CANVAS)});
    EXPECT_TRUE(enabled(id(IDC_UNDO_DRAW)));
    picture(shot("7_drawn"));
    // Closing now asks about the drawing first, in the picture editor's
    // name; No keeps the host open and asks nothing more.
    const QString asked = run({QStringLiteral("answer 7"), QStringLiteral("close")});
    EXPECT_EQ(asked.count(QStringLiteral("box:")), 1) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral(" (Lumagraf)] "))) << asked.toStdString();

    // Send: the phone holds a 1-bit BMP of its picture size.
    run({QStringLiteral("click ") + id(IDC_TRANSMIT)});
    const QByteArray sent = phoneFile(QStringLiteral("picture.bmp"));
    EXPECT_EQ(bmpHeader(sent), (std::array<int, 4>{101, 64, 1, 62 + 64 * 16}));
    EXPECT_EQ(sent.size(), 62 + 64 * 16);
    picture(shot("8_sent"));

    // Read brings it back without a complaint; the phone keeps it.
    const QString read = run({QStringLiteral("click ") + id(IDC_READ)});
    EXPECT_FALSE(read.contains(QStringLiteral("box:"))) << read.toStdString();
    EXPECT_EQ(phoneFile(QStringLiteral("picture.bmp")), sent);
    picture(shot("9_read"));

    // Delete empties the phone; a read then finds no picture.
    run({QStringLiteral("click ") + id(IDC_DELETE)});
    EXPECT_FALSE(phoneHas(QStringLiteral("picture.bmp")));
    const QString none = run({QStringLiteral("click ") + id(IDC_READ)});
    EXPECT_TRUE(none.contains(QStringLiteral("box:"))) << none.toStdString();
    picture(shot("10_deleted"));
    EXPECT_EQ(phoneDependency(model, "BitmapSizeX"), 101u);

    // Another phone of the model, chosen in the host's Phone menu: what is
    // sent now reaches that phone, not the first one.
    const QString second = home() + QStringLiteral("/phone2");
    rlx::PhoneImage::create(second);
    run({QStringLiteral("phone ") + second, QStringLiteral("click ") + id(IDC_TRANSMIT)});
    EXPECT_EQ(bmpHeader(fileBytes(second + QStringLiteral("/picture.bmp"))), (std::array<int, 4>{101, 64, 1, 62 + 64 * 16}));
    EXPECT_FALSE(phoneHas(QStringLiteral("picture.bmp")));

    // The ring-tone plug-in asks about its unsaved work; yes ends the host.
    EXPECT_EQ(closeHost({6, 6}), 0);
}

// A pipe named as a picture, where opening it for reading would wait for a
// writer and hold the host's window for good: typed into the open dialog
// (the dialog starts in the pipe's folder), or the suite's start picture.
// The editor refuses it at once and keeps what it showed; the host goes on.
class LumagrafAnyScreen : public hostjourney::HostJourney {
protected:
    LumagrafAnyScreen() : HostJourney(true) {}
    void SetUp() override
    {
        HostJourney::SetUp();
        m_pipe.emplace(home() + QStringLiteral("/pipe.png"));
        ASSERT_TRUE(m_pipe->made());
    }
    QString pipe() const { return m_pipe->path(); }
    static void setStartPicture(const QString& path)
    {
        ASSERT_TRUE(registrytesting::setRegistryText(registry::suiteKey(QStringLiteral("Lumagraf")),
                                                     QStringLiteral("StartPicture"), path));
    }
    static QString control(int id) { return QString::number(id); }

private:
    std::optional<systemtesting::WaitingPipe> m_pipe;
};

TEST_F(LumagrafAnyScreen, APipeTypedAsThePictureIsRefusedAtOnceAndTheEditorKeepsItsPicture)
{
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(qRgb(200, 120, 40));
    const QString photoPath = home() + QStringLiteral("/photo.png");
    ASSERT_TRUE(photo.save(photoPath));
    setStartPicture(photoPath);
    startHost(std::nullopt, home());
    ASSERT_TRUE(enabled(control(IDC_CUT))) << "the start picture is shown";

    const QString open = QStringLiteral("click %1").arg(IDC_OPEN);
    const QString refused = run({open, QStringLiteral("type pipe.png"), QStringLiteral("key Return")});
    ASSERT_FALSE(HasFailure()) << "the host waits for the pipe";
    EXPECT_EQ(refused.count(QStringLiteral("box:")), 1) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("box: [CVN 5.0] Format of specified file is not supported!")))
        << refused.toStdString();
    EXPECT_TRUE(enabled(control(IDC_CUT)));

    // The host answers: the dialog opens again and Escape closes it.
    EXPECT_FALSE(run({open, QStringLiteral("key Escape")}).contains(QStringLiteral("box:")));
    run({QStringLiteral("click %1").arg(IDC_CUT)});
    EXPECT_TRUE(enabled(control(IDC_DITHER)));
    EXPECT_EQ(closeHost({6, 6}), 0);
}

TEST_F(LumagrafAnyScreen, APipeAsTheStartPictureLeavesTheEditorEmptyAndTheHostStarts)
{
    setStartPicture(pipe());
    startHost();
    ASSERT_FALSE(HasFailure()) << "the host waits for the pipe";
    EXPECT_TRUE(enabled(control(IDC_OPEN)));
    EXPECT_FALSE(enabled(control(IDC_CUT)));
    EXPECT_EQ(closeHost({6, 6}), 0);
}

// Closing the host asks each plug-in about its own unsaved work, and only
// where there is some: an untouched host closes without a question; a
// picture cut and turned black and white is named by the picture editor's
// question alone, whose No keeps the host open.
class CloseQuestions : public LumagrafAnyScreen, public ::testing::WithParamInterface<hostjourney::Language> {};

TEST_P(CloseQuestions, NameTheWorkThereIsAndNoOther)
{
    startHost(GetParam().id);
    EXPECT_EQ(closeHost({6, 6}), 0);
    EXPECT_EQ(output().count(QStringLiteral("box:")), 0) << output().toStdString();

    QImage photo(80, 60, QImage::Format_RGB32);
    photo.fill(qRgb(200, 120, 40));
    const QString photoPath = home() + QStringLiteral("/photo.png");
    ASSERT_TRUE(photo.save(photoPath));
    setStartPicture(photoPath);
    startHost(GetParam().id);
    run({QStringLiteral("click %1").arg(IDC_CUT), QStringLiteral("click %1").arg(IDC_DITHER)});
    ASSERT_TRUE(enabled(control(IDC_BRIGHTNESS))) << "the picture is black and white";
    run({QStringLiteral("grab ") +
         testsupport::screenshotPath(QStringLiteral("host_close_question_") + QString::fromLatin1(GetParam().tag))});
    const QString kept = run({QStringLiteral("answer 7"), QStringLiteral("close")});
    EXPECT_EQ(kept.count(QStringLiteral("box:")), 1) << kept.toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("(Lumagraf)] "))) << kept.toStdString();
    EXPECT_TRUE(enabled(control(IDC_BRIGHTNESS))) << "No keeps the host and the picture";
    EXPECT_EQ(closeHost({6, 6}), 0);
    EXPECT_EQ(output().count(QStringLiteral("box:")), 2) << output().toStdString();
    EXPECT_EQ(output().count(QStringLiteral("(Lumagraf)] ")), 2) << output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CloseQuestions, ::testing::ValuesIn(hostjourney::kLanguages),
                         hostjourney::languageName);

// A plug-in behind another tab is hidden: the ring-tone editor, hidden at
// the start, takes up the phone's name when its tab is chosen; the picture
// editor speaks only on its own tab: the phone gone while another plug-in's
// tab is in front gives no picture message there; the message comes when the
// editor's tab is chosen, in the suite's language.
class EditorBehindATab : public hostjourney::HostJourney,
                         public ::testing::WithParamInterface<hostjourney::Language> {
protected:
    EditorBehindATab() : HostJourney(true) {}
};

TEST_P(EditorBehindATab, TakesThePhoneAndSaysNothingUntilItsTabIsChosen)
{
    const hostjourney::Language& language = GetParam();
    const QString message = language.id == 0x0407 ? QStringLiteral("Bitte schließen Sie das Telefon an")
                                                   : QStringLiteral("Please connect the phone");
    startHost(language.id);
    EXPECT_FALSE(run({QStringLiteral("tab 1")}).contains(QStringLiteral("box:")));
    EXPECT_TRUE(state(QString::number(sonaris::IDC_READ)).startsWith(QStringLiteral("enabled")));
    const QString gone = run({QStringLiteral("nophone")});
    EXPECT_FALSE(gone.contains(QStringLiteral("box:"))) << gone.toStdString();
    EXPECT_TRUE(state(QString::number(sonaris::IDC_READ)).startsWith(QStringLiteral("disabled")));
    const QString chosen = run({QStringLiteral("tab 0")});
    EXPECT_EQ(chosen.count(QStringLiteral("box:")), 1) << chosen.toStdString();
    EXPECT_TRUE(chosen.contains(message)) << chosen.toStdString();
    EXPECT_EQ(closeHost(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorBehindATab, ::testing::ValuesIn(hostjourney::kLanguages),
                         hostjourney::languageName);

INSTANTIATE_TEST_SUITE_P(Languages, LumagrafJourney, ::testing::ValuesIn(hostjourney::kLanguages),
                         hostjourney::languageName);

} // namespace lumagrafjourney
