/*
 * Checks how the program's date and time formats come out of a locale profile: a complete read,
 * reads broken off by a failing locale query, the helpers that repair a date format and strip the
 * seconds from a time format, and the weekday titles. A test picks a profile where it matters,
 * calls the function and compares the fields in prog(), the message boxes shown and the reports
 * kept by ErrorsCode. Profile, armed query faults, label source, reports and program state are
 * shared by the whole process, so the fixture resets them around a test, and the loops reset what
 * their cases would hand on.
 */
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/calendar.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_locale.h"
#include "platform/locale/localeinfo.h"
#include "platform/locale/testing/profiles.h"
#include "platform/oledate/format.h"
#include "platform/testsupport/testenv.h"

namespace {

using locale::test::useProfile;
using oledate::DateSerial;
using oledate::TimeSerial;

// Selects no profile itself: a test whose result depends on the locale calls useProfile before the
// function under test.
class LocaleFormatsTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        prog().reset();
        ErrorsCode::clearReports();
        // A failure armed with failQuery belongs to one test; dropping leftovers keeps them from
        // hitting a query of the next one.
        locale::clearFaults();
    }
    void TearDown() override
    {
        locale::test::restoreProfile();
        // FailedQueryShowsItsBoxAndKeepsWhatWasRead expects boxes with empty labels, so a label
        // source set by another test must not survive it.
        Registry_funktions::setLabelSource({});
        prog().reset();
        TestEnv::TearDown();
    }
};

// Expected state after a complete read. amPmPart is the two designators joined without a gap, as
// "a. m." and "p. m." give "a. m.p. m.", and it is empty with a 24-hour clock. markPosition is 1
// where the designator stands before the time; it follows the profile even when the clock has 24
// hours, as the zh-CN row shows.
struct FormatsCase {
    const char* profile;
    const char* shortDate;
    const char* localeTime;
    const char* noSec;
    const char* timeFormatName;
    const char* amPmPart;
    int clock24;
    int markPosition;
    const char* afternoon; // 14:07 in TimeFormatNoSec
};

// The formats kept in the program state carry the token AMPM for the designator, not the locale's
// "tt", which is still visible in the broken-off reads of the next test. One picture therefore
// serves profiles whose designators differ.
TEST_F(LocaleFormatsTest, CompleteReadPerProfile)
{
    const FormatsCase cases[] = {
        {"de-DE", "dd.MM.yyyy", "HH:mm:ss", "HH:mm", "Short Time", "", 1, 0, "14:07"},
        {"en-US", "M/d/yyyy", "h:mm:ss AMPM", "h:mm AMPM", "Medium Time", "AMPM", 0, 0, "2:07 PM"},
        {"en-GB", "dd/MM/yyyy", "HH:mm:ss", "HH:mm", "Short Time", "", 1, 0, "14:07"},
        // The designators hold picture letters; the pictures carry the
        // designator token, which renders them as they are.
        {"es-ES", "dd/MM/yyyy", "h:mm:ss AMPM", "h:mm AMPM", "Medium Time", "a. m.p. m.", 0, 0, "2:07 p. m."},
        {"zh-CN", "yyyy/M/d", "H:mm:ss", "H:mm", "Short Time", "", 1, 1, "14:07"},
        {"zh-TW", "yyyy/M/d", "AMPM hh:mm:ss", "AMPM hh:mm", "Medium Time", "上午下午", 0, 1, "下午 02:07"},
        {"ko-KR", "yyyy-MM-dd", "AMPM h:mm:ss", "AMPM h:mm", "Medium Time", "오전오후", 0, 1, "오후 2:07"},
        {"tr-TR", "d.MM.yyyy", "HH:mm:ss", "HH:mm", "Short Time", "", 1, 0, "14:07"},
        {"de-DE_phoneb", "dd.MM.yyyy", "HH:mm:ss", "HH:mm", "Short Time", "", 1, 0, "14:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        ASSERT_TRUE(useProfile(c.profile));
        // Without the reset, a field the read leaves alone would still hold the previous profile's
        // value and could pass by chance.
        prog().reset();
        Registry_funktions::RegDateTimeFormatGet();
        const ProgramState& p = prog();
        const locale::Profile& lp = locale::userProfile();
        EXPECT_EQ(p.ShortDateFormat, QString::fromUtf8(c.shortDate));
        EXPECT_EQ(p.LocaleTimeFormat, QString::fromUtf8(c.localeTime));
        EXPECT_EQ(p.TimeFormatNoSec, QString::fromUtf8(c.noSec));
        EXPECT_EQ(p.DateTimeFormat, QString::fromUtf8(c.shortDate) + u' ' + QString::fromUtf8(c.noSec));
        EXPECT_EQ(p.TimeFormatName, QString::fromUtf8(c.timeFormatName));
        EXPECT_EQ(p.AmPmFormatPart, QString::fromUtf8(c.amPmPart));
        EXPECT_EQ(p.Clock24Flag, c.clock24);
        EXPECT_EQ(p.TimeMarkPosition, c.markPosition);
        // Separators and designators are compared with the profile itself, since they are taken
        // over unchanged and need no column in the table.
        EXPECT_EQ(p.TimeSeparator, lp.sTime);
        EXPECT_EQ(p.DateSeparator, lp.sDate);
        EXPECT_EQ(p.AMDesignator, lp.s1159);
        EXPECT_EQ(p.PMDesignator, lp.s2359);
        // 14:07 tells the pictures apart: "HH:mm" gives 14:07, "h:mm AMPM" gives 2:07 PM, and "hh"
        // in the zh-TW picture gives 02:07. The designator in the result comes from the selected
        // profile.
        const oledate::Date afternoon = DateSerial(2024, 3, 5) + TimeSerial(14, 7, 0);
        EXPECT_EQ(oledate::Format(afternoon, p.TimeFormatNoSec), QString::fromUtf8(c.afternoon));
    }
}

// query is the place of the failing query within the read; description is the name the box gives
// for it. The other fields are what the program state holds once the read has stopped there.
struct FailCase {
    int query;
    const char* description;
    const char* shortDate;
    const char* localeTime;
    const char* timeSeparator;
    const char* timeFormatName;
    const char* amPmPart;
};

// A failing query ends the read at once: what was read before stays, the rest keeps the defaults
// of a reset state. With query 3 failing, ShortDateFormat is already "M/d/yyyy" while
// LocaleTimeFormat is still "hh:mm:ss". Even at query 8 the time format still has "tt" and
// TimeFormatNoSec is still "hh:mm", because those are settled only after the last query listed
// here.
TEST_F(LocaleFormatsTest, FailedQueryShowsItsBoxAndKeepsWhatWasRead)
{
    const FailCase cases[] = {
        {1, "DateChar", "dd.mm.yy", "hh:mm:ss", ":", "", ""},
        {2, "Shortdate", "dd.mm.yy", "hh:mm:ss", ":", "", ""},
        {3, "Shorttime", "M/d/yyyy", "hh:mm:ss", ":", "", ""},
        {4, "TimeChar", "M/d/yyyy", "h:mm:ss tt", ":", "", ""},
        {8, "TimeChar", "M/d/yyyy", "h:mm:ss tt", ":", "Medium Time", "AMPM"},
    };
    ASSERT_TRUE(useProfile("en-US"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        prog().reset();
        // The list of boxes grows through the loop; emptying it lets the check below count exactly
        // one box for this case.
        boxes.clear();
        expectBox(QString::fromLatin1(c.description));
        // The second argument is the error code the failing query leaves behind; it returns as the
        // first line of the prompt.
        locale::failQuery(c.query, 87);
        Registry_funktions::RegDateTimeFormatGet();
        const ProgramState& p = prog();
        EXPECT_EQ(p.ShortDateFormat, QString::fromUtf8(c.shortDate));
        EXPECT_EQ(p.LocaleTimeFormat, QString::fromUtf8(c.localeTime));
        EXPECT_EQ(p.TimeSeparator, QString::fromUtf8(c.timeSeparator));
        EXPECT_EQ(p.TimeFormatNoSec, QStringLiteral("hh:mm"));
        EXPECT_EQ(p.DateTimeFormat, QStringLiteral("dd.mm.yy hh:mm"));
        EXPECT_EQ(p.TimeFormatName, QString::fromUtf8(c.timeFormatName));
        EXPECT_EQ(p.AmPmFormatPart, QString::fromUtf8(c.amPmPart));
        ASSERT_EQ(boxes.shown().size(), 1u);
        // The labels are empty while the language texts are not loaded.
        EXPECT_EQ(boxes.shown()[0].prompt, QStringLiteral("87\r\n") + QString::fromLatin1(c.description) +
                                               QStringLiteral("\r\nPelmora:RegDateTimeFormatGet"));
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("RegDateTimeFormatGet:RegDateTimeFormatGet"));
        EXPECT_EQ(boxes.shown()[0].style, 48);
        // This failure is told by the box alone and leaves no entry in ErrorsCode.
        EXPECT_TRUE(ErrorsCode::reports().empty());
    }
}

// The prompt puts the labels 482, 480 and 483 in front of number, description and location, and
// the title starts with label 481. An id without a text gives an empty string, which leaves the
// bare value as in the test above.
TEST_F(LocaleFormatsTest, BoxLabelsComeFromTheLabelSource)
{
    ASSERT_TRUE(useProfile("de-DE"));
    Registry_funktions::setLabelSource([](int id) {
        switch (id) {
        case 480: return QStringLiteral("Description:");
        case 481: return QStringLiteral("An error in:");
        case 482: return QStringLiteral("Number:");
        case 483: return QStringLiteral("Location:");
        default: return QString();
        }
    });
    expectBox(QStringLiteral("Number:1004"));
    locale::failQuery(4, 1004);
    Registry_funktions::RegDateTimeFormatGet();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt,
              QStringLiteral("Number:1004\r\nDescription:TimeChar\r\nLocation:Pelmora:RegDateTimeFormatGet"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("An error in:RegDateTimeFormatGet:RegDateTimeFormatGet"));
}

// A query that fails with error code 0 still stops the read, so ShortDateFormat keeps its default
// "dd.mm.yy" instead of the "dd.MM.yyyy" of de-DE, but the user sees no box.
TEST_F(LocaleFormatsTest, LastErrorZeroEndsTheReadWithoutABox)
{
    ASSERT_TRUE(useProfile("de-DE"));
    locale::failQuery(2, 0);
    Registry_funktions::RegDateTimeFormatGet();
    EXPECT_EQ(prog().ShortDateFormat, QStringLiteral("dd.mm.yy"));
    EXPECT_TRUE(boxes.shown().empty());
}

// FixDateFormat changes the string in place. Its fallback is "dd", "mm" and "yy" joined by the
// separator, so "dd" with "/" becomes "dd/mm/yy". The same input "dd.MM.yyyyy" ends as
// "dd.MM.yyyy" under de-DE and as the fallback under en-US, because the cut parts must give the
// text the system itself makes for the profile.
TEST_F(LocaleFormatsTest, FixDateFormat)
{
    const struct {
        const char* name;
        const char* profile;
        const char* separator;
        const char* format;
        const char* expected;
    } cases[] = {
        {"renders a readable date: kept", "de-DE", ".", "dd.MM.yyyy", "dd.MM.yyyy"},
        {"month name: kept", "en-US", "-", "dd-MMM-yy", "dd-MMM-yy"},
        {"one character: fallback", "de-DE", ".", "d", "dd.mm.yy"},
        {"two characters: fallback with the separator", "en-US", "/", "dd", "dd/mm/yy"},
        {"cut parts reproduce the system text", "de-DE", ".", "dd.MM.yyyyy", "dd.MM.yyyy"},
        {"cut parts differ from the system text", "en-US", ".", "dd.MM.yyyyy", "dd.mm.yy"},
        {"weekday in front: fallback", "de-DE", ".", "ddd dd.MM.yyyy", "dd.mm.yy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(useProfile(c.profile));
        // The separator is read from the program state, not from the profile, so a case can pair
        // en-US with a dot.
        prog().DateSeparator = QString::fromLatin1(c.separator);
        QString format = QString::fromLatin1(c.format);
        Registry_funktions::FixDateFormat(format);
        EXPECT_EQ(format, QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// Expects pieces with seconds to be dropped, except when they come first: "ss:mm" stays whole.
// With a 12-hour clock the token AMPM is put after the time for position 0 and before it for
// position 1, and the caller's format is rewritten the same way. "tt h:mm:ss" works with position
// 1 but is refused with position 0.
TEST_F(LocaleFormatsTest, BuildTimeNosSecFormat)
{
    const struct {
        const char* name;
        int clock24;
        const char* format;
        const char* separator;
        const char* amPm;
        int markPosition;
        bool answer;
        const char* result;    // TimeFormatNoSec afterwards
        const char* rewritten; // the time format afterwards
    } cases[] = {
        {"24-hour", 1, "HH:mm:ss", ":", "", 0, true, "HH:mm", "HH:mm:ss"},
        {"24-hour with text after a blank", 1, "HH:mm:ss 'Uhr'", ":", "", 0, true, "HH:mm", "HH:mm:ss 'Uhr'"},
        {"24-hour, blank but no separator before it", 1, "H 'h' mm", ":", "", 0, true, "Hhmm", "H 'h' mm"},
        {"other separator", 1, "HH.mm.ss", ".", "", 0, true, "HH.mm", "HH.mm.ss"},
        {"12-hour, designator after", 0, "h:mm:ss tt", ":", "AMPM", 0, true, "h:mm AMPM", "h:mm:ss AMPM"},
        {"12-hour, designator before", 0, "tt h:mm:ss", ":", "AMPM", 1, true, "AMPM h:mm", "AMPM h:mm:ss"},
        {"designators with letters", 0, "h:mm:ss tt", ":", "a. m.p. m.", 0, true, "h:mm AMPM", "h:mm:ss AMPM"},
        {"designator before, no blank", 0, "h:mm:ss", ":", "AMPM", 1, true, "AMPM h:mm", "AMPM h:mm:ss"},
        {"first token always kept", 1, "ss:mm", ":", "", 0, true, "ss:mm", "ss:mm"},
        {"piece without time letters", 0, "tt h:mm:ss", ":", "AMPM", 0, false, "hh:mm", "tt h:mm:ss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorsCode::clearReports();
        prog().Clock24Flag = static_cast<int16_t>(c.clock24);
        QString format = QString::fromUtf8(c.format);
        // Starts from a known value so that a refused format can be seen to leave the result, like
        // the format itself, as it was.
        QString result = QStringLiteral("hh:mm");
        EXPECT_EQ(Calendar::BuildTimeNosSecFormat(format, QString::fromLatin1(c.separator), QString::fromUtf8(c.amPm),
                                                  static_cast<int16_t>(c.markPosition), result),
                  c.answer);
        EXPECT_EQ(result, QString::fromUtf8(c.result));
        EXPECT_EQ(format, QString::fromUtf8(c.rewritten));
        EXPECT_EQ(ErrorsCode::reports().size(), c.answer ? 0u : 1u);
        // The size check above does not end the test, so this guard keeps the index from reaching
        // into an empty list.
        if (!c.answer && !ErrorsCode::reports().empty()) {
            EXPECT_EQ(ErrorsCode::reports()[0].modul, QStringLiteral("Calendar"));
            EXPECT_EQ(ErrorsCode::reports()[0].proc, QStringLiteral("BuildTimeNosSecFormat"));
        }
    }
}

// Titles start with Sunday and have a comma after the last one too. Their length depends on
// UserLocaleID as well as on the profile: zh-CN gives "日" with id 2052 but "周日" with id 1033. An
// empty id is accepted.
TEST_F(LocaleFormatsTest, WeekdayTitles)
{
    const struct {
        const char* profile;
        const char* userLocaleId;
        const char* titles;
    } cases[] = {
        {"de-DE", "1031", "So,Mo,Di,Mi,Do,Fr,Sa,"},
        {"en-US", "1033", "Sun,Mon,Tue,Wed,Thu,Fri,Sat,"},
        {"zh-CN", "2052", "日,一,二,三,四,五,六,"},
        {"zh-TW", "1028", "日,一,二,三,四,五,六,"},
        {"zh-CN", "1033", "周日,周一,周二,周三,周四,周五,周六,"},
        {"ko-KR", "1042", "일,월,화,수,목,금,토,"},
        {"de-DE_phoneb", "66567", "So,Mo,Di,Mi,Do,Fr,Sa,"},
        {"en-GB", "", "Sun,Mon,Tue,Wed,Thu,Fri,Sat,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.userLocaleId);
        ASSERT_TRUE(useProfile(c.profile));
        prog().UserLocaleID = QString::fromLatin1(c.userLocaleId);
        EXPECT_EQ(Allgemein::SetShortDate(), QString::fromUtf8(c.titles));
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());

    // The fault is armed only after the check for no reports. A failure at the third query
    // discards the titles already fetched, so the result is empty rather than a shorter list, and
    // it goes to ErrorsCode instead of a box.
    locale::failQuery(3, 87);
    EXPECT_EQ(Allgemein::SetShortDate(), QString());
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].error.Number, 87);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, QStringLiteral("Allgemein"));
    EXPECT_EQ(ErrorsCode::reports()[0].proc, QStringLiteral("SetShortDate"));
}

// The flag is a number in which -1 means true, as with other flags of the program state.
TEST_F(LocaleFormatsTest, CheckNTPlatformSetsTheFlag)
{
    Registry_funktions::CheckNTPlatform();
    EXPECT_EQ(prog().UnicodeAPIFlag, -1);
}

} // namespace
