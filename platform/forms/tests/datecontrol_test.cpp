// The date control under two locales: its formats, its "is a date" test and
// its change events.

#include "platform/forms/datecontrol.h"
#include "platform/forms/form.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/oledate.h"
#include "platform/testsupport/testenv.h"

#include "platform/errors/vberror.h"

using namespace forms;

namespace {

class DateForm : public Form {
public:
    DateForm() : Form(QStringLiteral("DateForm"))
    {
        Picker.Change = [this] { ++changes; };
    }
    DateControl Picker{this, QStringLiteral("DTPicker1")};
    int changes = 0;
};

class DateControlTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        m_profile = locale::profileName();
    }
    void TearDown() override
    {
        locale::setProfile(m_profile);
        TestEnv::TearDown();
    }

private:
    QString m_profile;
};

TEST_F(DateControlTest, FormatsAndTheDateTestFollowTheLocale)
{
    setNow(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    struct Case {
        const char* profile;
        const char* format;
        const char* displayFormat;
        const char* shownForDate; // 2024-03-05 set by code
        const char* typed;
        bool isDate;
        int year, month, day;
    };
    const Case cases[] = {
        {"de-DE", "dd.mm.yyyy", "dd.mm.yyyy", "05.03.2024", "5.3.2024", true, 2024, 3, 5},
        {"de-DE", "dd.mm.yyyy", "dddd, d. mmmm yyyy", "Dienstag, 5. März 2024", "31.12.99", true, 1999, 12,
         31},
        {"de-DE", "dd.mm.yyyy", "dd.mm.yyyy", "05.03.2024", "31.02.2024", false, 0, 0, 0},
        {"de-DE", "dd.mm.yyyy", "dd.mm.yyyy", "05.03.2024", "12.3", true, 2024, 3, 12}, // this year
        {"de-DE", "dd.mm.yyyy", "dd.mm.yyyy", "05.03.2024", "Ostern", false, 0, 0, 0},
        {"en-US", "m/d/yyyy", "m/d/yyyy", "3/5/2024", "3/5/2024", true, 2024, 3, 5},
        {"en-US", "m/d/yyyy", "mmm d, yyyy", "Mar 5, 2024", "12/31/2024", true, 2024, 12, 31},
        {"en-US", "m/d/yyyy", "m/d/yyyy", "3/5/2024", "13/5/2024", false, 0, 0, 0},
        {"en-US", "m/d/yyyy", "m/d/yyyy", "3/5/2024", "", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 typed '%3'")
                         .arg(QString::fromLatin1(c.profile), QString::fromUtf8(c.displayFormat),
                              QString::fromLatin1(c.typed))
                         .toStdString());
        ASSERT_TRUE(locale::setProfile(QString::fromLatin1(c.profile)));
        DateForm f;
        f.Picker.setFormat(QString::fromLatin1(c.format));
        f.Picker.setDisplayFormat(QString::fromUtf8(c.displayFormat));

        f.Picker.setValue(oledate::DateSerial(2024, 3, 5) + 0.5); // the time of day is kept, not shown
        EXPECT_TRUE(f.Picker.ValueIsDate());
        EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(2024, 3, 5) + 0.5);
        EXPECT_EQ(f.Picker.Text(), QString::fromUtf8(c.shownForDate));

        f.Picker.setValue(QString::fromLatin1(c.typed));
        EXPECT_EQ(f.Picker.ValueIsDate(), c.isDate);
        if (c.isDate) {
            // A typed day keeps the control's time of day.
            EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(c.year, c.month, c.day) + 0.5);
            EXPECT_EQ(f.Picker.Value().toDouble(), oledate::DateSerial(c.year, c.month, c.day) + 0.5);
        } else {
            EXPECT_EQ(f.Picker.Value().toString(), QString::fromLatin1(c.typed)); // unfinished text is kept
            EXPECT_EQ(f.Picker.Text(), QString::fromLatin1(c.typed));
            EXPECT_THROW(f.Picker.DateValue(), vb::Error);
        }
    }
}

TEST_F(DateControlTest, ADateSetByCodeKeepsItsDayAndChangesOnlyWhenItDiffers)
{
    // An entry format in another field order than the locale's.
    ASSERT_TRUE(locale::setProfile(QStringLiteral("en-US")));
    DateForm f;
    f.Picker.setFormat(QStringLiteral("dd.mm.yyyy"));
    f.Picker.setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
    f.Picker.setValue(oledate::DateSerial(2024, 3, 5));
    EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(2024, 3, 5));
    EXPECT_EQ(f.changes, 1);
    f.Picker.setValue(oledate::DateSerial(2024, 3, 5));
    EXPECT_EQ(f.changes, 1);

    // A new entry format rewrites the text and keeps the day.
    f.Picker.setFormat(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(f.Picker.Value().toDouble(), oledate::DateSerial(2024, 3, 5));
    EXPECT_EQ(f.Picker.Text(), QStringLiteral("05.03.2024"));
    f.Picker.setValue(QStringLiteral("2024-03-05")); // the same text, now as typed
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(2024, 3, 5));
    f.Picker.pick(oledate::DateSerial(2024, 4, 1));
    EXPECT_EQ(f.changes, 2);
    EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(2024, 4, 1));
}

// The end of a window, the last second of its day, stays in the control
// through code, a typed day and a picked day; a value that differs only in
// its time is a change too.
TEST_F(DateControlTest, ADateCarriesItsTimeOfDay)
{
    ASSERT_TRUE(locale::setProfile(QStringLiteral("de-DE")));
    DateForm f;
    const oledate::Date lastSecond = (23 * 3600 + 59 * 60 + 59) / 86400.0;
    f.Picker.setValue(oledate::DateSerial(2024, 3, 5) + lastSecond);
    EXPECT_EQ(f.Picker.Text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(f.Picker.Value().toDouble(), oledate::DateSerial(2024, 3, 5) + lastSecond);
    f.Picker.setValue(oledate::DateSerial(2024, 3, 5));
    EXPECT_EQ(f.changes, 2);
    EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(2024, 3, 5));

    f.Picker.setValue(oledate::DateSerial(2024, 3, 5) + lastSecond);
    f.Picker.setValue(QStringLiteral("7.3.2024"));
    EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(2024, 3, 7) + lastSecond);
    f.Picker.pick(oledate::DateSerial(2024, 4, 1));
    EXPECT_EQ(f.Picker.DateValue(), oledate::DateSerial(2024, 4, 1) + lastSecond);
    // A date before the type's day 0 keeps its time the type's way.
    f.Picker.setValue(oledate::DateSerial(1899, 12, 29) - 0.25);
    f.Picker.pick(oledate::DateSerial(1899, 12, 28));
    EXPECT_EQ(oledate::Hour(f.Picker.DateValue()), 6);
    EXPECT_EQ(oledate::Day(f.Picker.DateValue()), 28);
}

} // namespace
