// The phone texts of calendar and contact rows: golden texts, the field
// limits, and round trips through the phone readers.
//
// PLM_REGENERATE_GOLDEN=1 rewrites the golden files from the current writer.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/oledate/conversions.h"
#include "platform/system/cp1252.h"
#include "platform/oledate/oledate.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using adodb::Recordset;
using vb::Variant;

namespace {

using Fields = std::vector<std::pair<const char*, Variant>>;

// A date value counts days, with the time of day as a fraction, so the two parts simply add up:
// at(2002, 3, 17, 18, 0) is the day number of 17 March plus 0.75.
Variant at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Variant::fromDate(oledate::DateSerial(y, mo, d) + oledate::TimeSerial(h, mi, s));
}

// Holds the day's fraction with no date part, the form the rows use for EndTime; 13:00 is 13/24 of
// a day.
Variant timeOf(int h, int mi)
{
    return Variant::fromDate(oledate::TimeSerial(h, mi, 0));
}

// Writes to the current record, so a new record must be open. The pairs are set in order: if a
// field is listed twice, the later value wins, which the round trips use to override their base
// row.
void put(Recordset& rs, const Fields& fields)
{
    for (const auto& [name, value] : fields)
        rs.Fields(QString::fromLatin1(name)).setValue(value);
}

// A null field reads as an empty text, so comparisons treat null and "" alike.
QString valueText(const Recordset& rs, const char* field)
{
    const Variant v = rs.Fields(QString::fromLatin1(field)).Value();
    return v.isNull() ? QString() : v.toString();
}

// PLM_GOLDEN_DIR is a string literal set by the build; it is joined with the slash at compile time
// and resolved against the source tree.
void expectGolden(const QString& name, const QString& text)
{
    testsupport::expectGolden(testsupport::sourcePath(QStringLiteral(PLM_GOLDEN_DIR "/")) + name, text);
}

// Holds one calendar and one contact table for each test. The helpers open a new record and leave
// it pending, so a test can still read the row after its text is composed and must cancel it
// before the next one.
class PhoneTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program state is global. The reset keeps one test's settings, such as the phone model
        // set by the rule round trips, out of the next.
        prog().reset();
        prog().TimeFormatName = QStringLiteral("hh:nn");
        ErrorsCode::clearReports();
        // The hook collects format errors in this fixture instead of failing at once; TearDown
        // then checks that there were none.
        vCal::setFormatErrorLog([this](Recordset&, const vb::Error& e) { formatErrors.push_back(e); });
        PLMADODB::InitCalendarRS(calendar);
        PLMADODB::vCardInitRS(contacts);
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        vCal::setFormatErrorLog({});
        // Every test thus also demands that no error report is left over and no format error was
        // logged, without checking that itself.
        EXPECT_TRUE(ErrorsCode::reports().empty());
        EXPECT_TRUE(formatErrors.empty());
    }

    // Returns the text but leaves the new record pending. The caller reads what it needs from the
    // row and then calls CancelUpdate.
    QString calendarText(const Fields& fields)
    {
        PLMADODB::vCalCreateNewRecord(calendar);
        put(calendar, fields);
        return Mobile::vCalendarText(calendar);
    }

    // Works like calendarText, on the contact table, with the same duty to cancel the pending
    // record.
    QString contactText(const Fields& fields)
    {
        PLMADODB::vCardCreateNewRecord(contacts);
        put(contacts, fields);
        return Mobile::vCardText(contacts);
    }

    Recordset calendar;
    Recordset contacts;
    std::vector<vb::Error> formatErrors;
};

// --- Calendar rows -------------------------------------------------------------

// Built at run time: the date helpers are not ready during static start-up.
Fields meetingRow()
{
    // Two kind flags are set at once, with Typ "1", so the golden text also settles which kind is
    // written. The sound alarm is 18 minutes before the start and the display alarm is on the
    // evening before. Start and end fall on one day, hence a StartEndDiff of 0.
    return {
        {"MeetingStatus", true},
        {"AnniversaryStatus", true},
        {"Typ", "1"},
        {"Text", "Board; budget"},
        {"Description", "Board; budget"},
        {"Summary", "Lunch"},
        {"Start", at(2002, 3, 18, 15, 3)},
        {"StartEndDiff", int64_t(0)},
        {"EndTime", timeOf(15, 33)},
        {"DTEnd", at(2002, 3, 18, 15, 33)},
        {"AAlarmFlag", true},
        {"AAlarm", at(2002, 3, 18, 14, 45)},
        {"DAlarmFlag", true},
        {"DAlarm", at(2002, 3, 17, 18, 0)},
    };
}

Fields weeklyUtf8Row()
{
    // The mask 10 is 2 + 8, Monday and Wednesday, as the bits run from Sunday = 1 to Saturday =
    // 64. The pattern starts on Monday 5 January 2026, while this row starts on Wednesday the 7th.
    // The "=" in the text is there because quoted-printable has to code it.
    return {
        {"CelebrateStatus", true},
        {"Text", QStringLiteral("Grüße x=1")},
        {"Description", QStringLiteral("Grüße x=1")},
        {"Summary", QStringLiteral("Straße")},
        {"UTF8Flag", true},
        {"Start", at(2026, 1, 7, 9, 0)},
        {"PIMRecPatt", at(2026, 1, 5)},
        {"StartEndDiff", int64_t(0)},
        {"EndTime", timeOf(10, 0)},
        {"IsRecurring", true},
        {"RecurrenceType", "W"},
        {"RecurrenceFrequenz", "W"},
        {"RecurrenceIntervall", int64_t(1)},
        {"WeekDayMask", int64_t(10)},
        {"RecurrenceDuration", int64_t(10)},
    };
}

Fields monthlyMemoRow()
{
    // No kind flag and no texts are set. The entry runs past midnight: it starts at 8:30 and ends
    // at 8:00 one day later, so the end's time of day is before the start's and StartEndDiff of 1
    // carries the day. A RecurrenceDuration of 0 stands for a series without a count.
    return {
        {"Start", at(2026, 2, 15, 8, 30)},
        {"PIMRecPatt", at(2026, 2, 15)},
        {"StartEndDiff", int64_t(1)},
        {"EndTime", timeOf(8, 0)},
        {"IsRecurring", true},
        {"RecurrenceType", "M"},
        {"RecurrenceFrequenz", "M"},
        {"ModKey", "D"},
        {"RecurrenceIntervall", int64_t(1)},
        {"DayOfMonth", int64_t(15)},
        {"RecurrenceDuration", int64_t(0)},
    };
}

Fields longCallRow()
{
    // StartEndDiff is -1 although DTEnd lies on the next day, so the golden text fixes how the end
    // is written for such a row. The text has 49 characters, more than the 41 a call with a
    // leading "+" may keep, so the description line shows the cut text, not the notes.
    return {
        {"PhoneCallStatus", true},
        {"Typ", "3"},
        {"Text", "+49 89 1234567 call the office about the contract"},
        {"Description", "Full notes of the call, kept on the PC"},
        {"Start", at(2026, 3, 1, 12, 0)},
        {"StartEndDiff", int64_t(-1)},
        {"DTEnd", at(2026, 3, 2, 13, 0)},
        {"EndTime", timeOf(13, 0)},
    };
}

TEST_F(PhoneTextsTest, GoldenCalendarTexts)
{
    const std::pair<const char*, Fields> rows[] = {
        {"meeting_alarms.vcs", meetingRow()},
        {"weekly_utf8.vcs", weeklyUtf8Row()},
        {"monthly_memo.vcs", monthlyMemoRow()},
        {"long_call.vcs", longCallRow()},
    };
    for (const auto& [name, fields] : rows) {
        SCOPED_TRACE(name);
        expectGolden(QString::fromLatin1(name), calendarText(fields));
        // Drops the pending record, as calendarText opens a new one for the next row.
        calendar.CancelUpdate();
    }
}

TEST_F(PhoneTextsTest, CalendarTextIsCutToThePhoneButTheRowKeepsItsTexts)
{
    // A call, Typ "3", keeps 40 characters, plus one for a leading "+"; other entries keep 32. The
    // 44 characters of the first number are cut to 41, and the 43 digits of the second to 40. The
    // last text has exactly 32 characters and stays whole, which checks the edge of the limit.
    struct {
        const char* typ;
        const char* text;
        int kept;
    } const cases[] = {
        {"3", "+4989123456789012345678901234567890123456789", 41},
        {"3", "4989123456789012345678901234567890123456789", 40},
        {"1", "A meeting text longer than thirty-two", 32},
        {"", "Exactly thirty-two characters!!!", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const QString written = calendarText(
            {{"Typ", c.typ}, {"Text", text}, {"Description", "Full notes"}, {"Start", at(2026, 1, 1)}});
        // The phone shows the cut text; an uncut text leaves the description line alone.
        const QString cut = text.left(c.kept);
        // Just a text longer than its limit takes over the description line: 37 characters against
        // 32 show "A meeting text longer than thirt", while 32 against 32 show "Full notes".
        const QString shown = text.size() > c.kept ? cut : QStringLiteral("Full notes");
        EXPECT_TRUE(written.contains(QStringLiteral("\r\nDESCRIPTION:") + shown + QStringLiteral("\r\n")));
        // The record is still pending here, so these reads would show it if composing had written
        // the cut text into the row.
        EXPECT_EQ(valueText(calendar, "Text"), text);
        EXPECT_EQ(valueText(calendar, "Description"), QStringLiteral("Full notes"));
        calendar.CancelUpdate();
    }
}

TEST_F(PhoneTextsTest, CalendarLinesOfKindsRulesAndTexts)
{
    // Each case sets a few fields and names one line that must appear. Where two settings compete,
    // the expected line shows the winner: celebrate goes before valentine, and a count of 3 goes
    // before a last day. With no count, the last day closes the rule with the start's time, as in
    // 20260320T090000Z for a start at 9:00.
    struct {
        const char* name;
        // For ModKey "P", DayOfMonth is the week within the month: 1 gives "1+" and 5 gives "1-",
        // the last one. The mask picks the day, 4 for TU, 16 for TH and 32 for FR. A yearly rule
        // of this form is written as monthly with twelve times the interval, so an interval of 1
        // becomes MP12.
        Fields fields;
        // In values, ";" is escaped as "\;" and a CR LF pair becomes one blank, while a lone CR
        // stays. So "b\r\r\nc" keeps its first CR and turns the pair after it into a blank. A
        // value is coded when it has a character outside Windows-1252, or when the UTF-8 flag is
        // set and it holds "=". A flagged value such as "a;b" goes without coding.
        const char* line;
    } const cases[] = {
        {"memo", {}, "CATEGORIES:MISCELLANEOUS"},
        {"celebrate", {{"CelebrateStatus", true}, {"ValentineStatus", true}}, "CATEGORIES:TCELEBRATE"},
        {"valentine", {{"ValentineStatus", true}}, "CATEGORIES:VALENTINE"},
        {"weekly without days",
         {{"IsRecurring", true},
          {"RecurrenceType", "W"},
          {"RecurrenceFrequenz", "W"},
          {"RecurrenceIntervall", int64_t(1)},
          {"RecurrenceDuration", int64_t(0)}},
         "RRULE:W1 #0"},
        {"weekly every day",
         {{"IsRecurring", true},
          {"RecurrenceType", "W"},
          {"RecurrenceFrequenz", "W"},
          {"RecurrenceIntervall", int64_t(1)},
          {"WeekDayMask", int64_t(127)},
          {"RecurrenceDuration", int64_t(0)}},
         "RRULE:W1 SU MO TU WE TH FR SA #0"},
        {"yearly",
         {{"IsRecurring", true},
          {"RecurrenceType", "Y"},
          {"RecurrenceFrequenz", "Y"},
          {"ModKey", "D"},
          {"RecurrenceIntervall", int64_t(1)},
          {"RecurrenceDuration", int64_t(0)}},
         "RRULE:YD1 #0"},
        {"daily, 10 times",
         {{"IsRecurring", true},
          {"RecurrenceType", "D"},
          {"RecurrenceFrequenz", "D"},
          {"RecurrenceIntervall", int64_t(1)},
          {"RecurrenceDuration", int64_t(10)}},
         "RRULE:D1 #10"},
        {"until a day, at the start's time",
         {{"IsRecurring", true},
          {"RecurrenceType", "D"},
          {"RecurrenceFrequenz", "D"},
          {"RecurrenceIntervall", int64_t(2)},
          {"RecPatternString", oledate::CStr(oledate::DateSerial(2026, 3, 20))}},
         "RRULE:D2 20260320T090000Z"},
        {"a count before a last day",
         {{"IsRecurring", true},
          {"RecurrenceType", "D"},
          {"RecurrenceFrequenz", "D"},
          {"RecurrenceIntervall", int64_t(1)},
          {"RecurrenceDuration", int64_t(3)},
          {"RecPatternString", oledate::CStr(oledate::DateSerial(2026, 3, 20))}},
         "RRULE:D1 #3"},
        {"the first Tuesday of each month",
         {{"IsRecurring", true},
          {"RecurrenceType", "M"},
          {"RecurrenceFrequenz", "M"},
          {"ModKey", "P"},
          {"WeekDayMask", int64_t(4)},
          {"DayOfMonth", int64_t(1)},
          {"RecurrenceIntervall", int64_t(1)},
          {"RecurrenceDuration", int64_t(0)}},
         "RRULE:MP1 1+ TU #0"},
        {"the last Friday of every other month",
         {{"IsRecurring", true},
          {"RecurrenceType", "M"},
          {"RecurrenceFrequenz", "M"},
          {"ModKey", "P"},
          {"WeekDayMask", int64_t(32)},
          {"DayOfMonth", int64_t(5)},
          {"RecurrenceIntervall", int64_t(2)},
          {"RecurrenceDuration", int64_t(6)}},
         "RRULE:MP2 1- FR #6"},
        {"the fourth Thursday of the start's month each year",
         {{"IsRecurring", true},
          {"RecurrenceType", "Y"},
          {"RecurrenceFrequenz", "Y"},
          {"ModKey", "P"},
          {"WeekDayMask", int64_t(16)},
          {"DayOfMonth", int64_t(4)},
          {"RecurrenceIntervall", int64_t(1)},
          {"RecurrenceDuration", int64_t(3)}},
         "RRULE:MP12 4+ TH #3"},
        {"deleted occurrences after the rule",
         {{"IsRecurring", true},
          {"RecurrenceType", "D"},
          {"RecurrenceFrequenz", "D"},
          {"RecurrenceIntervall", int64_t(1)},
          {"RecurrenceDuration", int64_t(4)},
          {"DeletedOccurrences", "20260103T090000;20260104T090000"}},
         "RRULE:D1 #4\r\nEXDATE:20260103T090000Z;20260104T090000Z"},
        {"plain description escape", {{"Description", "a;b"}}, "DESCRIPTION:a\\;b"},
        {"blanks at the ends go", {{"Description", "  Lunch  "}}, "DESCRIPTION:Lunch"},
        {"a control character is left out, as the PIM store leaves it out", {{"Description", "Bell \x07!"}},
         "DESCRIPTION:Bell !"},
        {"a character without a Windows-1252 form is coded", {{"Description", QStringLiteral("\u0141\u00f3d\u017a")}},
         "DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=81=C3=B3d=C5=BA"},
        {"UTF-8 description without coding",
         {{"Description", "a;b"}, {"UTF8Flag", true}},
         "DESCRIPTION:a\\;b"},
        {"UTF-8 description with =",
         {{"Description", "x=1"}, {"UTF8Flag", true}},
         "DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:x=3D1"},
        {"UTF-8 summary carries its coding",
         {{"Summary", QStringLiteral("Ä;b")}, {"UTF8Flag", true}},
         "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=84\\;b"},
        {"plain line break", {{"Description", "one\r\ntwo"}}, "DESCRIPTION:one two"},
        {"a lone CR stays, a line break of its own", {{"Description", "a\rb\r\r\nc;d\r"}},
         "DESCRIPTION:a\rb\r c\\;d\r"},
        {"empty description", {}, "DESCRIPTION:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is constant, so the row is copied before the start is added.
        Fields fields = c.fields;
        // Each case gets the same start, 1 January 2026 at 9:00; the expected end of the series
        // until 20 March takes its time from here.
        fields.push_back({"Start", at(2026, 1, 1, 9, 0)});
        const QString text = calendarText(fields);
        // The line breaks on both sides make this a match of whole lines, so a longer rule with
        // the same beginning doesn't pass. It also lets the EXDATE case check two lines in
        // sequence.
        EXPECT_TRUE(
            text.contains(QStringLiteral("\r\n") + QString::fromUtf8(c.line) + QStringLiteral("\r\n")))
            << text.toStdString();
        // An empty summary must leave out its line, unlike an empty description, which is still
        // written.
        EXPECT_FALSE(text.contains(QStringLiteral("SUMMARY:\r\n")));
        calendar.CancelUpdate();
    }
}

// Composing the texts of a whole table, as a write loop does, leaves every
// row as it was, also where the phone holds less than the row.
TEST_F(PhoneTextsTest, ComposingTextsOverATableChangesNoRow)
{
    const std::vector<const char*> calendarFields = {"Typ", "Text", "Description"};
    // The rows go over the limits in different ways: 50 characters against 32, a call of 46
    // against 41, a short text beside a long description, and 33 characters, one too many, in both
    // fields.
    const std::vector<Fields> calendarRows = {
        {{"Typ", "1"}, {"Text", QString(50, u't')}, {"Description", "Notes"}},
        {{"Typ", "3"}, {"Text", u'+' + QString(45, u'4')}, {"Description", "Call notes"}},
        {{"Typ", ""}, {"Text", "Short"}, {"Description", QString(40, u'd')}},
        {{"Typ", ""}, {"Text", QString(33, u'm')}, {"Description", QString(33, u'm')}},
    };
    const std::vector<const char*> contactFields = {
        "FirstName", "LastName", "Company", "Phone", "PhoneWork", "PhoneMobile", "Fax",
        "Street",    "City",     "ZipCode", "eMail", "Country",   "URL"};
    std::vector<Fields> contactRows;
    // Fills each field with 70, 71 or 72 equal letters, longer than the longest limit of 64, so
    // that every field would have to be cut.
    for (int i = 0; i < 3; ++i) {
        Fields row;
        for (const char* f : contactFields)
            row.push_back({f, QString(70 + i, QChar(char16_t(u'a' + i)))});
        contactRows.push_back(row);
    }
    // This URL has 67 characters with its scheme and 60 without it, so it fits once the scheme is
    // dropped; the number has a "+" and 44 digits, where 40 are kept.
    contactRows.push_back(
        {{"URL", QStringLiteral("http://") + QString(60, u'u')}, {"Phone", u'+' + QString(44, u'1')}});

    // Lets one loop run both tables. The references point at locals of this test, and the lambdas
    // capture nothing, so they convert to plain function pointers.
    struct Table {
        Recordset& rs;
        void (*newRow)(Recordset&);
        QString (*compose)(Recordset&);
        const std::vector<Fields>& rows;
        const std::vector<const char*>& fields;
    };
    const Table tables[] = {
        {calendar, PLMADODB::vCalCreateNewRecord, [](Recordset& rs) { return Mobile::vCalendarText(rs); },
         calendarRows, calendarFields},
        {contacts, PLMADODB::vCardCreateNewRecord, [](Recordset& rs) { return Mobile::vCardText(rs); },
         contactRows, contactFields},
    };
    for (const Table& t : tables) {
        std::vector<std::vector<QString>> before;
        for (const Fields& row : t.rows) {
            t.newRow(t.rs);
            put(t.rs, row);
            // Saves the row, so that composing works on stored rows, as in a write loop, and not
            // on a pending new record.
            t.rs.Update();
            before.emplace_back();
            // The values are taken after the save, so the comparison at the end is with what the
            // table really holds.
            for (const char* f : t.fields)
                before.back().push_back(valueText(t.rs, f));
        }
        std::vector<QString> texts;
        // First pass: the texts are kept and not compared at once, so that a later call could
        // spoil an earlier text if they shared memory.
        for (t.rs.MoveFirst(); !t.rs.isEOF(); t.rs.MoveNext()) {
            texts.push_back(t.compose(t.rs));
            EXPECT_FALSE(texts.back().isEmpty());
            // In ADO, setting a field opens an edit, and moving on saves it. No open edit after
            // composing means that no field was set and nothing is waiting to be saved by
            // MoveNext.
            EXPECT_EQ(t.rs.EditMode(), adodb::adEditNone);
        }
        // Each text stays itself after the next is composed, and holds no
        // more memory than its own length (thousands are composed in a run).
        size_t composed = 0;
        for (t.rs.MoveFirst(); !t.rs.isEOF(); t.rs.MoveNext(), ++composed) {
            // Stops the test before the index runs past the texts, should the second pass find
            // more rows than the first.
            ASSERT_LT(composed, texts.size());
            // The same row must give the same text a second time; a shortened row or leftovers of
            // another row would show here.
            EXPECT_EQ(texts[composed], t.compose(t.rs)) << "row " << composed;
            EXPECT_LE(texts[composed].capacity(), texts[composed].size() + 8) << "row " << composed;
        }
        size_t row = 0;
        // Last pass: after two rounds of composing, each row must still match its saved values.
        // The row index relies on the table keeping the order in which the rows were added.
        for (t.rs.MoveFirst(); !t.rs.isEOF(); t.rs.MoveNext(), ++row) {
            for (size_t i = 0; i < t.fields.size(); ++i)
                EXPECT_EQ(valueText(t.rs, t.fields[i]), before[row][i])
                    << "row " << row << " " << t.fields[i];
        }
    }
}

// Writes the row, reads the text into a fresh row and compares the fields.
void expectCalendarRoundTrip(Recordset& rs, const Fields& fields, const std::vector<const char*>& compare)
{
    PLMADODB::vCalCreateNewRecord(rs);
    put(rs, fields);
    // Completes the series fields before the values are noted, so the comparison covers what this
    // call derives and not just what the test has set.
    vCal::vCalSetSerieFields(rs);
    std::vector<QString> before;
    for (const char* f : compare)
        before.push_back(valueText(rs, f));
    const QString text = Mobile::vCalendarText(rs);
    // The written row is dropped and a fresh one opened, so a field the reader fails to set can't
    // pass by still holding its old value.
    rs.CancelUpdate();
    PLMADODB::vCalCreateNewRecord(rs);
    EXPECT_TRUE(vCal::ParsEntryFromMobile(rs, text));
    // A mismatch prints the field's name and the whole text, which tells whether the writer or the
    // reader lost the value.
    for (size_t i = 0; i < compare.size(); ++i)
        EXPECT_EQ(valueText(rs, compare[i]), before[i]) << compare[i] << "\n" << text.toStdString();
    rs.CancelUpdate();
}

TEST_F(PhoneTextsTest, CalendarRoundTripOfEveryField)
{
    // The kind flags are compared in every case, so a reader that sets a second kind fails too.
    const std::vector<const char*> compare = {"Typ",
                                              "MeetingStatus",
                                              "AnniversaryStatus",
                                              "PhoneCallStatus",
                                              "CelebrateStatus",
                                              "ValentineStatus",
                                              "Start",
                                              "DTEnd",
                                              "EndTime",
                                              "StartEndDiff",
                                              "AAlarmFlag",
                                              "AAlarm",
                                              "DAlarmFlag",
                                              "DAlarm",
                                              "Description",
                                              "Summary",
                                              "Text",
                                              "UTF8Flag",
                                              "IsRecurring"};
    // The shared base is a talk on one day from 9:15 to 10:45. Each case below lists only what
    // differs from it.
    const Fields base = {{"Start", at(2026, 4, 2, 9, 15)},
                         {"DTStart", at(2026, 4, 2, 9, 15)},
                         {"PIMRecPatt", at(2026, 4, 2)},
                         {"StartEndDiff", int64_t(0)},
                         {"EndTime", timeOf(10, 45)},
                         {"DTEnd", at(2026, 4, 2, 10, 45)},
                         {"Text", "Talk"},
                         {"Description", "Talk"}};
    // The day count and the end must agree within a case: "several days" sets StartEndDiff to 2
    // and DTEnd to 4 April, two days after the base's start. The alarms lie before the start, one
    // of them on the day before. The last case has lone breaks before "b: c", which doesn't count
    // as a line of the text.
    const std::pair<const char*, Fields> cases[] = {
        {"memo", {{"MemoStatus", true}}},
        {"meeting", {{"Typ", "1"}, {"MeetingStatus", true}}},
        {"anniversary", {{"Typ", "2"}, {"AnniversaryStatus", true}}},
        {"phone call",
         {{"Typ", "3"}, {"PhoneCallStatus", true}, {"Text", "+4989"}, {"Description", "+4989"}}},
        {"celebrate", {{"Typ", "4"}, {"CelebrateStatus", true}}},
        {"valentine", {{"Typ", "5"}, {"ValentineStatus", true}}},
        {"alarm before the start", {{"AAlarmFlag", true}, {"AAlarm", at(2026, 4, 2, 8, 45)}}},
        {"display alarm the day before", {{"DAlarmFlag", true}, {"DAlarm", at(2026, 4, 1, 20, 0)}}},
        {"several days", {{"StartEndDiff", int64_t(2)}, {"DTEnd", at(2026, 4, 4, 10, 45)}}},
        {"summary and escapes", {{"Summary", "Lunch\\;x;y"}, {"Description", "a;b\\c"}, {"Text", "a;b\\c"}}},
        {"UTF-8 texts",
         {{"UTF8Flag", true},
          {"Description", QStringLiteral("Café €")},
          {"Text", QStringLiteral("Café €")},
          {"Summary", QStringLiteral("Straße=1;2")}}},
        {"lone breaks before other text", {{"Description", "a\nb: c\rd"}, {"Text", "a\nb: c\rd"}}},
    };
    for (const auto& [name, extra] : cases) {
        SCOPED_TRACE(name);
        Fields fields = base;
        // The extras come after the base, so put() sets them last and they replace the base's
        // values for the same field.
        fields.insert(fields.end(), extra.begin(), extra.end());
        expectCalendarRoundTrip(calendar, fields, compare);
    }
    // A lone break before what reads as a line of the text stays in its value
    // (a reader ends a line there in a text of mixed line ends): the value
    // goes coded, which the row read back tells by its UTF-8 mark.
    Fields fields = base;
    // "SUMMARY:", "END:" and "DTSTART:" after a lone break look like lines of the text itself;
    // read as such they would cut the value or end the entry early.
    fields.insert(fields.end(), {{"Description", "a\nSUMMARY:b\rEND:c"},
                                 {"Text", "a\nSUMMARY:b\rEND:c"},
                                 {"Summary", "Lunch\nDTSTART:1"}});
    std::vector<const char*> values = compare;
    // The row is written without the UTF-8 mark and read back with it, so that field can't be
    // compared. The string_view makes erase compare the characters and not the pointers.
    std::erase(values, std::string_view("UTF8Flag"));
    expectCalendarRoundTrip(calendar, fields, values);
}

TEST_F(PhoneTextsTest, CalendarRoundTripOfEveryRuleForm)
{
    // These fields must survive in each rule form; the loop adds the weekday mask or the day of
    // the month where the form carries them.
    const std::vector<const char*> common = {"RecurrenceType", "RecurrenceFrequenz", "RecurrenceIntervall",
                                             "ModKey",         "IsRecurring",        "Start",
                                             "RecurrenceDuration", "RecPatternString"};
    // The phone model is part of each case because the same series can be written in different
    // forms: a weekly one goes out with weekdays for S65 but as 7 days for K27. Whichever form is
    // used, reading it back must give the type, frequency and interval the row had.
    struct {
        const char* name;
        const char* model;
        const char* type;
        const char* frequency; // before the series fields are set
        int64_t interval;
        // One bit for each weekday, from Sunday = 1: 42 is 2 + 8 + 32, Monday, Wednesday and
        // Friday; 65 is Sunday and Saturday; 34 is Monday and Friday.
        int64_t mask;
        int64_t count = 0;   // the series' end: a number of occurrences,
        int lastDay = 0;     // or a last day in March 2026
    } const cases[] = {
        {"daily", "S65", "D", "", 1, 0},
        {"every 3 days", "S65", "D", "D", 3, 0},
        {"every 12 days", "S65", "D", "D", 12, 0},
        {"weekly", "S65", "W", "", 1, 42},
        {"every 2 weeks", "S65", "W", "W", 2, 65},
        {"weekly as 7 days", "K27", "W", "", 1, 0},
        {"2 weeks as 14 days", "T27", "W", "W", 2, 0},
        {"monthly by day", "S65", "M", "", 1, 0},
        {"every 2 months by day", "S65", "M", "M", 2, 0},
        {"monthly", "K27", "M", "", 1, 0},
        {"every 2 months", "R27", "M", "M", 2, 0},
        {"yearly by day", "S65", "Y", "", 1, 0},
        {"every 2 years by day", "S65", "Y", "Y", 2, 0},
        {"yearly", "K18", "Y", "", 1, 0},
        {"every 2 years", "K18", "Y", "Y", 2, 0},
        {"daily, 10 times", "S65", "D", "", 1, 0, 10},
        {"every 2 days until a day", "S65", "D", "D", 2, 0, 0, 20},
        {"weekly until a day", "S65", "W", "", 1, 34, 0, 27},
        {"2 weeks as 14 days, 4 times", "T27", "W", "W", 2, 0, 4},
        {"monthly, 6 times", "S65", "M", "", 1, 0, 6},
        {"yearly until a day", "K18", "Y", "", 1, 0, 0, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is program state and not part of the row, so it must be set before the row is
        // written and read.
        prog().MobileModel = QString::fromLatin1(c.model);
        // The start is on the 31st, a day that many months lack, so a monthly rule has to carry
        // the day itself through the text.
        Fields fields = {{"Start", at(2026, 1, 31, 9, 0)},
                         {"PIMRecPatt", at(2026, 1, 31)},
                         {"EndTime", timeOf(9, 30)},
                         {"StartEndDiff", int64_t(0)},
                         {"IsRecurring", true},
                         {"RecurrenceType", c.type},
                         {"RecurrenceIntervall", c.interval},
                         {"WeekDayMask", c.mask},
                         {"RecurrenceDuration", c.count}};
        // Zero means no last day, and the field then stays unset. Otherwise the day is stored as a
        // date text, so 20 gives 20 March 2026.
        if (c.lastDay)
            fields.push_back({"RecPatternString", oledate::CStr(oledate::DateSerial(2026, 3, c.lastDay))});
        // An empty frequency leaves the field as the new record has it, so the row is completed by
        // vCalSetSerieFields before the comparison.
        if (*c.frequency)
            fields.push_back({"RecurrenceFrequenz", c.frequency});
        // A copy for each case, as the fields added below must not carry over to the next one.
        std::vector<const char*> compare = common;
        // The day form of the weekly group carries no day words.
        if (*c.type == 'W' && c.model == std::string("S65"))
            compare.push_back("WeekDayMask");
        // Monthly rules must also keep the day, here 31, both in the form by day and in the plain
        // one.
        if (*c.type == 'M')
            compare.push_back("DayOfMonth");
        expectCalendarRoundTrip(calendar, fields, compare);
    }
}

// --- Contact rows ----------------------------------------------------------------

Fields plainContact()
{
    // Every field has a plain ASCII value without separators, and the category flag is set
    // together with a category text.
    return {
        {"LastName", "Doe"},
        {"FirstName", "John"},
        {"Company", "Acme"},
        {"Street", "Main St 1"},
        {"City", "Town"},
        {"ZipCode", "12345"},
        {"Country", "Land"},
        {"eMail", "john@example.org"},
        {"URL", "http://example.org"},
        {"Phone", "+49 89 1"},
        {"PhoneWork", "089 2"},
        {"PhoneMobile", "0171 3"},
        {"Fax", "089 4"},
        {"Categories", true},
        {"MobileCategoriesText", "Friends"},
    };
}

Fields umlautContact()
{
    // Mixes umlauts with ";", which separates parts of a card line, and "=", which starts a code
    // in quoted-printable. The category flag is off although a text is present, so "Unused" must
    // not reach the card.
    return {
        {"LastName", QStringLiteral("Müller")},
        {"FirstName", QStringLiteral("Jörg")},
        {"Company", QStringLiteral("Bäcker; Söhne")},
        {"Street", QStringLiteral("Haupt;straße 5")},
        {"ZipCode", "A=1"},
        {"Categories", false},
        {"MobileCategoriesText", "Unused"},
    };
}

Fields firstNameOnly()
{
    // The last name is missing, and the category flag is set without a category text; the round
    // trip expects this to read back as no category.
    return {{"FirstName", "Ann"}, {"Categories", true}};
}

TEST_F(PhoneTextsTest, GoldenContactTexts)
{
    const std::pair<const char*, Fields> rows[] = {
        {"plain_contact.vcf", plainContact()},
        {"umlaut_contact.vcf", umlautContact()},
        {"first_name_only.vcf", firstNameOnly()},
    };
    for (const auto& [name, fields] : rows) {
        SCOPED_TRACE(name);
        expectGolden(QString::fromLatin1(name), contactText(fields));
        // contactText leaves its record pending, so it is dropped before the next row.
        contacts.CancelUpdate();
    }
}

TEST_F(PhoneTextsTest, ContactFieldLimits)
{
    const QString digits45 = QString(45, u'1');
    const QString path63 = QString(63, u'a');
    struct {
        const char* field;
        QString value;
        QString kept;
    } const cases[] = {
        {"FirstName", QString(20, u'f'), QString(16, u'f')},
        {"LastName", QString(30, u'l'), QString(24, u'l')},
        {"Company", QString(17, u'c'), QString(16, u'c')},
        {"Phone", u'+' + digits45, u'+' + digits45.left(40)},
        {"PhoneWork", digits45, digits45.left(40)},
        {"PhoneMobile", QString(40, u'2'), QString(40, u'2')},
        {"Fax", u'+' + QString(40, u'3'), u'+' + QString(40, u'3')},
        {"Street", QString(41, u's'), QString(40, u's')},
        {"City", QString(17, u'c'), QString(16, u'c')},
        {"ZipCode", QStringLiteral("123456789"), QStringLiteral("12345678")},
        {"eMail", QString(41, u'e'), QString(40, u'e')},
        {"Country", QString(17, u'k'), QString(16, u'k')},
        {"URL", QStringLiteral("http://") + path63, path63},
        {"URL", QStringLiteral("http://") + QString(73, u'b'), QString(64, u'b')},
        {"URL", QString(70, u'w'), QString(64, u'w')},
        {"URL", QStringLiteral("http://") + QString(57, u'x'), QStringLiteral("http://") + QString(57, u'x')},
        // A scheme in the middle is part of the address, not a prefix to drop.
        {"URL", QString(10, u'r') + QStringLiteral("http://") + QString(60, u'y'),
         QString(10, u'r') + QStringLiteral("http://") + QString(47, u'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + std::string(" ") + c.value.toStdString());
        PLMADODB::vCardCreateNewRecord(contacts);
        contacts.Fields(QString::fromLatin1(c.field)).setValue(c.value);
        // Unlike vCardText, which leaves the row alone, this call shortens the fields of the row
        // itself, so the result is read from the record.
        Mobile::vCardLenControl(contacts);
        EXPECT_EQ(valueText(contacts, c.field), c.kept);
        contacts.CancelUpdate();
    }
}

TEST_F(PhoneTextsTest, ContactRoundTripOfEveryField)
{
    // The two category fields are in the list, but their expected values are worked out below,
    // since they don't come back just as they were set.
    const std::vector<const char*> compare = {
        "LastName",  "FirstName",   "Company", "Street",     "City",
        "ZipCode",   "Country",     "eMail",   "URL",        "Phone",
        "PhoneWork", "PhoneMobile", "Fax",     "Categories", "MobileCategoriesText"};
    const std::pair<const char*, Fields> rows[] = {{"plain", plainContact()},
                                                   {"umlauts, separators and =", umlautContact()},
                                                   {"first name", firstNameOnly()}};
    for (const auto& [name, fields] : rows) {
        SCOPED_TRACE(name);
        PLMADODB::vCardCreateNewRecord(contacts);
        put(contacts, fields);
        const QString text = Mobile::vCardText(contacts);
        // Without the flag no category is written; an empty category reads
        // back as no category.
        const bool categories = contacts.Fields("Categories").Value().toBool();
        const QString category = valueText(contacts, "MobileCategoriesText");
        // The expected values after the reading. A category text counts only if the flag is set,
        // and the flag only if there is a text: the first-name row has the flag but no text, so it
        // expects false; the umlaut row has a text but no flag, so it expects an empty text and
        // false.
        std::vector<QString> before;
        for (const char* f : compare) {
            const std::string name = f;
            if (name == "MobileCategoriesText")
                before.push_back(categories ? category : QString());
            else if (name == "Categories")
                before.push_back(Variant(categories && !category.isEmpty()).toString());
            else
                before.push_back(valueText(contacts, f));
        }
        contacts.CancelUpdate();
        // Reading into a fresh record makes sure that the compared values come from the card and
        // not from the written row.
        PLMADODB::vCardCreateNewRecord(contacts);
        EXPECT_TRUE(vCard::vCardParsEntryFromMobile(contacts, text));
        for (size_t i = 0; i < compare.size(); ++i)
            EXPECT_EQ(valueText(contacts, compare[i]), before[i]) << compare[i] << "\n" << text.toStdString();
        contacts.CancelUpdate();
    }
}

// A plain value of a card whose lone line break comes before what reads as
// a line of a card (once the control characters are gone) goes coded: the
// card reads back whole, never ended or cut by its own value.
TEST_F(PhoneTextsTest, AContactValueNeverEndsItsLine)
{
    // The literal is split after \x08 because the E of "END" is a hex digit and would otherwise
    // become part of the escape. What is read can differ from what was set: the control character
    // is gone, and a CR LF pair comes back as a blank, so "x\r\ny\nN:z" reads as "x y\nN:z". Lone
    // breaks come back unchanged.
    const struct {
        const char* field;
        QString value;
        QString read;
    } cases[] = {
        {"eMail", QStringLiteral("a@b.c\r\x08" "END:x"), QStringLiteral("a@b.c\rEND:x")},
        {"URL", QStringLiteral("h.example\nTEL;CELL:1"), QStringLiteral("h.example\nTEL;CELL:1")},
        {"Phone", QStringLiteral("+49\rBEGIN:VCARD"), QStringLiteral("+49\rBEGIN:VCARD")},
        {"MobileCategoriesText", QStringLiteral("x\r\ny\nN:z"), QStringLiteral("x y\nN:z")},
        {"eMail", QStringLiteral("a@b.c\nnote: x"), QStringLiteral("a@b.c\nnote: x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        PLMADODB::vCardCreateNewRecord(contacts);
        // The category flag is set in every case because a category text is written only with it;
        // the last name serves as a witness that the rest of the card was read.
        put(contacts, {{"LastName", "Doe"}, {"Categories", true}, {c.field, c.value}});
        const QString text = Mobile::vCardText(contacts);
        contacts.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(contacts);
        // Clears the list so that the check below speaks for this reading alone.
        ErrorsCode::clearReports();
        EXPECT_TRUE(vCard::vCardParsEntryFromMobile(contacts, text)) << text.toStdString();
        EXPECT_TRUE(ErrorsCode::reports().empty());
        EXPECT_EQ(valueText(contacts, c.field), c.read) << text.toStdString();
        // A value taken for the end or the start of a card would lose other fields, so the last
        // name must have come through as well.
        EXPECT_EQ(valueText(contacts, "LastName"), QStringLiteral("Doe"));
        contacts.CancelUpdate();
    }
}

// What the phone gives back of a text is the form the writer sent and the
// counterpart rules compare (Allgemein::vcalHeldText, vCardHeldValue): the
// texts go to the phone's Windows-1252 bytes and back through the readers.
TEST_F(PhoneTextsTest, ThePhoneGivesBackTheHeldForm)
{
    // Outside the basic plane, so it takes two UTF-16 units in a QString, a surrogate pair.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The values sit on the edges of the rules. The first has two blanks as its characters 31 and
    // 32, so a cut at 32 leaves blanks at the end. The 31 digits before the emoji put that cut in
    // the middle of its surrogate pair. 16 and 17 letters lie on either side of the limit of 16,
    // and a final backslash stands right where an escape could begin.
    const QString values[] = {
        QStringLiteral("Thirty-one characters and then  blank"),
        QStringLiteral("  around  "),
        QStringLiteral("line\r\nbreak\ttab"),
        QStringLiteral("lone\rcr and lone\nlf"),
        QStringLiteral("control \x01\x1f\x7f") + QChar(0x85),
        QStringLiteral("0123456789012345678901234567890") + emoji + QStringLiteral("tail"),
        QString::fromUtf8("Łódź, Ωmega, 中文, Müller €"),
        QStringLiteral("semi;colon = and \\ backslash"),
        QStringLiteral("+49 (0) 228 / 123-456 789 012 345 678 901 234 567"),
        QString(70, u'u'),
        QStringLiteral("http://") + QString(60, u'h'),
        QStringLiteral("plain"),
        QString::fromUtf8("Müller"),
        QString::fromUtf8("中文"),
        QStringLiteral("ends in \\"),
        QString(16, u'x'),
        QString(17, u'x'),
    };
    // Plain text loses any character that Windows-1252 lacks on this way. Coded values are pure
    // ASCII and pass unchanged, so Polish or Chinese text survives only if the writer has coded
    // it.
    auto throughPhone = [](const QString& text) { return platform::fromCp1252(platform::toCp1252(text)); };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        // The kind decides the limit, so each value is tried as an ordinary entry, cut at 32, and
        // as a call, cut at 40 or 41.
        for (const char* typ : {"", "3"}) {
            PLMADODB::vCalCreateNewRecord(calendar);
            put(calendar, {{"Typ", typ}, {"Text", value}, {"Description", value}, {"Start", at(2026, 1, 1, 9, 0)}});
            const QString text = throughPhone(Mobile::vCalendarText(calendar));
            calendar.CancelUpdate();
            PLMADODB::vCalCreateNewRecord(calendar);
            EXPECT_TRUE(vCal::ParsEntryFromMobile(calendar, text));
            // The expected value comes from the comparison rule itself, not from a table. The test
            // thus ties writer, reader and rule together: a change to one of them alone fails
            // here.
            EXPECT_EQ(valueText(calendar, "Description"), Allgemein::vcalHeldText(QString::fromLatin1(typ), value))
                << text.toStdString();
            calendar.CancelUpdate();
        }
        // The order must be that of Allgemein::CardField, because the loop below uses one index
        // for both; a field in the wrong place would be checked against another field's limit.
        const char* fields[] = {"FirstName", "LastName",  "Company", "Phone",   "PhoneWork", "PhoneMobile", "Fax",
                                "Street",    "City",      "ZipCode", "eMail",   "Country",   "URL"};
        PLMADODB::vCardCreateNewRecord(contacts);
        // All fields of one card get the same value, so each shows its own limit and a value that
        // breaks its line also disturbs the others.
        for (const char* f : fields)
            contacts.Fields(QString::fromLatin1(f)).setValue(value);
        const QString text = throughPhone(Mobile::vCardText(contacts));
        contacts.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(contacts);
        EXPECT_TRUE(vCard::vCardParsEntryFromMobile(contacts, text));
        // The bound comes from the enum's side, so a new card field needs its name added to the
        // list above, or the index runs past its end.
        for (int i = 0; i < Allgemein::kCardFieldCount; ++i)
            EXPECT_EQ(valueText(contacts, fields[i]),
                      Allgemein::vCardHeldValue(static_cast<Allgemein::CardField>(i), value))
                << fields[i] << "\n" << text.toStdString();
        contacts.CancelUpdate();
    }
}

} // namespace
