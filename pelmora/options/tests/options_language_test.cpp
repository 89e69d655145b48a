// The language choice: the fifteen languages with their codes and flags,
// the flag clicks, and the options dialog shown alone in a silent run.

#include "pelmora/options/options_languages.h"
#include "pelmora/options/tests/options_fixture.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/screen.h"

#include <QImage>
#include <QSet>
#include <QTimer>

namespace {

// Uses the fixture unchanged; the class of its own gives these tests their own suite name.
class OptionsLanguageTest : public OptionsFixture {};

// Walks the expected rows and the language table side by side, so the order is checked along with
// the contents.
TEST_F(OptionsLanguageTest, FifteenLanguagesWithCodesCaptionsAndFlags)
{
    struct Row {
        const char* option;
        const char* code;
        const char* caption;
        bool flag;
    };
    const Row rows[] = {
        {"dänisch_option", "0406", "Danish", true},       {"deutsch_option", "0407", "German", true},
        {"englisch_option", "0809", "English", true},     {"finnisch_option", "040B", "Finnish", true},
        {"franzoesisch_option", "040C", "French", true},  {"italienisch_option", "0410", "Italian", true},
        {"katalanisch_option", "0403", "Catalan", true},  {"niederländisch_option", "0413", "Dutch", true},
        {"norwegisch_option", "0814", "Norwegian", true}, {"portugiesisch_option", "0816", "Portuguese", true},
        {"schwedisch_option", "041D", "Swedish", true},   {"spanisch_option", "0C0A", "Spanish", true},
        {"tuerkisch_option", "041F", "Turkish", true},    {"chinsimp_option", "0804", "Chinese simplified", false},
        {"chintra_option", "0404", "Chinese traditional", false},
    };
    const auto& all = OptionsLanguages::all();
    // Stops the test on different sizes, since the loop uses one index for both lists.
    ASSERT_EQ(all.size(), std::size(rows));
    Einstellungen& d = dialog();
    // Holds the raw pixels of each flag. A set drops duplicates, so 13 entries for the 13 rows
    // with a flag mean that no two look alike.
    QSet<QByteArray> pictures;
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(rows[i].option);
        // The option names contain umlauts and need UTF-8; the codes are plain digits and letters.
        EXPECT_EQ(all[i].option, QString::fromUtf8(rows[i].option));
        EXPECT_EQ(all[i].code, QString::fromLatin1(rows[i].code));
        EXPECT_EQ(OptionsLanguages::indexOfCode(all[i].code), int(i));
        EXPECT_EQ(d.languageOption(all[i].option).Caption(), QString::fromLatin1(rows[i].caption));
        const QPixmap flag = OptionsLanguages::flagPicture(all[i].flag, 32);
        EXPECT_EQ(flag.isNull(), !rows[i].flag);
        // The two Chinese rows have no picture to compare, and the check above already expects a
        // null pixmap for them.
        if (!rows[i].flag)
            continue;
        EXPECT_EQ(flag.size(), QSize(32, 32));
        EXPECT_FALSE(d.languageImage(all[i].image).Picture().isNull());
        const QImage image = flag.toImage();
        // The byte array makes its own copy of the pixels, because the image is gone when the loop
        // goes round.
        QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        pictures.insert(bytes);
    }
    EXPECT_EQ(pictures.size(), 13); // every flag its own picture
    // Codes are compared exactly, so the lower-case form of the Spanish code finds nothing.
    EXPECT_EQ(OptionsLanguages::indexOfCode(QStringLiteral("0c0a")), -1);
}

TEST_F(OptionsLanguageTest, FlagsShowTheirColours)
{
    struct Spot {
        const char* flag;
        double x, y; // within the 30 x 20 view box
        QRgb colour;
    };
    // Each spot has to lie inside one colour, away from edges, where smoothing mixes neighbouring
    // colours. The two Danish ones hit the field and the cross.
    const Spot spots[] = {
        {"dan", 4, 4, qRgb(0xC8, 0x10, 0x2E)},  {"dan", 10.5, 4, qRgb(0xFF, 0xFF, 0xFF)},
        {"deu", 15, 3, qRgb(0, 0, 0)},          {"deu", 15, 17, qRgb(0xFF, 0xCE, 0x00)},
        {"fra", 5, 10, qRgb(0x00, 0x55, 0xA4)}, {"ita", 25, 10, qRgb(0xCE, 0x2B, 0x37)},
        {"swe", 4, 4, qRgb(0x00, 0x6A, 0xA7)},  {"spa", 15, 10, qRgb(0xF1, 0xBF, 0x00)},
        {"tur", 3, 3, qRgb(0xE3, 0x0A, 0x17)},  {"hol", 15, 17, qRgb(0x21, 0x46, 0x8B)},
    };
    const int size = 62; // 60 pixels across the flag: two pixels a unit
    for (const Spot& s : spots) {
        SCOPED_TRACE(std::string(s.flag) + " " + std::to_string(s.x) + "," + std::to_string(s.y));
        const QImage image = OptionsLanguages::flagPicture(QString::fromLatin1(s.flag), size).toImage();
        // For size 62 the flag starts 11 pixels down, so the spot (4, 4) is read at pixel (1 + 8,
        // 11 + 8) = (9, 19).
        const double top = (size - 40) / 2.0;
        // Alpha is set to full on both sides, so just red, green and blue are compared.
        EXPECT_EQ(image.pixel(int(1 + s.x * 2), int(top + s.y * 2)) | 0xFF000000, s.colour | 0xFF000000);
    }
}

TEST_F(OptionsLanguageTest, FlagClickSelectsItsLanguageAndCancelKeepsTheOld)
{
    Einstellungen& d = dialog();
    // The fixture stores 0407, so German is the option selected at the start.
    ASSERT_TRUE(d.languageOption(QStringLiteral("deutsch_option")).Value());
    d.languageImage(QStringLiteral("deu_image")).Click(); // the selected one: nothing changes
    EXPECT_TRUE(d.languageOption(QStringLiteral("deutsch_option")).Value());
    d.languageImage(QStringLiteral("nor_image")).Click();
    EXPECT_TRUE(d.languageOption(QStringLiteral("norwegisch_option")).Value());
    // The options exclude each other: choosing Norwegian has to clear German.
    EXPECT_FALSE(d.languageOption(QStringLiteral("deutsch_option")).Value());
    // The click changed the dialog alone; after Cancel the stored code is still 0407 and no
    // language was loaded.
    d.cmdcancel_Click();
    EXPECT_EQ(prog().Sprache, "0407");
    EXPECT_TRUE(main.calls.filter(QStringLiteral("SetLanguage")).isEmpty());
    // A stored code in lower case matches no option: English is shown.
    prog().Sprache = QStringLiteral("040c");
    // "040C" would be French, but in lower case it matches no row, so the newly loaded dialog
    // falls back to English.
    EXPECT_TRUE(dialog().languageOption(QStringLiteral("englisch_option")).Value());
}

TEST_F(OptionsLanguageTest, SilentOptionsRunShowsTheDialogAloneAndEnds)
{
    prog().GlobalCommandSilent = -1;
    Einstellungen& d = Einstellungen::instance();
    bool shown = false;
    // Queued first, because SilentOptionForm returns only after the dialog has closed. `shown` is
    // set while the dialog is up, as it could not be checked afterwards.
    QTimer::singleShot(0, [&] {
        shown = d.isShownModally() && d.Visible();
        // Changes the transfer type from the fixture's 3 to 1, which the checks below look for.
        d.ueberschreibt_Option.setValue(true);
        d.cmdok.setValue(true); // the person presses OK
    });
    Main_Modul::SilentOptionForm();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(d.isLoaded());
    // One screen width to the left, so the status window stays out of sight during the run.
    EXPECT_EQ(Status_Anzeige::instance().Left(), -forms::Screen::Width());
    EXPECT_EQ(prog().SyncTyp, 1);
    // The settings reached the registry, the port with them.
    prog().reset<SettingsState>();
    Registry_funktions::RegValGet();
    EXPECT_EQ(prog().SyncTyp, 1);
    // The port is read by a call of its own, apart from RegValGet.
    EXPECT_TRUE(Registry_funktions::GetATCPort());
    EXPECT_EQ(prog().PORT, "COM3");
    EXPECT_TRUE(main.calls.isEmpty());
    // TearDown unloads the options dialog but not the status window, so that is done here.
    Status_Anzeige::instance().Unload();
}

} // namespace
