// Pictures of the editor in its kinds (build/screens).
#include "caleditor_fixture.h"

#include "pelmora/caleditor/install.h"
#include "pelmora/mainwindow/tool_pictures.h"
#include "platform/forms/testing/driver.h"

#include <QFileInfo>

namespace caleditor_test {
namespace {

class EditorScreens : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ToolPictures::install();
        // Both picture sets are installed before a test loads the editor, so that shoot can demand
        // a picture in every image it checks.
        MobileEntry_Install::installPictures();
    }

    void shoot(const QString& name)
    {
        MobileEntry& e = MobileEntry::instance();
        // Every kind, the alarm and both targets have their pictures.
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE(e.EntryOptionImages(i).Picture().isNull()) << i;
        // EXPECT does not stop the test, so the window is still grabbed when a picture is missing
        // and the failure can be looked at.
        for (forms::Image* image : {&e.EntryAlarmImage, &e.ImagePIM, &e.ImageMobile})
            EXPECT_FALSE(image->Picture().isNull()) << image->Name().toStdString();
        e.Show();
        const QString path = forms::drive::grabWindow(e, name);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
};

TEST_F(EditorScreens, NewEntry)
{
    newEntry();
    load();
    shoot(QStringLiteral("caleditor_new"));
}

TEST_F(EditorScreens, MeetingOnBothSides)
{
    existingEntry(3, {{"AAlarmFlag", true}});
    load();
    shoot(QStringLiteral("caleditor_meeting_both"));
}

TEST_F(EditorScreens, WeeklySeriesOnThePhone)
{
    // The mask has one bit for each weekday, Sunday being 1 and Friday 32. So 10 is 2 + 8, Monday
    // and Wednesday.
    existingEntry(2, {{"ISRecurring", true}, {"RecurrenceType", QStringLiteral("W")}, {"Weekdaymask", int16_t(10)}});
    load();
    shoot(QStringLiteral("caleditor_weekly_series"));
}

TEST_F(EditorScreens, BirthdayWithoutOutlook)
{
    prog().OutlookAvailable = 0;
    // A birthday is a yearly series with the anniversary mark set and the meeting mark cleared.
    existingEntry(2, {{"MeetingStatus", false},
                      {"AnniversaryStatus", true},
                      {"ISRecurring", true},
                      {"RecurrenceType", QStringLiteral("Y")},
                      {"Description", QStringLiteral("Anna")}});
    load();
    shoot(QStringLiteral("caleditor_birthday"));
}

TEST_F(EditorScreens, NewWhileThePhoneIsFull)
{
    // A count equal to the maximum leaves no room for one more entry. It is set before the new
    // entry is made and the editor loaded.
    prog().MobileEntryCount = prog().GlobalMaxMobileEntries;
    newEntry();
    load();
    shoot(QStringLiteral("caleditor_new_phone_full"));
}

TEST_F(EditorScreens, OutlookEntryWithoutOutlook)
{
    prog().OutlookAvailable = 0;
    // Type 1 stands in Outlook only, so here the entry's one side is the one that cannot be
    // reached.
    existingEntry(1, {{"Description", QStringLiteral("Board meeting")}});
    load();
    shoot(QStringLiteral("caleditor_outlook_without_outlook"));
}

} // namespace
} // namespace caleditor_test
