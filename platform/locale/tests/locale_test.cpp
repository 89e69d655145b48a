/*
 * Tests the locale layer through its query functions, with the strings of each profile held in a
 * table. The selected profile and the fault plan live in the layer, not in the fixture, so each
 * test first selects the profile it relies on, and the fixture resets both afterwards. Table rows
 * are queried through the user default locale; other tests pass locale ids directly to reach
 * foreign locales, refused arguments and planned failures.
 */
#include "platform/locale/localeinfo.h"
#include "platform/locale/testing/profiles.h"

#include <gtest/gtest.h>

namespace {

using locale::test::useProfile;

class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs even when an ASSERT has left the test early, so a half-used fault plan cannot fail
        // a query of the next test.
        locale::test::restoreProfile();
    }

    static QString query(locale::LocaleItem item)
    {
        QString out;
        const int n = locale::GetLocaleInfo(locale::GetUserDefaultLCID(), item, out);
        // The returned count includes the closing zero: "M/d/yyyy" has 8 characters and gives 9.
        // An empty answer, such as the de-DE "AM" mark, gives 1, which keeps 0 free to mean
        // failure.
        EXPECT_EQ(n, out.size() + 1);
        return out;
    }
};

struct ProfileCase {
    const char* name;
    locale::LCID lcid;
    const char* sDate;
    const char* shortDate;
    const char* timeFormat;
    // "1" goes with an H picture (24 hours), "0" with an h picture.
    const char* iTime;
    const char* am;
    const char* pm;
    // "1" puts the mark before the time, as in the zh-TW picture "tt hh:mm:ss"; "0" goes with
    // es-ES "h:mm:ss tt".
    const char* markPos;
    const char* monday;
    const char* sunday;
    int charset;
};

// The last row differs from de-DE only in its id: 66567 is 65536 + 1031, the same language with
// another sort order.
const ProfileCase kProfiles[] = {
    {"de-DE", 1031, ".", "dd.MM.yyyy", "HH:mm:ss", "1", "", "", "0", "Mo", "So", 0},
    {"en-US", 1033, "/", "M/d/yyyy", "h:mm:ss tt", "0", "AM", "PM", "0", "Mon", "Sun", 0},
    {"en-GB", 2057, "/", "dd/MM/yyyy", "HH:mm:ss", "1", "AM", "PM", "0", "Mon", "Sun", 0},
    {"es-ES", 3082, "/", "dd/MM/yyyy", "h:mm:ss tt", "0", "a. m.", "p. m.", "0", "lu.", "do.", 0},
    {"zh-CN", 2052, "/", "yyyy/M/d", "H:mm:ss", "1", "上午", "下午", "1", "周一", "周日", 134},
    {"zh-TW", 1028, "/", "yyyy/M/d", "tt hh:mm:ss", "0", "上午", "下午", "1", "週一", "週日", 136},
    {"ko-KR", 1042, "-", "yyyy-MM-dd", "tt h:mm:ss", "0", "오전", "오후", "1", "월", "일", 129},
    {"tr-TR", 1055, ".", "d.MM.yyyy", "HH:mm:ss", "1", "ÖÖ", "ÖS", "0", "Pzt", "Paz", 162},
    {"de-DE_phoneb", 66567, ".", "dd.MM.yyyy", "HH:mm:ss", "1", "", "", "0", "Mo", "So", 0},
};

TEST_F(LocaleTest, ProfilesAnswerTheirSettings)
{
    using locale::LocaleItem;
    for (const auto& c : kProfiles) {
        SCOPED_TRACE(c.name);
        // Ends the whole test on a failure, as the checks below would otherwise run against the
        // previous row's profile.
        ASSERT_TRUE(useProfile(c.name));
        EXPECT_EQ(locale::GetUserDefaultLCID(), c.lcid);
        EXPECT_EQ(query(LocaleItem::SDATE), QString::fromUtf8(c.sDate));
        EXPECT_EQ(query(LocaleItem::SSHORTDATE), QString::fromUtf8(c.shortDate));
        EXPECT_EQ(query(LocaleItem::STIMEFORMAT), QString::fromUtf8(c.timeFormat));
        EXPECT_EQ(query(LocaleItem::STIME), QStringLiteral(":"));
        EXPECT_EQ(query(LocaleItem::ITIME), QString::fromUtf8(c.iTime));
        EXPECT_EQ(query(LocaleItem::S1159), QString::fromUtf8(c.am));
        EXPECT_EQ(query(LocaleItem::S2359), QString::fromUtf8(c.pm));
        EXPECT_EQ(query(LocaleItem::ITIMEMARKPOSN), QString::fromUtf8(c.markPos));
        // Days count from Monday as 1 to Sunday as 7.
        EXPECT_EQ(query(locale::abbrevDayNameItem(1)), QString::fromUtf8(c.monday));
        EXPECT_EQ(query(locale::abbrevDayNameItem(7)), QString::fromUtf8(c.sunday));
        EXPECT_EQ(locale::charsetForLcid(c.lcid), c.charset);
    }
}

TEST_F(LocaleTest, UnknownProfileKeepsTheCurrentOne)
{
    ASSERT_TRUE(useProfile("en-US"));
    EXPECT_FALSE(locale::setProfile(QStringLiteral("xx-XX")));
    EXPECT_EQ(locale::profileName(), QStringLiteral("en-US"));
}

TEST_F(LocaleTest, QueriesForOtherLocalesAndBadArguments)
{
    ASSERT_TRUE(useProfile("de-DE"));
    QString out;
    // de-DE has an empty mark here, so "AM" shows that the id passed decides, not the selected
    // profile.
    EXPECT_GT(locale::GetLocaleInfo(1033, locale::LocaleItem::S1159, out), 0);
    EXPECT_EQ(out, QStringLiteral("AM"));
    EXPECT_GT(locale::GetLocaleInfo(locale::LOCALE_USER_DEFAULT, locale::LocaleItem::SSHORTDATE, out), 0);
    EXPECT_EQ(out, QStringLiteral("dd.MM.yyyy"));
    // A marker value: a failed query must leave the caller's string untouched.
    out = QStringLiteral("kept");
    EXPECT_EQ(locale::GetLocaleInfo(4711, locale::LocaleItem::SDATE, out), 0);
    EXPECT_EQ(locale::GetLastError(), locale::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(out, QStringLiteral("kept"));
    EXPECT_EQ(locale::GetLocaleInfo(1031, static_cast<locale::LocaleItem>(99), out), 0);
    EXPECT_EQ(locale::GetLastError(), locale::ERROR_INVALID_FLAGS);
}

TEST_F(LocaleTest, FaultPlanFailsOnlyTheKthQuery)
{
    ASSERT_TRUE(useProfile("en-US"));
    // Queries 1 and 2 succeed, the third gives 0 with error 1234, and the fourth succeeds again
    // because the plan is spent.
    locale::failQuery(3, 1234);
    QString out;
    EXPECT_GT(locale::GetLocaleInfo(1033, locale::LocaleItem::SDATE, out), 0);
    EXPECT_GT(locale::GetLocaleInfo(1033, locale::LocaleItem::SDATE, out), 0);
    EXPECT_EQ(locale::GetLocaleInfo(1033, locale::LocaleItem::SDATE, out), 0);
    EXPECT_EQ(locale::GetLastError(), 1234u);
    EXPECT_GT(locale::GetLocaleInfo(1033, locale::LocaleItem::SDATE, out), 0);
    // The conversions' own view of the locale is not a query.
    locale::failQuery(1, 5);
    EXPECT_EQ(locale::userProfile().sDate, QStringLiteral("/"));
    // Had reading the profile counted as a query, it would have used up the planned failure and
    // this call would succeed.
    EXPECT_EQ(locale::GetLocaleInfo(1033, locale::LocaleItem::SDATE, out), 0);
}

TEST_F(LocaleTest, SystemProfileGivesUsablePictures)
{
    ASSERT_TRUE(useProfile("system"));
    const locale::Profile& p = locale::userProfile();
    EXPECT_FALSE(p.sShortDate.isEmpty());
    EXPECT_FALSE(p.sDate.isEmpty());
    EXPECT_FALSE(p.sTime.isEmpty());
    EXPECT_TRUE(p.sTimeFormat.contains(u'h') || p.sTimeFormat.contains(u'H'));
    // A picture without any t passes, as does "h:mm tt"; a lone t as in "h:mm t" fails.
    EXPECT_FALSE(p.sTimeFormat.contains(u't') && !p.sTimeFormat.contains(QStringLiteral("tt")));
    EXPECT_TRUE(p.iTime == u"0" || p.iTime == u"1");
    EXPECT_EQ(p.abbrevDayNames.size(), 7);
}

} // namespace
