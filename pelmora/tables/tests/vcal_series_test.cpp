// The phone-call test of an entry text and the phone-side series fields.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/tests/phonetext_testutil.h"
#include "pelmora/tables/vcal.h"
#include "platform/oledate/oledate.h"

#include <gtest/gtest.h>

using namespace phonetexttest;
using vb::Variant;

namespace {

// Mind the sense of the result: true means that the text is not a phone call. Digits, "+", "*",
// "#" and "?" pass, while one space, hyphen, bracket or letter is enough to fail. An empty text
// holds no such character and gives false.
TEST(PhoneCallTest, OnlyDiallingCharactersMakeAPhoneCall)
{
    struct {
        const char* text;
        bool notACall;
    } const cases[] = {
        {"+491", false}, {"*#06#", false}, {"12?", false},     {"", false},
        {"+49 1", true}, {"089-12", true}, {"Call Bob", true}, {"(089)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vCal::check4PhoneCallChar(QString::fromUtf8(c.text)), c.notACall);
    }
}

// Gives each test an empty calendar table and a reset program state for vCalSetSerieFields, which
// works on the current row.
class SerieFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prog().reset();
        ErrorsCode::clearReports();
        PLMADODB::InitCalendarRS(table);
    }
    // The weekday source is kept by vCal and would otherwise carry over into the next test.
    void TearDown() override { vCal::setEditorWeekdayMask({}); }

    adodb::Recordset table;
};

// The function derives the phone-side fields from RecurrenceType, Start and the phone model. An
// interval survives if the frequency stays the same, otherwise it starts at 1. K18 and K27 get
// weekly series in days, so every 3 weeks becomes 3 * 7 = 21 days.
TEST_F(SerieFieldsTest, FieldsByTypeAndModel)
{
    struct {
        const char* name;
        const char* model;
        const char* type;
        const char* frequencyBefore; // with interval 3 before the call; "" for a new series
        std::vector<Expectation> fields;
    } const cases[] = {
        {"daily", "S65", "D", "", {{"RecurrenceFrequenz", "D"}, {"RecurrenceIntervall", 1}}},
        {"weekly",
         "S65",
         "W",
         "",
         {{"RecurrenceFrequenz", "W"}, {"RecurrenceIntervall", 1}, {"WeekDayMask", 42}}},
        {"weekly on K27", "K27", "W", "", {{"RecurrenceFrequenz", "D"}, {"RecurrenceIntervall", 7}}},
        {"weekly on K18", "xK18", "W", "", {{"RecurrenceFrequenz", "D"}, {"RecurrenceIntervall", 7}}},
        {"monthly",
         "S65",
         "M",
         "",
         {{"RecurrenceFrequenz", "M"}, {"RecurrenceIntervall", 1}, {"ModKey", "D"}, {"DayOfMonth", 31}}},
        {"monthly on R27", "R27", "M", "", {{"ModKey", ""}, {"DayOfMonth", 31}}},
        {"monthly on K18", "K18", "M", "", {{"ModKey", "D"}}},
        {"yearly", "S65", "Y", "", {{"RecurrenceFrequenz", "Y"}, {"ModKey", "D"}}},
        {"yearly on K18", "K18", "Y", "", {{"ModKey", ""}}},
        {"single entry unchanged",
         "S65",
         "",
         "",
         {{"RecurrenceFrequenz", "Q"}, {"RecurrenceIntervall", 9}, {"ModKey", "Z"}}},
        // A rule's own every-n survives when its frequency stays.
        {"every 3 days kept", "S65", "D", "D", {{"RecurrenceIntervall", 3}}},
        {"every 3 months kept", "S65", "M", "M", {{"RecurrenceIntervall", 3}}},
        {"every 3 years kept", "S65", "Y", "Y", {{"RecurrenceIntervall", 3}}},
        {"every 3 weeks kept", "S65", "W", "W", {{"RecurrenceIntervall", 3}}},
        {"every 3 weeks on K27 in days",
         "K27",
         "W",
         "W",
         {{"RecurrenceFrequenz", "D"}, {"RecurrenceIntervall", 21}}},
        {"daily rule becoming monthly starts at 1", "S65", "M", "D", {{"RecurrenceIntervall", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prog().MobileModel = QString::fromLatin1(c.model);
        PLMADODB::vCalCreateNewRecord(table);
        table.Fields("RecurrenceType").setValue(c.type);
        // The 31st shows that DayOfMonth comes from the start date in the monthly cases.
        table.Fields("Start").setValue(Variant::fromDate(oledate::DateSerial(2026, 1, 31)));
        // 42 is Monday, Wednesday and Friday (2 + 8 + 32). It must survive, because no editor is
        // loaded in this test.
        table.Fields("WeekDayMask").setValue(int64_t(42));
        if (*c.type == 0) {
            // Values that no case expects the function to write, so any change to a single entry
            // would show.
            table.Fields("RecurrenceFrequenz").setValue("Q");
            table.Fields("RecurrenceIntervall").setValue(int64_t(9));
            table.Fields("ModKey").setValue("Z");
        } else if (*c.frequencyBefore) {
            table.Fields("RecurrenceFrequenz").setValue(c.frequencyBefore);
            table.Fields("RecurrenceIntervall").setValue(int64_t(3));
        }
        vCal::vCalSetSerieFields(table);
        expectFields(table, c.fields);
        // Saves the row, so that the next case begins its new record with no edit pending.
        table.Update();
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(SerieFieldsTest, WeekdaysComeFromTheEditorOnlyWhileItIsLoaded)
{
    // The editor's mask of 0 differs from the 42 in the row, so the result tells which source was
    // used.
    vCal::setEditorWeekdayMask([] { return int16_t(0); });
    PLMADODB::vCalCreateNewRecord(table);
    table.Fields("RecurrenceType").setValue("W");
    table.Fields("WeekDayMask").setValue(int64_t(42));
    vCal::vCalSetSerieFields(table);
    expectFields(table, {{"WeekDayMask", 42}});
    // From here the editor counts as loaded. The second call on the same row must take its mask,
    // even though 0 means no weekday at all.
    prog().EntryEditorLoaded = -1;
    vCal::vCalSetSerieFields(table);
    expectFields(table, {{"WeekDayMask", 0}});
}

} // namespace
