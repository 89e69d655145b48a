/*
 * Checks how the two time readers of Allgemein turn a user's text into a time of day under
 * different locale profiles. CreateTimeFromString compares the text with the system's form of it
 * and falls back on the program's own reader, handing the time back through a parameter;
 * CreateTime returns it directly. Both depend on the active profile and on
 * prog().LocaleTimeFormat, so each case selects its profile before reading. Texts without a usable
 * time give the current time, which the tests expect to be 10:00:00.
 */
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/tests/locale_fixture.h"

namespace {

using oledate::Date;
using oledate::TimeSerial;

// Negative, so it cannot be mistaken for a real hour. Where it is used, the minutes and seconds of
// the case are ignored.
constexpr int kNow = -1; // the current time of day (10:00:00)

struct ReadCase {
    const char* profile;
    const char* text;
    int hours; // kNow: the current time
    int minutes;
    int seconds;
};

class TimeReaderTest : public LocaleFixture {
protected:
    // Compares whole seconds since midnight, 52200 for 14:30:00, which avoids comparing fractions
    // of a day as floating-point numbers. The day part must be 0: a reader has to give a bare
    // time, without a date.
    static void expectTime(Date got, const ReadCase& c)
    {
        const int expected = c.hours == kNow ? 10 * 3600 : c.hours * 3600 + c.minutes * 60 + c.seconds;
        EXPECT_EQ(oledate::split(got).days, 0);
        EXPECT_EQ(oledate::split(got).seconds, expected)
            << "got " << oledate::split(got).seconds / 3600 << ":" << (oledate::split(got).seconds / 60) % 60;
    }
};

TEST_F(TimeReaderTest, CreateTimeFromString)
{
    // Hours wrap at 24, so "25:10" reads as 1:10. Digits without a separator are not split up:
    // "930" gives the current time, not 9:30. A PM is understood under de-DE too, and a 24-hour
    // time under en-US. At twelve the designator decides: 12:15 AM is 0:15, 12:15 PM stays 12:15.
    const ReadCase cases[] = {
        {"de-DE", "14:30", 14, 30, 0},
        {"de-DE", "14:30:15", 14, 30, 15},
        {"de-DE", "25:10", 1, 10, 0},
        {"de-DE", "930", kNow, 0, 0},
        {"de-DE", "abc", kNow, 0, 0},
        {"de-DE", "2:30 PM", 14, 30, 0},
        {"en-US", "2:30 PM", 14, 30, 0},
        {"en-US", "2:30", 2, 30, 0},
        {"en-US", "12:15 AM", 0, 15, 0},
        {"en-US", "12:15 PM", 12, 15, 0},
        {"en-US", "14:30", 14, 30, 0},
        {"es-ES", "2:30 p. m.", 14, 30, 0},
        {"zh-TW", "下午 2:30", 14, 30, 0},
        {"ko-KR", "오전 9:05", 9, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " / '" + c.text + "'");
        use(c.profile);
        QString text = QString::fromUtf8(c.text);
        // A serial of 123 is a date with no time. Should the reader leave the parameter unwritten,
        // the check for day part 0 fails.
        Date time = 123;
        EXPECT_TRUE(Allgemein::CreateTimeFromString(text, time));
        expectTime(time, c);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(TimeReaderTest, PiecesShiftedByOnePlaceAreAccepted)
{
    use("en-US");
    // The time format puts the designator first, the system's text last.
    prog().LocaleTimeFormat = QStringLiteral("AMPM h:mm:ss");
    QString text = QStringLiteral("2:30 PM");
    Date time = 0;
    EXPECT_TRUE(Allgemein::CreateTimeFromString(text, time));
    // expectTime reads only the numbers, so profile and text may stay empty.
    expectTime(time, {"", "", 14, 30, 0});
}

TEST_F(TimeReaderTest, MismatchGoesToTheProgramsOwnReader)
{
    use("en-US");
    // "02:30" is not the beginning of the system's "2:30:00 AM": the
    // program's reader takes over, and reads the hour as written.
    prog().LocaleTimeFormat = QStringLiteral("hh:mm");
    QString text = QStringLiteral("2:30");
    Date time = 0;
    EXPECT_TRUE(Allgemein::CreateTimeFromString(text, time));
    expectTime(time, {"", "", 2, 30, 0});
}

TEST_F(TimeReaderTest, CreateTime)
{
    // Pieces are read one by one: a fourth one is ignored, and an unreadable minute counts as 0
    // while the seconds after it still count, so "14:xx:15" is 14:00:15. The designator may stand
    // before or after the time and in either case. Without one the hour is taken as written.
    const ReadCase cases[] = {
        {"de-DE", "14:30", 14, 30, 0},
        {"de-DE", "25:10", 1, 10, 0},
        {"de-DE", "930", kNow, 0, 0},
        {"de-DE", "1430", kNow, 0, 0},
        {"de-DE", "14:30:15:99", 14, 30, 15},
        {"de-DE", "14:xx:15", 14, 0, 15},
        {"en-US", "2:30 PM", 14, 30, 0},
        {"en-US", "2:30 pm", 14, 30, 0},
        {"en-US", "2:30", 2, 30, 0},
        {"en-US", "12:15 AM", 0, 15, 0},
        {"en-US", "12:15 PM", 12, 15, 0},
        {"en-US", "12:15", 12, 15, 0},
        {"en-US", "2:30:45 PM", 14, 30, 45},
        {"en-US", " 2:30 PM", 0, 0, 0},
        {"es-ES", "2:30 p. m.", 14, 30, 0},
        {"es-ES", "12:10 a. m.", 0, 10, 0},
        {"ko-KR", "오후 2:30", 14, 30, 0},
        {"ko-KR", "오전 12:15", 0, 15, 0},
        {"zh-TW", "下午 02:30", 14, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " / '" + c.text + "'");
        use(c.profile);
        QString text = QString::fromUtf8(c.text);
        expectTime(Allgemein::CreateTime(text), c);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(TimeReaderTest, CreateTimeUsesOnlyThePositionsBothHave)
{
    use("de-DE");
    // The format has two positions and the text three, so the 45 seconds are dropped.
    prog().LocaleTimeFormat = QStringLiteral("HH:mm");
    QString text = QStringLiteral("14:30:45");
    expectTime(Allgemein::CreateTime(text), {"", "", 14, 30, 0});
}

TEST_F(TimeReaderTest, CreateTimeReportsAndAnswersTheCurrentTime)
{
    use("de-DE");
    // The hour is far beyond the 32-bit range. The answer is the current time, as for "930", but
    // here the failure is also reported.
    QString text = QStringLiteral("99999999999:00");
    expectTime(Allgemein::CreateTime(text), {"", "", kNow, 0, 0});
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, QStringLiteral("Allgemein"));
    EXPECT_EQ(ErrorsCode::reports()[0].proc, QStringLiteral("CreateTime"));
}

} // namespace
