// The notice box: its width from the notice text, its place over the main
// window, the link by phone model, and large user fonts.

#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/smallwindows/message_form.h"
#include "pelmora/smallwindows/testing/small_windows_test.h"
#include "platform/forms/testing/driver.h"

#include <QTimer>

using smallwindowstesting::SmallWindowsTest;

namespace {

// The tests share one form, reached through w(). SetUp shows the main window because the notice is
// placed over it; each test then sets the texts and fonts it needs and brings the notice up
// itself.
class NoticeTest : public SmallWindowsTest {
protected:
    void SetUp() override
    {
        SmallWindowsTest::SetUp();
        // The variable of text 948/959 as the language load fills it.
        prog().LanguageTexts.set(959, QStringLiteral("https://www.orvanta.example/kv62"));
        main.Show();
    }
    void TearDown() override
    {
        // A test may end with the notice still loaded, as the first one does after its last Load.
        // It is unloaded before the base class clears up, so that the next test loads it anew with
        // its own texts.
        if (w().isLoaded())
            w().Unload();
        SmallWindowsTest::TearDown();
    }
    static message_form& w() { return message_form::instance(); }

    // As the calendar grid opens it for an entry with unknown data.
    void showNotice()
    {
        w().SetText(prog().LanguageTexts[962]);
        w().ShowURL();
        bool shown = false;
        // ShowForm returns once the notice is closed, so the check, the picture and the click are
        // queued first and run inside its event loop. Without the click on OK the call below would
        // keep waiting.
        QTimer::singleShot(0, [&] {
            shown = w().isShownModally();
            // The running test's name goes into the picture's name, so the tests that call this do
            // not overwrite each other's picture.
            forms::drive::grabWindow(w(), QString::fromStdString(
                                              std::string("NoticeTest_") +
                                              testing::UnitTest::GetInstance()->current_test_info()->name()));
            forms::drive::mouseClick(w().CommandOK);
        });
        w().ShowForm();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(w().isLoaded());
    }
};

TEST_F(NoticeTest, WindowIsHalfAsWideAsTheNoticeInOneLine)
{
    const FontObject& user = prog().UserFont;
    // The text is measured at 8 points although the label draws it at 10. The tolerance of 15
    // twips below is one pixel, the step to which places are rounded: 100 becomes 105, which is 7
    // pixels.
    const int32_t measured = Allgemein::GetStringWidth(prog().LanguageTexts[962], user.Name, 8);
    w().Load();
    EXPECT_NEAR(w().Width(), measured / 2, 15);
    EXPECT_EQ(w().Caption(), QStringLiteral("Pelmora-Info"));
    EXPECT_EQ(w().LabelText.Caption(), prog().LanguageTexts[962]);
    EXPECT_EQ(w().LabelText.Left(), 105); // 100 twips on whole pixels
    EXPECT_NEAR(w().LabelText.Width(), w().Width() - 200, 15);
    EXPECT_EQ(w().LabelText.Font().Size, 10);
    EXPECT_EQ(w().LabelText.Alignment(), forms::vbCenter);
    EXPECT_EQ(w().LabelURL.Caption(), QStringLiteral("https://www.orvanta.example/kv62"));
    EXPECT_EQ(w().LabelURL.ForeColor(), 0xFF0000);
    EXPECT_TRUE(w().LabelURL.Font().Underline);
    EXPECT_EQ(w().LabelURL.MousePointer(), forms::vbCustom);
    // A centred control has equal margins, so twice its left plus its width gives the window's
    // width: 1000 * 2 + 1000 = 3000. Doubling the left doubles its rounding too, hence 30 instead
    // of 15.
    EXPECT_NEAR(w().LabelURL.Left() * 2 + w().LabelURL.Width(), w().Width(), 30);
    EXPECT_NEAR(w().CommandOK.Left() * 2 + w().CommandOK.Width(), w().Width(), 30);
    EXPECT_EQ(w().CommandOK.Caption(), QStringLiteral("OK"));

    // A longer notice text gives a wider window; a text set later does not.
    w().Unload();
    const QString longer = prog().LanguageTexts[962] + QStringLiteral(" Thank you for your patience.");
    // The table is changed before Load because the width is worked out while loading.
    prog().LanguageTexts.set(962, longer);
    w().Load();
    EXPECT_NEAR(w().Width(), Allgemein::GetStringWidth(longer, user.Name, 8) / 2, 15);
    EXPECT_GT(w().Width(), measured / 2 + 500);
    const int width = w().Width();
    w().SetText(QStringLiteral("short"));
    EXPECT_EQ(w().Width(), width);
}

TEST_F(NoticeTest, OpensCentredOverTheMainWindowWhereverItIs)
{
    // Two places are tried so that a notice put at a fixed spot, or centred on the screen, would
    // fail at one of them. It is unloaded after each, since its place is taken at load.
    for (const QPoint& at : {QPoint(0, 0), QPoint(6000, 4500)}) {
        main.Move(at.x(), at.y());
        w().Load();
        EXPECT_NEAR(w().Left(), main.Left() + (main.Width() - w().Width()) / 2, 15);
        EXPECT_NEAR(w().Top(), main.Top() + (main.Height() - w().Height()) / 2, 15);
        w().Unload();
    }
    showNotice();
}

TEST_F(NoticeTest, LinkAppendsHtmlOnlyForTheModelKV62WrittenExactly)
{
    struct Case {
        const char* model;
        const char* opened;
    };
    const Case cases[] = {
        {"KV62", "https://www.orvanta.example/kv62.html"},
        {"kv62", "https://www.orvanta.example/kv62"},
        {"", "https://www.orvanta.example/kv62"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Emptied for each model, so that the comparison below also proves that one click opens
        // exactly one address.
        opened.clear();
        prog().MobileModel = QString::fromUtf8(c.model);
        w().ShowURL();
        forms::drive::mouseClick(w().LabelURL);
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.opened)});
        EXPECT_EQ(w().MousePointer(), forms::vbDefault);
        w().Unload();
    }
}

TEST_F(NoticeTest, AddressThatIsNoWebAddressIsNeverOpened)
{
    for (const char* address : {"file:///home", "javascript:alert(1)", "c:\\windows\\notepad.exe"}) {
        prog().LanguageTexts.set(959, QString::fromUtf8(address));
        w().ShowURL();
        forms::drive::mouseClick(w().LabelURL);
        w().Unload();
    }
    // Neither list is emptied between the addresses, so one check after the loop covers all three.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(NoticeTest, HiddenLinkIsNeitherShownNorEnabled)
{
    w().ShowURL();
    EXPECT_TRUE(w().LabelURL.Enabled());
    w().HideURL();
    EXPECT_FALSE(w().LabelURL.Visible());
    EXPECT_FALSE(w().LabelURL.Enabled());
}

TEST_F(NoticeTest, LargeUserFontGivesAWindowAsWideAsTheScreen)
{
    // Text 962 at 16 points is wider than a 16-bit width can hold; half of
    // it is wider than the screen.
    prog().UserFont.Size = 16;
    const int32_t measured = Allgemein::GetStringWidth(prog().LanguageTexts[962], {}, 16);
    ASSERT_GT(measured, 32767);
    // These two conditions must hold or the rest proves nothing: the text has to be too wide for
    // int16_t, and its half too wide for the screen.
    ASSERT_GT(measured / 2, forms::Screen::Width());
    // The 16-bit measure overflows on it (reported, 0).
    EXPECT_EQ(Allgemein::GetStringSize(prog().LanguageTexts[962], {}, 16), 0);
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].error.Number, 6);
    ErrorsCode::clearReports();
    w().Load();
    // The width is cut to the screen's, hence the exact comparison. On a screen 15360 wide, a text
    // measuring 40000 would ask for 20000 and get 15360.
    EXPECT_EQ(w().Width(), forms::Screen::Width());
    EXPECT_NEAR(w().LabelText.Width(), w().Width() - 200, 15);
    EXPECT_LT(w().CommandOK.Font().Size, 10); // its design font, not the user's
    w().Unload();
    showNotice();
}

} // namespace
