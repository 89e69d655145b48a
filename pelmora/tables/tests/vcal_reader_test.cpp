// Reading the phone's vCalendar texts into calendar rows.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/tests/phonetext_testutil.h"
#include "pelmora/tables/vcal.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/oledate.h"
#include "platform/system/cp1252.h"
#include "platform/testsupport/testenv.h"

using namespace phonetexttest;
using vb::Variant;

namespace {

// An OLE date keeps the day in its whole part and the time in its fraction, so the two serials can
// simply be added: 15:03 adds 903/1440 of a day. Without time arguments the result is midnight,
// which is how the tests write pure dates such as StartDate.
Variant at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Variant::fromDate(oledate::DateSerial(y, mo, d) + oledate::TimeSerial(h, mi, s));
}

// Runs the reader on one in-memory calendar table and collects the format errors it reports. A
// test calls fresh() for a new row, feeds a text to the reader, then compares the row's fields and
// the collected errors.
class VCalReaderTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        // The reset comes before the settings below, so each test starts from the same program
        // state plus exactly these values.
        prog().reset();
        // The expected error descriptions begin with this text; the reader adds the place and the
        // tag, as in "Unexpected TAG after" + " vcs key TAG=X-FOO:1".
        prog().LanguageTexts.set(753, QStringLiteral("Unexpected TAG after"));
        prog().TimeFormatName = QStringLiteral("hh:nn");
        ErrorsCode::clearReports();
        // The callback captures this fixture, so it must not stay installed longer than the
        // fixture lives; TearDown removes it.
        vCal::setFormatErrorLog([this](adodb::Recordset&, const vb::Error& e) { logged.push_back(e); });
        PLMADODB::InitCalendarRS(table);
        fresh();
    }
    void TearDown() override
    {
        // The handler belongs to vCal and not to the fixture. Left in place, it would write into
        // the logged list of a destroyed object.
        vCal::setFormatErrorLog({});
        TestEnv::TearDown();
    }

    // Gives the next case a row of its own: edits still pending are dropped first, then a new
    // record is begun and the error list emptied. It does not clear the ErrorsCode reports, so a
    // test sees those from all its cases together unless it clears them itself.
    void fresh()
    {
        table.CancelUpdate();
        PLMADODB::vCalCreateNewRecord(table);
        logged.clear();
    }

    // The event lines inside the two blocks.
    bool readEvent(std::initializer_list<const char*> body)
    {
        // Puts the given lines inside a complete calendar and event, each ended with CR LF. The
        // result is the reader's own, which is true even when lines were reported as format
        // errors; tests that care about those look at logged.
        QString text = crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT"});
        for (const char* line : body)
            text += QString::fromUtf8(line) + QStringLiteral("\r\n");
        return vCal::ParsEntryFromMobile(table, text + crlf({"END:VEVENT", "END:VCALENDAR"}));
    }

    // Reduces the errors to their numbers in the order reported, so a case can compare the whole
    // list at once; an empty list means that nothing was reported.
    std::vector<int32_t> loggedNumbers() const
    {
        std::vector<int32_t> out;
        for (const auto& e : logged)
            out.push_back(e.Number);
        return out;
    }

    adodb::Recordset table;
    // One entry for each call of the handler set in SetUp. It stays empty in tests that replace
    // that handler.
    std::vector<vb::Error> logged;
};

struct ReadCase {
    const char* name;
    // An initializer_list refers to its array of pointers without owning it. That array lives as
    // long as the case table it is written in, so take the cases by reference and don't keep a
    // copy beyond the table's scope.
    std::initializer_list<const char*> body;
    // Fields not named here are not compared, so a case states just what its lines are about.
    std::vector<Expectation> fields;
};

// In the text cases an unescaped semicolon ends a value while "\;" stands for a semicolon, so
// "a\;b;c" reads as "a;b". A folded line keeps its leading space, a tab becomes a space and the
// trailing space goes. Text takes the description, and the summary when the description is empty.
// Quoted-printable is decoded here when UTF-8 is named too; otherwise "=C3=A4" stays as it is.
TEST_F(VCalReaderTest, EachPropertyFillsItsFields)
{
    const bool T = true;
    const bool F = false;
    // Times are taken as written: 150300 gives 15:03 with or without the Z. StartEndDiff counts
    // days, so 18 March to 20 March gives 2 and 15:03 to 15:33 on one day gives 0. A missing end,
    // or one before the start, takes the start's value. A date that can't be converted still sets
    // DTStartFlag but leaves DTStart at zero. Without a DTSTART the display alarm of 14:00 becomes
    // Start, with DTStartFlag still false.
    const ReadCase cases[] = {
        {"memo", {"CATEGORIES:MISCELLANEOUS"}, {{"Typ", ""}, {"MemoStatus", T}, {"ValidFlag", T}}},
        {"meeting", {"CATEGORIES:MEETING"}, {{"Typ", "1"}, {"MeetingStatus", T}, {"MemoStatus", F}}},
        {"anniversary", {"CATEGORIES:ANNIVERSARY"}, {{"Typ", "2"}, {"AnniversaryStatus", T}}},
        {"phone call", {"CATEGORIES:PHONE CALL"}, {{"Typ", "3"}, {"PhoneCallStatus", T}}},
        {"celebrate", {"CATEGORIES:TCELEBRATE"}, {{"Typ", "4"}, {"CelebrateStatus", T}}},
        {"valentine", {"CATEGORIES:VALENTINE"}, {{"Typ", "5"}, {"ValentineStatus", T}}},
        {"no category", {}, {{"Typ", ""}, {"MemoStatus", F}, {"MeetingStatus", F}}},
        {"start and end",
         {"DTSTART:20020318T150300Z", "DTEND:20020318T153300Z"},
         {{"DTStart", at(2002, 3, 18, 15, 3)},
          {"DTStartFlag", T},
          {"Start", at(2002, 3, 18, 15, 3)},
          {"StartDate", at(2002, 3, 18)},
          {"PIMRecPatt", at(2002, 3, 18)},
          {"StartTime", "15:03"},
          {"MobileRecPattern", at(2002, 3, 18, 15, 3)},
          {"DTEnd", at(2002, 3, 18, 15, 33)},
          {"EndDate", at(2002, 3, 18)},
          {"EndTime", Variant::fromDate(oledate::TimeSerial(15, 33, 0))},
          {"EndDateFlag", T},
          {"StartEndDiff", 0},
          {"Alarm", F}}},
        {"start without Z, end on a later day",
         {"DTSTART:20020318T150300", "DTEND:20020320T090000Z"},
         {{"DTStart", at(2002, 3, 18, 15, 3)}, {"EndDate", at(2002, 3, 20)}, {"StartEndDiff", 2}}},
        {"end before start",
         {"DTSTART:20020318T150300Z", "DTEND:20020317T100000Z"},
         {{"DTEnd", at(2002, 3, 18, 15, 3)}, {"StartEndDiff", 0}}},
        {"no end", {"DTSTART:20020318T150300Z"}, {{"DTEnd", at(2002, 3, 18, 15, 3)}}},
        {"date without time does not convert",
         {"DTSTART:20020318"},
         {{"DTStartFlag", T}, {"DTStart", Variant::fromDate(0)}}},
        {"impossible date",
         {"DTSTART:20021345T150300Z"},
         {{"DTStartFlag", T}, {"DTStart", Variant::fromDate(0)}}},
        // An alarm before the start stays an alarm; the start stays.
        {"audio alarm before the start",
         {"DTSTART:20020318T150000Z", "AALARM:20020318T144500Z"},
         {{"Start", at(2002, 3, 18, 15, 0)},
          {"StartTime", "15:00"},
          {"AAlarm", at(2002, 3, 18, 14, 45)},
          {"AAlarmFlag", T},
          {"Alarm", T}}},
        {"display alarm on the day before",
         {"DTSTART:20020318T150000Z", "DALARM:20020317T180000Z"},
         {{"Start", at(2002, 3, 18, 15, 0)}, {"DAlarm", at(2002, 3, 17, 18, 0)}, {"DAlarmFlag", T}}},
        {"alarms without a start",
         {"DALARM:20020318T140000Z", "AALARM:20020318T143000Z"},
         {{"Start", at(2002, 3, 18, 14, 0)}, {"DTStartFlag", F}, {"Alarm", T}}},
        {"description escape", {"DESCRIPTION:a\\;b;c"}, {{"Description", "a;b"}, {"Text", "a;b"}}},
        {"description quoted-printable",
         {"DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=A4"},
         {{"Description", QStringLiteral("ä")}, {"UTF8Flag", T}, {"PIMText", QStringLiteral("ä")}}},
        {"description continued",
         {"DESCRIPTION:Line one", " more\ttext "},
         {{"Description", "Line one more text"}}},
        {"summary shown without description",
         {"DESCRIPTION:", "SUMMARY:Lunch;x"},
         {{"Description", ""}, {"Summary", "Lunch"}, {"Text", "Lunch"}}},
        {"description before summary", {"DESCRIPTION:Talk", "SUMMARY:Lunch"}, {{"Text", "Talk"}}},
        {"quoted-printable without UTF-8 stays coded",
         {"SUMMARY;ENCODING=QUOTED-PRINTABLE:=C3=A4"},
         {{"Summary", "=C3=A4"}, {"UTF8Flag", F}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        EXPECT_TRUE(readEvent(c.body));
        expectFields(table, c.fields);
        // These hold for every accepted text here, even the one with no lines inside the event.
        expectFields(table, {{"Mobile", T}, {"EntryType", 2}, {"noPhonecall", T}});
        // Has to stand inside the loop, because fresh() empties the list before the next case.
        // Dates that don't convert count as no format error either.
        EXPECT_TRUE(logged.empty());
    }
    // The reports are cleared in SetUp and not between cases, so one check here covers the whole
    // table.
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// One RRULE text and what the row must hold after reading it. Where recurring is false the rule
// could not be stored, and the row falls back to type "D" with interval 1.
struct RuleCase {
    const char* rule;
    const char* type;
    // Kept in the unit the rule was written in: "D14" is shown as weekly, yet its interval stays
    // 14 and not 2. Position rules over whole years are the exception, see the table.
    int interval;
    const char* modKey;
    // Compared for monthly rules and for rules by position only; elsewhere the value in the table
    // is not checked.
    int dayOfMonth;
    // Sum of one bit per weekday, from Sunday = 1 to Saturday = 64. MO WE FR gives 2 + 8 + 32 =
    // 42, and SU SA gives 1 + 64 = 65. Compared for weekly and position rules only.
    int mask;
    bool recurring;
    int count = 0;            // the series' number of occurrences
    const char* last = "";    // its last day, "yyyy-MM-dd"
};

TEST_F(VCalReaderTest, RecurrenceRules)
{
    // In "MP2 1- FR #5" the position counts from the end, so DayOfMonth is 5, the mask 32 and the
    // count 5. "MP24 2+ SU #0" turns 24 months into type "Y" with interval 24 / 12 = 2. "W2 mo MO
    // #0" names Monday twice in different case, but the day counts once and the mask stays 2. "#0"
    // means no count, so the series has no end.
    const RuleCase cases[] = {
        {"D1 #0", "D", 1, "", 0, 0, true},
        {"D7 #0", "W", 7, "", 0, 0, true},
        {"D14 #0", "W", 14, "", 0, 0, true},
        {"D10 #0", "D", 10, "", 0, 0, true},
        {"W1 MO WE FR #0", "W", 1, "", 0, 42, true},
        {"W2 mo MO #0", "W", 2, "", 0, 2, true},
        {"W12 SU SA #3", "W", 12, "", 0, 65, true, 3},
        // A series keeps its end: a count or a last day.
        {"D1 #10", "D", 1, "", 0, 0, true, 10},
        {"D2 20260320T090000Z", "D", 2, "", 0, 0, true, 0, "2026-03-20"},
        {"W1 MO TH 20260402T000000", "W", 1, "", 0, 18, true, 0, "2026-04-02"},
        {"MD1 15 #6", "M", 1, "D", 15, 0, true, 6},
        {"MD1 15 20261215T090000Z", "M", 1, "D", 15, 0, true, 0, "2026-12-15"},
        {"YD1 #2", "Y", 1, "D", 0, 0, true, 2},
        {"W1 #0", "W", 1, "", 0, 0, true},
        {"MD1 15 #0", "M", 1, "D", 15, 0, true},
        {"MD3 #0", "M", 3, "D", 0, 0, true},
        {"MD2", "M", 2, "D", 0, 0, true},
        {"M1 15 #0", "M", 1, "", 15, 0, true},
        {"M2 31 #0", "M", 2, "", 31, 0, true},
        {"M1", "M", 1, "", 0, 0, true},
        // By position: the place in DayOfMonth (5 the last), the weekday in
        // the mask; every 12 n months is yearly. What the store can't hold is
        // no series.
        {"MP1 1+ MO #0", "M", 1, "P", 1, 2, true},
        {"MP2 1- FR #5", "M", 2, "P", 5, 32, true, 5},
        {"MP12 4+ TH #3", "Y", 1, "P", 4, 16, true, 3},
        {"MP24 2+ SU #0", "Y", 2, "P", 2, 1, true},
        {"MP1 1+ MO WE #0", "D", 1, "", 0, 0, false},
        {"MP1 5+ MO #0", "D", 1, "", 0, 0, false},
        {"MP1 2- MO #0", "D", 1, "", 0, 0, false},
        {"YD1 #0", "Y", 1, "D", 0, 0, true},
        {"YM1 #0", "Y", 1, "M", 0, 0, true},
        {"Y1 #0", "Y", 1, "", 0, 0, true},
        {"Y2 #0", "Y", 2, "", 0, 0, true},
        {"Y", "Y", 1, "D", 0, 0, true},
        {"X1 #0", "D", 1, "", 0, 0, false},
        {"", "D", 1, "", 0, 0, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.rule);
        fresh();
        // Owns the bytes that constData() hands to readEvent, so it must stay alive during that
        // call.
        const QByteArray line = QByteArray("RRULE:") + c.rule;
        // The start is Monday the 5th, and the reader must not fill gaps in a rule from it: "MD3
        // #0" is expected to leave DayOfMonth 0, and "W1 #0" a mask of 0.
        EXPECT_TRUE(readEvent({"DTSTART:20260105T090000Z", line.constData()}));
        // RecurrenceFrequenz keeps the first letter of the rule, while RecurrenceType may differ
        // from it: "D7 #0" is stored with frequency "D" and type "W", "MP12 4+ TH #3" with "M" and
        // "Y".
        std::vector<Expectation> expected = {
            {"RecurrenceType", c.type},
            {"Serie", c.type},
            {"RecurrenceFrequenz", QString::fromLatin1(c.rule).left(1)},
            {"RecurrenceIntervall", c.interval},
            {"ModKey", c.modKey},
            {"IsRecurring", c.recurring},
            {"RecurrenceDuration", c.count},
        };
        // The last day is stored as text, so it is converted back to a date and compared in ISO
        // form, whatever format it was written in. "D2 20260320T090000Z" must give 2026-03-20,
        // without its time. An empty text means no last day and is kept away from CDate, which
        // can't convert it.
        const QString last = rowaccess::text(table, "RecPatternString");
        EXPECT_EQ(last.isEmpty() ? QString() : oledate::toQDate(oledate::CDate(last)).toString(Qt::ISODate),
                  QString::fromLatin1(c.last));
        // The std::string makes this a comparison of contents; two const char pointers would be
        // compared by address. The second condition takes in yearly position rules such as "MP12
        // 4+ TH #3".
        if (c.type == std::string("M") || c.modKey == std::string("P"))
            expected.push_back({"DayOfMonth", c.dayOfMonth});
        // The empty rule is fine here: its first character is the terminating zero.
        if (c.rule[0] == 'W' || c.modKey == std::string("P"))
            expected.push_back({"WeekDayMask", c.mask});
        expectFields(table, expected);
    }
}

// On these models a yearly rule loses its "D" modifier. The model name is searched for inside the
// whole text, so "xK27" and "T27 pro" match as well.
TEST_F(VCalReaderTest, YearlyModifierDependsOnThePhoneModel)
{
    for (const char* model : {"K18i", "xK27", "R27", "T27 pro"}) {
        SCOPED_TRACE(model);
        prog().MobileModel = QString::fromLatin1(model);
        fresh();
        readEvent({"RRULE:YD1 #0"});
        expectFields(table, {{"ModKey", ""}});
    }
    // The search respects case: "k27" is no match, and the modifier stays.
    prog().MobileModel = QStringLiteral("k27");
    fresh();
    readEvent({"RRULE:YD1 #0"});
    expectFields(table, {{"ModKey", "D"}});
}

// A second weekly rule adds its days instead of replacing them: MO = 2 and TU = 4 give 6. The sum
// starts anew with each text, or the masks in RecurrenceRules would run into one another.
TEST_F(VCalReaderTest, WeekdaySumRunsOverTheRulesOfOneText)
{
    readEvent({"RRULE:W1 MO #0", "RRULE:W1 TU #0"});
    expectFields(table, {{"WeekDayMask", 6}});
}

// A line the reader can't place gives one error and clears ValidFlag, but the call still returns
// true and the following lines are read. The number tells where the reader stopped understanding:
// at a key, a category, or the word after END or BEGIN.
TEST_F(VCalReaderTest, FormatErrorsMarkTheRowAndReadingGoesOn)
{
    struct {
        const char* name;
        std::initializer_list<const char*> body;
        int32_t number;
        // The text names the place and then the tag as key:value. For an unknown category the rest
        // of the entry follows too, line ends included.
        const char* description;
    } const cases[] = {
        {"unknown key", {"X-FOO:1"}, -1993, "Unexpected TAG after vcs key TAG=X-FOO:1"},
        {"lower-case key",
         {"dtstart:20020318T150300Z"},
         -1993,
         "Unexpected TAG after vcs key TAG=dtstart:20020318T150300Z"},
        {"other block word", {"END:VJOURNAL"}, -1995, "Unexpected TAG after END TAG=END:VJOURNAL"},
        {"other begin word", {"BEGIN:VALARM"}, -1996, "Unexpected TAG after BEGIN TAG=BEGIN:VALARM"},
        {"unknown category",
         {"CATEGORIES:HOLIDAY"},
         -1994,
         "Unexpected TAG after CATEGORIES TAG=CATEGORIES:HOLIDAY : "
         "SUMMARY:Next\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Copied into a vector because the list can't grow, and each case needs one more line at
        // its end.
        std::vector<const char*> body(c.body);
        // A valid line after the bad one. Finding "Next" in Summary proves that reading went on,
        // even after END:VJOURNAL, which closes no block the reader knows.
        body.push_back("SUMMARY:Next");
        QString text = crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT"});
        for (const char* line : body)
            text += QString::fromUtf8(line) + QStringLiteral("\r\n");
        EXPECT_TRUE(vCal::ParsEntryFromMobile(table, text + crlf({"END:VEVENT", "END:VCALENDAR"})));
        // Stops the test when the count is wrong, because the lines below index the first entry.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].Number, c.number);
        EXPECT_EQ(logged[0].Source, QStringLiteral("ParsEntryFromMobile"));
        EXPECT_EQ(logged[0].Description, QString::fromUtf8(c.description));
        // The false DTStartFlag also shows that keys are matched by case: "dtstart:" must not be
        // taken as a start.
        expectFields(table, {{"ValidFlag", false}, {"Summary", "Next"}, {"DTStartFlag", false}});
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// Many unknown kinds in a long text: each error text quotes a bounded part
// of what follows.
TEST_F(VCalReaderTest, UnknownKindQuotesABoundedRest)
{
    QString text = crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT"});
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("CATEGORIES:HOLIDAY\r\nSUMMARY:Next %1\r\n").arg(i);
    EXPECT_TRUE(vCal::ParsEntryFromMobile(table, text));
    // Guards the access to entries 0 and 199 below.
    ASSERT_EQ(logged.size(), 200u);
    const QString head = QStringLiteral("Unexpected TAG after CATEGORIES TAG=CATEGORIES:HOLIDAY : ");
    // The quote starts at the line after the tag and holds 1024 characters at most, so 200 errors
    // don't each copy the whole remaining text.
    EXPECT_EQ(logged[0].Description, head + text.mid(text.indexOf(u"SUMMARY:Next 0"), 1024));
    // Only 18 characters are left after the last tag, so here the quote is the complete rest.
    EXPECT_EQ(logged[199].Description, head + QStringLiteral("SUMMARY:Next 199\r\n"));
    expectFields(table, {{"Summary", "Next 199"}});
}

// A value longer than a 16-bit position is read whole, and so is every
// line after it.
TEST_F(VCalReaderTest, LineLongerThanThe16BitRange)
{
    // 40000 is above 32767, the largest signed 16-bit number. The short summary comes first so
    // that a lost long value would show, and the empty first item of the last list supplies the CR
    // LF that ends the long line.
    const QString text = crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "SUMMARY:Short"}) +
                         QStringLiteral("SUMMARY:") + QString(40000, u'x') +
                         crlf({"", "DTSTART:20020318T150300Z", "END:VEVENT"});
    EXPECT_TRUE(vCal::ParsEntryFromMobile(table, text));
    expectFields(table, {{"Summary", QString(40000, u'x')}, {"DTStartFlag", true}});
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// An entry of unknown category is still stored with its times and text. It is marked as invalid
// and shown as a memo with an empty Typ, and nothing besides the category is reported.
TEST_F(VCalReaderTest, PlaceholderEntry)
{
    const QString placeholder =
        crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT", "CATEGORIES:UNKNOWN",
              "DTSTART:20020318T150300", "DTEND:20020318T153300",
              "DESCRIPTION:unknown type or connection error", "END:VEVENT", "END:VCALENDAR"});
    EXPECT_TRUE(vCal::ParsEntryFromMobile(table, placeholder));
    EXPECT_EQ(loggedNumbers(), std::vector<int32_t>{-1994});
    expectFields(table, {{"ValidFlag", false},
                         {"Typ", ""},
                         {"MemoStatus", true},
                         {"Start", at(2002, 3, 18, 15, 3)},
                         {"DTStart", at(2002, 3, 18, 15, 3)},
                         {"DTEnd", at(2002, 3, 18, 15, 33)},
                         {"StartEndDiff", 0},
                         {"Alarm", false},
                         {"IsRecurring", false},
                         {"Text", "unknown type or connection error"},
                         {"PIMText", "unknown type or connection error"},
                         {"Mobile", true},
                         {"EntryType", 2}});
}

TEST_F(VCalReaderTest, FormatErrorsGoToTheTransferLogByDefault)
{
    // Takes out the fixture's handler, so the reader falls back to its own way of reporting. The
    // logged list stays empty from here on.
    vCal::setFormatErrorLog({});
    // Must succeed before the log recordset is dereferenced below, hence the ASSERT.
    ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
    prog().TransferRunning = -1; // no warning box
    adodb::Recordset& log = *prog().CalendarLogRecordset;
    EXPECT_TRUE(readEvent({"CATEGORIES:UNKNOWN", "X-ONE:1"}));
    EXPECT_EQ(log.RecordCount(), 2);
    // -1 is True in the Visual Basic convention these flags follow.
    EXPECT_EQ(prog().LogPendingFlag, -1);
    EXPECT_EQ(prog().TransferErrorCount, 2);
    // The rows stand in the order of the errors, so the last one belongs to X-ONE, an unknown key
    // with number -1993, and not to the category before it.
    log.MoveLast();
    EXPECT_TRUE(log.Fields("ErrorDesc").Value().toString().startsWith(QStringLiteral("-1993: ")));
}

TEST_F(VCalReaderTest, TransferLogRowsCarryTheReadersTexts)
{
    vCal::setFormatErrorLog({});
    ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
    prog().TransferRunning = -1; // no warning box
    // The reader's log rows carry this text as their action.
    prog().LanguageTexts.set(827, QStringLiteral("Read mobile entries."));
    adodb::Recordset& log = *prog().CalendarLogRecordset;
    // The transfer text is the one the transfer log's callers share, unchanged.
    for (const QString& transfer : {QString(), QStringLiteral("Mobile")}) {
        SCOPED_TRACE(transfer.toStdString());
        prog().LogTransferText = transfer;
        fresh();
        EXPECT_TRUE(readEvent({"X-ONE:1"}));
        // Both passes write to the same log, so the row of the current pass is the last one.
        log.MoveLast();
        EXPECT_EQ(log.Fields("Action").Value().toString(), QStringLiteral("Read mobile entries."));
        EXPECT_EQ(log.Fields("Transfer").Value().toString(), transfer);
        // The reader may use the shared text for its row but must leave it as it found it, empty
        // or not.
        EXPECT_EQ(prog().LogTransferText, transfer);
    }
}

TEST_F(VCalReaderTest, ErrorTextsNameTheTag)
{
    // The tag is always written as key, colon, value. A line without a colon counts as a key with
    // an empty value, so GARBAGE appears as "GARBAGE:".
    struct {
        const char* name;
        QString text;
        const char* description;
    } const cases[] = {
        {"last line without a colon", QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nGARBAGE"),
         "Unexpected TAG after vcs key TAG=GARBAGE:"},
        {"last line with a value", QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nX-LAST:7"),
         "Unexpected TAG after vcs key TAG=X-LAST:7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        EXPECT_TRUE(vCal::ParsEntryFromMobile(table, c.text));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].Description, QString::fromUtf8(c.description));
    }
}

// A coded value whose line ends in "=" goes on in the next physical line.
TEST_F(VCalReaderTest, SoftLineBreaksJoinCodedValues)
{
    const QString qp = QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");
    // Lines are joined before the bytes are decoded. In the summary case the break falls between
    // C3 and BC, the two UTF-8 bytes of one letter, and decoding each line alone would lose it. A
    // soft break leaves nothing behind while a folded line keeps its space, so "a=", "b", " c"
    // give "ab c". Without the encoding parameter a final "=" is plain text.
    struct {
        const char* name;
        QString lines; // between the event's first and last line, CR LF ended
        std::vector<Expectation> fields;
    } const cases[] = {
        {"description",
         "DESCRIPTION" + qp + "M=C3=BC=\r\nller\r\n",
         {{"Description", QStringLiteral("M\u00FCller")}, {"Text", QStringLiteral("M\u00FCller")}}},
        {"summary", "SUMMARY" + qp + "M=C3=\r\n=BCller\r\n", {{"Summary", QStringLiteral("M\u00FCller")}}},
        {"several lines", "SUMMARY" + qp + "a=\r\nb=\r\nc\r\n", {{"Summary", "abc"}}},
        {"soft break, then a folded line", "SUMMARY" + qp + "a=\r\nb\r\n c\r\n", {{"Summary", "ab c"}}},
        {"uncoded value keeps its equals sign", QStringLiteral("SUMMARY:a=\r\n"), {{"Summary", "a="}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const QString text =
            crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT"}) + c.lines + crlf({"END:VEVENT", "END:VCALENDAR"});
        EXPECT_TRUE(vCal::ParsEntryFromMobile(table, text));
        EXPECT_TRUE(logged.empty());
        expectFields(table, c.fields);
        expectFields(table, {{"ValidFlag", true}});
    }
}

TEST_F(VCalReaderTest, DecodedValuesHoldNoNul)
{
    const QString qp = QStringLiteral("SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");
    // Neither a soft break with nothing after it nor an escape without hex digits may leave a zero
    // character in the value. In "a=zzb" the three characters "=zz" vanish and "ab" remains. None
    // of this counts as a format error.
    struct {
        const char* name;
        QString text;
        const char* summary;
    } const cases[] = {
        {"soft break at the end of the text", crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT"}) + qp + "ab=", "ab"},
        {"soft break into the last line", crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT"}) + qp + "a=\r\nb", "ab"},
        {"broken escape", crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT"}) + qp + "a=zzb\r\n", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        EXPECT_TRUE(vCal::ParsEntryFromMobile(table, c.text));
        EXPECT_TRUE(logged.empty());
        expectFields(table, {{"Summary", c.summary}, {"UTF8Flag", true}});
    }
}

TEST_F(VCalReaderTest, BlocksAndTheEndOfTheText)
{
    // END:VCALENDAR stops the reader, so X-AFTER is not even reported, while missing end lines do
    // no harm. An empty line is reported as an unknown key and also ends reading, which is why the
    // summary after it is lost. When a text has CR and LF but never as a pair, CR ends the lines
    // and LF belongs to the value. The 8-bit case holds one character per byte, C3 and A4, which
    // the reader must turn into one letter.
    struct {
        const char* name;
        QString text;
        // The exact list of error numbers in order; an empty list demands that nothing was
        // reported.
        std::vector<int32_t> errors;
        std::vector<Expectation> fields;
    } const cases[] = {
        {"to-do block",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "SUMMARY:Do", "END:VTODO", "END:VCALENDAR"}),
         {},
         {{"Summary", "Do"}, {"ValidFlag", true}}},
        {"lines after the calendar end reading",
         crlf({"BEGIN:VCALENDAR", "END:VCALENDAR", "X-AFTER:1", "SUMMARY:Lost"}),
         {},
         {{"Summary", ""}}},
        {"missing end lines",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "SUMMARY:Kept"}),
         {},
         {{"Summary", "Kept"}, {"ValidFlag", true}}},
        {"last line without CR LF",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "SUMMARY:S", "END:VEVENT"}) +
             QStringLiteral("END:VCALENDAR"),
         {},
         {{"Summary", "S"}, {"ValidFlag", true}}},
        {"last value line without CR LF",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "DTSTART:20020318T150300Z"}) +
             QStringLiteral("DTEND:20020318T153300Z"),
         {},
         {{"DTEnd", at(2002, 3, 18, 15, 33)},
          {"EndTime", Variant::fromDate(oledate::TimeSerial(15, 33, 0))},
          {"ValidFlag", true}}},
        {"empty line inside the event",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "", "SUMMARY:Lost", "END:VEVENT", "END:VCALENDAR"}),
         {-1993},
         {{"Summary", ""}, {"ValidFlag", false}}},
        // Texts that give the line steps nothing to take end the reader.
        {"no colon and no CR LF inside a block",
         QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nGARBAGE"),
         {-1993},
         {{"ValidFlag", false}}},
        {"continuation without CR LF",
         QStringLiteral("BEGIN:VCALENDAR\r\nDESCRIPTION:a\r\n b"),
         {},
         {{"Description", "a b"}}},
        // A text without CR LF ends its lines with LF, or with CR.
        {"LF line ends",
         QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nCATEGORIES:MEETING\nDTSTART:20020318T150300\n"
                        "DESCRIPTION:a\n b\nEND:VEVENT\nEND:VCALENDAR\n"),
         {},
         {{"Description", "a b"}, {"Typ", "1"}, {"DTStart", at(2002, 3, 18, 15, 3)}, {"ValidFlag", true}}},
        {"CR line ends, a LF inside a value",
         QStringLiteral("BEGIN:VCALENDAR\rBEGIN:VEVENT\rSUMMARY:x\ny\rEND:VEVENT\rEND:VCALENDAR\r"),
         {},
         {{"Summary", "x\ny"}, {"ValidFlag", true}}},
        {"a coded value over two LF lines",
         QStringLiteral(
             "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Z=C3=\n"
             "=A4h\nEND:VEVENT\nEND:VCALENDAR\n"),
         {},
         {{"Description", QStringLiteral("Zäh")}, {"UTF8Flag", true}}},
        {"8-bit UTF-8",
         platform::fromCp1252("BEGIN:VCALENDAR\r\nSUMMARY;CHARSET=UTF-8:Z\xC3\xA4"
                              "h\r\n"),
         {},
         {{"Summary", QStringLiteral("Zäh")}, {"UTF8Flag", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        EXPECT_TRUE(vCal::ParsEntryFromMobile(table, c.text));
        EXPECT_EQ(loggedNumbers(), c.errors);
        expectFields(table, c.fields);
    }
}

// A text with no line of an entry is refused with its reason, never taken
// as an empty entry.
TEST_F(VCalReaderTest, ATextWithoutAnEntryIsRefused)
{
    const struct {
        const char* name;
        QString text;
        const char* description;
    } cases[] = {
        {"empty", QString(), "The text is empty: it holds no vCalendar entry."},
        {"text beginning with CR LF", QStringLiteral("\r\n") + crlf({"BEGIN:VCALENDAR", "SUMMARY:S"}),
         "The text holds no vCalendar entry: none of its lines is a line of one (BEGIN:VCALENDAR, DTSTART:, "
         "...)."},
        {"another format", QStringLiteral("Hello there\n"),
         "The text holds no vCalendar entry: none of its lines is a line of one (BEGIN:VCALENDAR, DTSTART:, "
         "...)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // fresh() leaves the reports alone, so without this the second case would find two of
        // them.
        ErrorsCode::clearReports();
        // Refusal is the one outcome in these tests where the reader returns false. The reason
        // goes to the ErrorsCode reports and not to the format error handler.
        EXPECT_FALSE(vCal::ParsEntryFromMobile(table, c.text));
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        EXPECT_EQ(ErrorsCode::reports().front().error.Description, QString::fromUtf8(c.description));
        // Mobile is set on the rows of accepted texts; after a refusal it must still be false.
        expectFields(table, {{"Mobile", false}});
    }
}

} // namespace
