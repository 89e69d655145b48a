// The start picture: prepared on load, never shown.

#include "pelmora/smallwindows/frmsplash.h"
#include "pelmora/smallwindows/testing/small_windows_test.h"
#include "platform/forms/testing/driver.h"

using smallwindowstesting::SmallWindowsTest;

namespace {

// Adds a start picture of known size before each test, so that the window's size can be worked out
// from it.
class SplashTest : public SmallWindowsTest {
protected:
    void SetUp() override
    {
        SmallWindowsTest::SetUp();
        QImage picture = smallwindowstesting::swatch({320, 200}, QColor(0, 128, 128));
        forms::pictures::add(QStringLiteral("SPLASHK62"), picture);
    }
    void TearDown() override
    {
        w().Unload();
        SmallWindowsTest::TearDown();
    }
    static frmSplash& w() { return frmSplash::instance(); }
};

TEST_F(SplashTest, LoadShowsOnlyThePictureCentredOnTheScreen)
{
    // Setting a property is enough to load the window: there is no call of Load, yet it counts as
    // loaded on the next line.
    w().setMousePointer(forms::vbHourglass); // as the start-up loads it
    EXPECT_TRUE(w().isLoaded());
    EXPECT_FALSE(w().Visible());
    for (forms::Label* l : {&w().lblNameLong, &w().lblProduct, &w().lblVersion, &w().lblWarning, &w().Label1,
                            &w().Label2, &w().Label3})
        EXPECT_FALSE(l->Visible()) << l->Name().toStdString();
    // At 15 twips a pixel, 320 by 200 pixels make 4800 by 3000.
    EXPECT_EQ(w().Image1.Width(), 320 * 15);
    EXPECT_EQ(w().Image1.Height(), 200 * 15);
    EXPECT_EQ(w().Width(), w().Image1.Width());
    EXPECT_EQ(w().Height(), w().Image1.Height());
    EXPECT_EQ(w().Left(), (forms::Screen::Width() - w().Width()) / 2);
    EXPECT_EQ(w().Top(), (forms::Screen::Height() - w().Height()) / 2);
    EXPECT_TRUE(w().KeyPreview());

    // A key press must leave both the window's size and the hourglass as they were.
    forms::drive::pressKey(w(), 'A');
    EXPECT_EQ(w().Width(), w().Image1.Width());
    EXPECT_EQ(w().MousePointer(), forms::vbHourglass);
    forms::drive::grabWindow(w(), QStringLiteral("SplashTest_StartPicture"));
}

TEST_F(SplashTest, MissingPictureIsReportedByTheLoad)
{
    // Takes away the picture that SetUp added, so the load has to fail inside Form_Load and report
    // it there.
    forms::pictures::clear();
    w().Load();
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, QStringLiteral("frmSplash"));
    EXPECT_EQ(ErrorsCode::reports()[0].proc, QStringLiteral("Form_Load"));
    // TearDown fails on reports that are still there, so the expected one is removed.
    ErrorsCode::clearReports();
}

} // namespace
