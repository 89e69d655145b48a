/*
 * Tests reading texts as dates and writing dates as texts under several locale profiles. Tables
 * pair a profile with texts and values; each row switches the profile, runs the conversion and
 * compares. Written texts are also read back, which ties the two directions together. The fixture
 * fixes the clock and puts the profile back after each test, so the tests do not depend on the day
 * they run or on their order.
 */
#include "platform/errors/vberror.h"
#include "platform/locale/localeinfo.h"
#include "platform/locale/testing/profiles.h"
#include "platform/oledate/conversions.h"
#include "platform/testsupport/testenv.h"

namespace {

using locale::test::useProfile;
using oledate::DateSerial;
using oledate::TimeSerial;

class ConversionsTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        // The text \"5.3\" has no year and is expected in 2026, the year set here.
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    }
    void TearDown() override
    {
        // Each row changes the profile, so without this the last one used would stay in force for
        // the next test.
        locale::test::restoreProfile();
        TestEnv::TearDown();
    }
};

// Far below the first valid day, -657434, so no expected date can be mistaken for it. It is
// assigned and compared as the same constant, which makes the exact comparison sound.
constexpr double kFail = -1e9;

struct ParseCase {
    const char* profile;
    const char* text;
    oledate::Date expected; // kFail: does not read as a date
};

// Most accepted texts name the same day, so what differs is order, separators, month names and
// designators. \"31/12/2024\" fails under en-US but reads under en-GB, and \"1.1.30\" sits on the
// edge where two-digit years turn to 19xx. The last row goes back to de-DE after other profiles,
// to show that month names do not stick to an earlier one.
TEST_F(ConversionsTest, TextToDatePerProfile)
{
    const oledate::Date d = DateSerial(2024, 3, 5);
    const ParseCase cases[] = {
        {"de-DE", "05.03.2024", d},
        {"de-DE", "5.3.24", d},
        {"de-DE", " 05.03.2024 14:07:09 ", d + TimeSerial(14, 7, 9)},
        {"de-DE", "14:07", TimeSerial(14, 7, 0)},
        {"de-DE", "2:30 PM", TimeSerial(14, 30, 0)},
        {"de-DE", "5. März 2024", d},
        {"de-DE", "5-Mar-24", d},
        {"de-DE", "2024-03-05", d},
        {"de-DE", "05.03.2024\t14:07", d + TimeSerial(14, 7, 0)},
        {"de-DE", "5..3..2024", d},
        {"de-DE", "05.03.2024\u00a014:07", kFail}, // a no-break space parts nothing
        {"de-DE", "5.3", DateSerial(2026, 3, 5)},
        {"de-DE", "1.1.30", DateSerial(1930, 1, 1)},
        {"de-DE", "31.02.2024", kFail},
        {"de-DE", "29.02.2023", kFail},
        {"de-DE", "930", kFail},
        {"de-DE", "", kFail},
        {"de-DE", "abc", kFail},
        {"de-DE", "25:00", kFail},
        {"de-DE", "14:60", kFail},
        {"de-DE", "14:30 14:31", kFail},
        {"de-DE", "PM", kFail},
        {"en-US", "3/5/2024", d},
        {"en-US", "3/5/2024 2:07:09 PM", d + TimeSerial(14, 7, 9)},
        {"en-US", "12:15 AM", TimeSerial(0, 15, 0)},
        {"en-US", "12:15 pm", TimeSerial(12, 15, 0)},
        {"en-US", "2:30", TimeSerial(2, 30, 0)},
        {"en-US", "2:30PM", TimeSerial(14, 30, 0)},
        {"en-US", "13:00 PM", kFail},
        {"en-US", "31/12/2024", kFail},
        {"en-GB", "31/12/2024", DateSerial(2024, 12, 31)},
        {"es-ES", "2:30:00 p. m.", TimeSerial(14, 30, 0)},
        {"es-ES", "05/03/2024 9:00 a. m.", d + TimeSerial(9, 0, 0)},
        {"zh-CN", "2024/3/5 14:07:09", d + TimeSerial(14, 7, 9)},
        {"zh-TW", "2024/3/5 下午 02:07:09", d + TimeSerial(14, 7, 9)},
        {"ko-KR", "2024-03-05 오전 9:00:00", d + TimeSerial(9, 0, 0)},
        {"tr-TR", "5.03.2024", d},
        {"en-US", "March 5, 2024", d},
        {"de-DE", "5. März 2024", d}, // month names follow the profile back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " / '" + c.text + "'");
        // Stops the test when a profile cannot be set, as the remaining checks would run under the
        // wrong one.
        ASSERT_TRUE(useProfile(c.profile));
        oledate::Date got = kFail;
        const bool ok = oledate::tryCDate(QString::fromUtf8(c.text), got);
        EXPECT_EQ(ok, c.expected != kFail);
        // IsDate must give the same answer as tryCDate for accepted and refused texts alike.
        EXPECT_EQ(oledate::IsDate(QString::fromUtf8(c.text)), ok);
        // A text accepted against expectation has already failed above; comparing its parts with
        // those of kFail would only add noise.
        if (ok && c.expected != kFail) {
            // Compared as day and second, since a sum such as d + TimeSerial(14, 7, 9) may differ
            // from the parsed value in its last bits.
            EXPECT_EQ(oledate::split(got).days, oledate::split(c.expected).days);
            EXPECT_EQ(oledate::split(got).seconds, oledate::split(c.expected).seconds);
        }
    }
}

// The expected texts of one profile. They are UTF-8, as designators and month names go beyond
// Latin-1, and so are read with fromUtf8.
struct TextCase {
    const char* profile;
    const char* both;     // date with a time of day
    const char* dateOnly; // the same date at midnight
    const char* timeOnly; // the time with date part 0
    const char* midnight; // the value 0
};

// Shows which parts are written: a date at midnight has no time, a time on day 0 has no date, and
// the value 0, which is both, is written as a time.
TEST_F(ConversionsTest, DateToTextPerProfileAndBack)
{
    const oledate::Date date = DateSerial(2024, 3, 5);
    const oledate::Date time = TimeSerial(14, 7, 9);
    const TextCase cases[] = {
        {"de-DE", "05.03.2024 14:07:09", "05.03.2024", "14:07:09", "00:00:00"},
        {"en-US", "3/5/2024 2:07:09 PM", "3/5/2024", "2:07:09 PM", "12:00:00 AM"},
        {"en-GB", "05/03/2024 14:07:09", "05/03/2024", "14:07:09", "00:00:00"},
        {"es-ES", "05/03/2024 2:07:09 p. m.", "05/03/2024", "2:07:09 p. m.", "12:00:00 a. m."},
        {"zh-CN", "2024/3/5 14:07:09", "2024/3/5", "14:07:09", "0:00:00"},
        {"zh-TW", "2024/3/5 下午 02:07:09", "2024/3/5", "下午 02:07:09", "上午 12:00:00"},
        {"ko-KR", "2024-03-05 오후 2:07:09", "2024-03-05", "오후 2:07:09", "오전 12:00:00"},
        {"tr-TR", "5.03.2024 14:07:09", "5.03.2024", "14:07:09", "00:00:00"},
        {"de-DE_phoneb", "05.03.2024 14:07:09", "05.03.2024", "14:07:09", "00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        ASSERT_TRUE(useProfile(c.profile));
        EXPECT_EQ(oledate::CStr(date + time), QString::fromUtf8(c.both));
        EXPECT_EQ(oledate::CStr(date), QString::fromUtf8(c.dateOnly));
        EXPECT_EQ(oledate::CStr(time), QString::fromUtf8(c.timeOnly));
        EXPECT_EQ(oledate::CStr(0), QString::fromUtf8(c.midnight));
        for (oledate::Date v : {date + time, date, time}) {
            oledate::Date back = 0;
            ASSERT_TRUE(oledate::tryCDate(oledate::CStr(v), back)) << oledate::CStr(v).toStdString();
            // Exact on purpose, unlike the parse test: reading the text back must give the very
            // same double. This works because the values hold whole seconds, so the text loses
            // nothing.
            EXPECT_EQ(back, v);
        }
    }
}

// The text of a value with the text of its day made alongside is the text
// of each made alone: a time of day on either side of midnight, a date before
// day 0, a last second that rounds into the next day, and the ends of the range.
TEST_F(ConversionsTest, DateToTextWithItsDay)
{
    const oledate::Date date = DateSerial(2024, 3, 5);
    // The two values near midnight lie on either side of the rounding edge: 86399.6 seconds round
    // to 86400 and so to 6 March, while 86399.4 stay at 23:59:59 on 5 March. The value near the
    // start is -657433.75, which is 100-01-02 18:00.
    const oledate::Date values[] = {
        date + TimeSerial(14, 7, 9),
        date + TimeSerial(0, 0, 1),
        date,
        TimeSerial(14, 7, 9),
        0,
        -2.25, // 1899-12-28 06:00
        date + (86400.0 - 0.4) / 86400.0,
        date + (86400.0 - 0.6) / 86400.0,
        DateSerial(100, 1, 2) - 0.75, // near the start of the range, with a time
        DateSerial(9999, 12, 31) + TimeSerial(23, 59, 59),
    };
    for (const char* profile : {"de-DE", "en-US", "zh-TW", "ko-KR"}) {
        ASSERT_TRUE(useProfile(profile));
        for (const oledate::Date v : values) {
            SCOPED_TRACE(std::string(profile) + " / " + std::to_string(v));
            // A marker no date text equals, so a call that leaves `day` unwritten fails the
            // comparison below.
            QString day = QStringLiteral("unset");
            EXPECT_EQ(oledate::CStr(v, day), oledate::CStr(v));
            // For the values on day 0 DatePart is 0, so the text expected for the day is that of
            // midnight, not a date.
            EXPECT_EQ(day, oledate::CStr(oledate::DatePart(v)));
        }
    }
    QString day;
    // 3000000 lies above the last valid day, 2958465.
    EXPECT_THROW(oledate::CStr(3e6, day), vb::Error);
}

// A part the text lacks counts as 0: \"14:07\" has date value 0, and a bare date has time value 0.
// Texts that are no date raise an error instead of giving 0, so the two cases stay distinct.
TEST_F(ConversionsTest, DateValueTimeValueAndTypeMismatch)
{
    ASSERT_TRUE(useProfile("de-DE"));
    EXPECT_EQ(oledate::TimeValue(QStringLiteral("05.03.2024 14:07")), TimeSerial(14, 7, 0));
    EXPECT_EQ(oledate::DateValue(QStringLiteral("05.03.2024 14:07")), DateSerial(2024, 3, 5));
    EXPECT_EQ(oledate::DateValue(QStringLiteral("14:07")), 0);
    EXPECT_EQ(oledate::TimeValue(QStringLiteral("05.03.2024")), 0);
    for (const char* bad : {"abc", "", "32.01.2024"}) {
        SCOPED_TRACE(bad);
        try {
            oledate::CDate(QString::fromUtf8(bad));
            // Records the failure and goes on, so the TimeValue check and the other texts still
            // run.
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, vb::err::TypeMismatch);
        }
        EXPECT_THROW(oledate::TimeValue(QString::fromUtf8(bad)), vb::Error);
    }
}

} // namespace
