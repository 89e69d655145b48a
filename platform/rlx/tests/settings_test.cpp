// phone.ini's lines: the description they hold follows every change, and a
// change to one copy of the settings read leaves the others alone.

#include "platform/rlx/settings_p.h"

#include <gtest/gtest.h>

namespace {

using rlx::PhoneDescription;
using rlx::detail::descriptionFrom;
using rlx::detail::Settings;

// Only calendar-last varies; the other values are PhoneDescription's defaults, which is where the
// model M62 checked below comes from.
QByteArray phoneIni(int32_t calendarLast)
{
    PhoneDescription d;
    d.calendarLast = calendarLast;
    return rlx::detail::settingsFrom(d).serialize();
}

TEST(SettingsTest, TheDescriptionFollowsEveryChange)
{
    Settings s = Settings::parse(phoneIni(80));
    ASSERT_TRUE(descriptionFrom(s));
    EXPECT_EQ(descriptionFrom(s)->calendarLast, 80);

    // The rows build on one another, since all are set on the same Settings: "sixty" leaves no
    // description until 70 replaces it, and a calendar-first of 71 lies past that 70 until 1 takes
    // its place.
    const struct {
        const char* key;
        const char* value;
        std::optional<int32_t> calendarLast; // none: no valid description
    } changes[] = {
        {"calendar-last", "60", 60},
        {"calendar-last", "sixty", std::nullopt},
        {"calendar-last", "70", 70},
        {"calendar-first", "71", std::nullopt},
        {"calendar-first", "1", 70},
    };
    for (const auto& c : changes) {
        s.set(QLatin1String(c.key), QLatin1String(c.value));
        const auto d = descriptionFrom(s);
        EXPECT_EQ(d.has_value(), c.calendarLast.has_value()) << c.key << '=' << c.value;
        // A mismatch reported above does not end the test, so both must hold a value before either
        // is dereferenced.
        if (d && c.calendarLast) {
            EXPECT_EQ(d->calendarLast, *c.calendarLast) << c.key << '=' << c.value;
        }
    }
}

TEST(SettingsTest, AChangedCopyLeavesTheSettingsReadAlone)
{
    const QByteArray bytes = phoneIni(80);
    Settings changed = Settings::parse(bytes);
    // Copied before the changes, so that a set() writing into data the copies share would show
    // here.
    const Settings other = changed;
    changed.set(QStringLiteral("calendar-last"), 50);
    changed.set(QStringLiteral("model"), QStringLiteral("X1"));

    // The fresh parse of the same bytes would show a change that had leaked into anything parse()
    // keeps between calls.
    for (const Settings& s : {other, Settings::parse(bytes)}) {
        EXPECT_EQ(s.serialize(), bytes);
        ASSERT_TRUE(descriptionFrom(s));
        EXPECT_EQ(descriptionFrom(s)->calendarLast, 80);
        EXPECT_EQ(descriptionFrom(s)->model, "M62");
    }
    EXPECT_EQ(descriptionFrom(changed)->calendarLast, 50);
    EXPECT_EQ(descriptionFrom(changed)->model, "X1");
}

} // namespace
