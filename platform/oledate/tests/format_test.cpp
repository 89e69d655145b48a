/*
 * Tests both forms of Format, for date values and for texts. A table sets a profile, a value and a
 * picture against the expected text; a second one checks which texts are converted and which pass
 * through. The fixture restores the profile after each test, since the rows change it.
 */
#include "platform/errors/vberror.h"
#include "platform/locale/localeinfo.h"
#include "platform/locale/testing/profiles.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"
#include "platform/testsupport/testenv.h"

namespace {

using locale::test::useProfile;
using oledate::DateSerial;
using oledate::TimeSerial;

class FormatTest : public testsupport::TestEnv {
protected:
    void TearDown() override
    {
        locale::test::restoreProfile();
        TestEnv::TearDown();
    }
};

// Picture and expected text are UTF-8; the value is the double itself, so no parsing takes part in
// these rows.
struct FormatCase {
    const char* profile;
    oledate::Date value;
    const char* picture;
    const char* expected;
};

// The order of the rows matters: \"h:mm AMPM\" runs under en-US and straight after under es-ES,
// and \"dddd mmmm\" under de-DE and then en-US, so names or designators kept from the first use
// would fail. \"mm/dd hh\" gives the month because no hour comes before mm, while \"hh \"Uhr\"
// mm\" gives the minutes in spite of the quoted text. \"y\" is the day of the year: 31 + 29 + 5 =
// 65.
TEST_F(FormatTest, Pictures)
{
    // Hour 14 tells the two clocks apart, and month 3 and minute 7 differ, so an m taken for the
    // wrong one shows.
    const oledate::Date afternoon = DateSerial(2024, 3, 5) + TimeSerial(14, 7, 9);
    // One-digit parts and a zero second show whether a picture pads: \"h:m:s\" gives 9:4:0.
    const oledate::Date morning = DateSerial(2024, 3, 5) + TimeSerial(9, 4, 0);
    const FormatCase cases[] = {
        {"de-DE", afternoon, "dd.mm.yyyy", "05.03.2024"},
        {"de-DE", afternoon, "d.m.yy", "5.3.24"},
        {"de-DE", afternoon, "DD.MM.YYYY", "05.03.2024"},
        {"de-DE", afternoon, "hh:mm:ss", "14:07:09"},
        {"de-DE", afternoon, "HH:MM", "14:07"},
        {"de-DE", morning, "h:m:s", "9:4:0"},
        {"de-DE", afternoon, "hh:nn", "14:07"},
        {"de-DE", afternoon, "dd.mm.yyyy hh:mm", "05.03.2024 14:07"},
        {"de-DE", afternoon, "yyyymmdd", "20240305"},
        {"de-DE", afternoon, "hhmmss", "140709"},
        {"de-DE", afternoon, "mm/dd hh", "03/05 14"},
        {"de-DE", afternoon, "hh \"Uhr\" mm", "14 Uhr 07"},
        {"de-DE", afternoon, "\\d\\d dd", "dd 05"},
        {"de-DE", afternoon, "hh\"h\"mm", "14h07"},
        {"de-DE", afternoon, "y", "65"},
        {"de-DE", afternoon, "Short Time", "14:07"},
        {"de-DE", morning, "short time", "09:04"},
        {"en-US", afternoon, "ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
        {"en-US", afternoon, "h:nn AMPM", "2:07 PM"},
        {"en-US", afternoon, "hh:mm:ss AMPM", "02:07:09 PM"},
        {"en-US", afternoon, "hh:mm AM/PM", "02:07 PM"},
        {"en-US", morning, "h:mm am/pm", "9:04 am"},
        {"en-US", afternoon, "h:mm a/p", "2:07 p"},
        {"en-US", DateSerial(2024, 3, 5), "h AMPM", "12 AM"},
        {"en-US", DateSerial(2024, 3, 5) + TimeSerial(12, 0, 0), "h AMPM", "12 PM"},
        {"en-US", afternoon, "Medium Time", "02:07 PM"},
        {"en-US", DateSerial(2024, 3, 5), "Medium Time", "12:00 AM"},
        {"en-US", afternoon, "", "3/5/2024 2:07:09 PM"},
        // A picture met before speaks the locale of the moment.
        {"en-US", afternoon, "h:mm AMPM", "2:07 PM"},
        {"es-ES", afternoon, "h:mm AMPM", "2:07 p. m."},
        {"es-ES", morning, "AMPM hh:mm", "a. m. 09:04"},
        {"zh-TW", afternoon, "AMPM hh:mm", "下午 02:07"},
        // So do the month and day names.
        {"de-DE", afternoon, "dddd mmmm", "Dienstag März"},
        {"en-US", afternoon, "dddd mmmm", "Tuesday March"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " / " + c.picture);
        ASSERT_TRUE(useProfile(c.profile));
        EXPECT_EQ(oledate::Format(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected));
    }
}

// \"930\" is no date under de-DE and comes back as it is. With an empty picture \"14:30\" also
// stays as written, although it reads as a time; a conversion would have added the seconds.
TEST_F(FormatTest, TextsThatReadAsDatesAreConvertedOthersPass)
{
    ASSERT_TRUE(useProfile("de-DE"));
    const struct {
        const char* text;
        const char* picture;
        const char* expected;
    } cases[] = {
        {"14:30", "hh:mm:ss", "14:30:00"},
        {"2:30 PM", "HH:mm:ss", "14:30:00"},
        {"05.03.2024", "yyyy-mm-dd", "2024-03-05"},
        {"abc", "hh:mm", "abc"},
        {"930", "hh:mm", "930"},
        {"", "hh:mm", ""},
        {"14:30", "", "14:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(oledate::Format(QString::fromUtf8(c.text), QString::fromUtf8(c.picture)),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(FormatTest, OutOfRangeRaisesFive)
{
    // The value is finite but far above the last valid day, 2958465, so the range is what refuses
    // it, not the picture.
    EXPECT_THROW(oledate::Format(1e9, QStringLiteral("dd")), vb::Error);
}

} // namespace
