// The filter texts of Find: the grammar, locale dates and quotes in names.

#include "platform/locale/testing/profiles.h"
#include "platform/outlook/filter.h"
#include "platform/outlook/tests/dates.h"
#include "platform/testsupport/testenv.h"

namespace {

using namespace outlook;

// Parses filter texts under a chosen locale profile and compares the terms with an expected list.
// The table drives a single loop: it switches the profile, parses, and then checks either the
// terms or the refusal. The profile outlasts the parse call, so TearDown puts it back before the
// base class cleans up.
class FilterTest : public testsupport::TestEnv {
protected:
    void TearDown() override
    {
        locale::test::restoreProfile();
        TestEnv::TearDown();
    }
};

using test::at;

TEST_F(FilterTest, TermsTheReadersBuild)
{
    struct Case {
        const char* name;
        const char* profile;
        const char* filter;
        // An empty list means that the text must be refused, not that it parses to no terms.
        std::vector<FilterTerm> terms;
    };
    // The profile decides how a date reads: 05/01/2026 is 5 January under en-GB. Two-digit years
    // turn at 30, so 29 gives 2029 and 30 gives 1930. Names come out folded to lower case. A quote
    // inside a name ends it only at the end of the text or where " and [" follows, which is why
    // Tom" and " stays one name, while Ho" and [X" is split and refused.
    const std::vector<Case> cases = {
        {"interactive window, 24-hour", "de-DE", "[Start]>=\"01.03.2026 00:00\" and [Start] <=\"31.03.2026 23:59\"",
         {{Prop::Start, FilterOp::GreaterEqual, at(2026, 3, 1)}, {Prop::Start, FilterOp::LessEqual, at(2026, 3, 31, 23, 59)}}},
        {"interactive window, 12-hour", "en-US", "[Start]>=\"3/1/2026 12:00 AM\" and [Start] <=\"3/31/2026 11:59 PM\"",
         {{Prop::Start, FilterOp::GreaterEqual, at(2026, 3, 1)}, {Prop::Start, FilterOp::LessEqual, at(2026, 3, 31, 23, 59)}}},
        {"two-digit year below the pivot", "de-DE", "[Start]>=\"01.03.29 08:00\"", {{Prop::Start, FilterOp::GreaterEqual, at(2029, 3, 1, 8)}}},
        {"two-digit year at the pivot", "de-DE", "[Start]>=\"01.03.30 08:00\"", {{Prop::Start, FilterOp::GreaterEqual, at(1930, 3, 1, 8)}}},
        {"one start with a trailing blank", "en-GB", "[Start]=\"05/01/2026 09:30\" ", {{Prop::Start, FilterOp::Equal, at(2026, 1, 5, 9, 30)}}},
        {"name pair", "de-DE", "[LastName] =\"Müller\" and [FirstName] =\"Anna\"",
         {{Prop::LastName, FilterOp::Equal, QStringLiteral("müller")}, {Prop::FirstName, FilterOp::Equal, QStringLiteral("anna")}}},
        {"quote inside a name", "de-DE", "[LastName] =\"O\"Neil\" and [FirstName] =\"Sean \"Jr\"\"",
         {{Prop::LastName, FilterOp::Equal, QStringLiteral("o\"neil")}, {Prop::FirstName, FilterOp::Equal, QStringLiteral("sean \"jr\"")}}},
        {"name holding a quote and ' and '", "de-DE", "[LastName] =\"Smith\" and [FirstName]=\"Tom\" and \"",
         {{Prop::LastName, FilterOp::Equal, QStringLiteral("smith")}, {Prop::FirstName, FilterOp::Equal, QStringLiteral("tom\" and ")}}},
        {"text \" and [ inside needs the bracket", "de-DE", "[LastName] =\"Ho\" and [X\"", {}},
        {"keyword case and blanks", "de-DE", "  [start] >= \"01.03.2026\"   AND   [lastname] = 'x'  ",
         {{Prop::Start, FilterOp::GreaterEqual, at(2026, 3, 1)}, {Prop::LastName, FilterOp::Equal, QStringLiteral("x")}}},
        {"unknown property", "de-DE", "[Subject] = \"x\"", {}},
        {"not a date", "de-DE", "[Start] >= \"soon\"", {}},
        {"no quotes", "de-DE", "[Start] >= 01.03.2026", {}},
        {"no operator", "de-DE", "[Start] \"01.03.2026\"", {}},
        {"empty", "de-DE", "   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before parseFilter, which reads dates by the profile in force.
        ASSERT_TRUE(locale::test::useProfile(c.profile));
        QString error;
        const auto terms = parseFilter(QString::fromUtf8(c.filter), &error);
        if (c.terms.empty()) {
            // A refusal has two signs, no value and a message; the blank text is refused too.
            EXPECT_FALSE(terms.has_value());
            EXPECT_FALSE(error.isEmpty());
        } else {
            ASSERT_TRUE(terms.has_value()) << error.toStdString();
            // Compares in sequence, so the terms must keep the order of the text.
            EXPECT_EQ(*terms, c.terms);
        }
    }
}

} // namespace
