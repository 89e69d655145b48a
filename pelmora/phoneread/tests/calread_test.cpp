// The interactive read of the phone calendar from fixture phone images.
#include "phoneread_fixture.h"
#include "platform/rlx/testing/image_dump.h"

#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/tables/vcal.h"

namespace phonereadtest {
namespace {

// Runs the whole interactive calendar read, Mobile::vCalReadMobile, against a phone image and
// checks what it leaves behind: table rows, counts and flags in prog(), progress texts, window
// calls and reported errors. A test first puts entries on the image and sets faults, limits or a
// cancel point, and only then calls the read, because these take effect while it runs. The
// parameterized fixtures vary the error budget and the index range of the phone. A complete read
// returns true; a failed or cancelled one returns false and keeps no phone rows.
const std::vector<const char*> kShown{"EntryID",   "SubType", "EntryFile", "Text",
                                      "EntryType", "Mobile",  "PIM"};

class CalendarRead : public PhoneReadTest {};

TEST_F(CalendarRead, EmptyPhoneIsACompleteReadWithoutRows)
{
    EXPECT_TRUE(Mobile::vCalReadMobile(0));
    EXPECT_EQ(calendar().RecordCount(), 0);
    EXPECT_EQ(prog().MobileEntryCount, 0);
    EXPECT_TRUE(prog().MobileCalendarRead);
    EXPECT_EQ(window.calls.back(), QStringLiteral("grid 0 1 0"));
    // The walk asks for every place, empty or not. The fixture's phone has places 1 to 20, so 20
    // search texts appear although no row results.
    EXPECT_EQ(progress.texts.filter(QStringLiteral("Search for entry")).size(), 20);
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.quits, 1);
    EXPECT_EQ(window.busy, 0);
}

TEST_F(CalendarRead, FullPhoneGivesOneRowPerPlace)
{
    for (int i = 1; i <= 20; ++i)
        addCal(i, meeting(i, QStringLiteral("M%1").arg(i)));
    EXPECT_TRUE(Mobile::vCalReadMobile(0));
    ASSERT_EQ(calendar().RecordCount(), 20);
    EXPECT_EQ(prog().MobileEntryCount, 20);
    const QStringList got = rows(calendar(), kShown);
    // Rows follow the order of the places, so got[4] is place 5. EntryType 2 marks an entry that
    // has a phone side alone.
    EXPECT_EQ(got[4], QStringLiteral(
                          "EntryID=5 SubType=5 EntryFile=5.vcs Text=M5 EntryType=2 Mobile=True PIM=False"));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Search for entry 3 / 20")));
    EXPECT_EQ(window.calls.back(), QStringLiteral("grid 0 1 7"));
    // Without Outlook data in the table, each row costs one Outlook lookup.
    // EntryMergesWithItsStoreRow, where the partner row is already there, expects none.
    EXPECT_EQ(outlook.calendarLookups, 20);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(CalendarRead, SeriesEntryIsOneRowMovedIntoTheSyncWindow)
{
    prog().SyncWindowStart = oledate::DateSerial(2026, 3, 10);
    prog().SyncWindowEnd = oledate::DateSerial(2026, 4, 10);
    // The daily series starts on 2 March and #0 gives it no end, so it runs into the window of 10
    // March to 10 April. Its first day inside, 10 March, becomes the StartDate of its single row.
    addCal(2, vcs({QStringLiteral("CATEGORIES:MEETING"), QStringLiteral("DTSTART:20260302T090000"),
                   QStringLiteral("DTEND:20260302T093000"), QStringLiteral("RRULE:D1 #0"),
                   QStringLiteral("DESCRIPTION:Daily")}));
    addCal(4, meeting(12, QStringLiteral("Single")));
    EXPECT_TRUE(Mobile::vCalReadMobile(0));
    ASSERT_EQ(calendar().RecordCount(), 2);
    calendar().MoveFirst();
    EXPECT_TRUE(rowaccess::flag(calendar(), "IsRecurring"));
    EXPECT_EQ(rowaccess::text(calendar(), "EntryID"), QStringLiteral("2"));
    EXPECT_EQ(rowaccess::date(calendar(), "StartDate"), oledate::DateSerial(2026, 3, 10));
}

TEST_F(CalendarRead, EntryMergesWithItsStoreRow)
{
    // The same text goes to the phone and into the table row, so the two sides describe one
    // appointment and can be matched.
    const QString text = meeting(14, QStringLiteral("Budget"));
    addCal(3, text);
    // The appointment as the Outlook read leaves it in the grid table: its
    // own fields, its Outlook link, no phone side.
    PLMADODB::vCalCreateNewRecord(calendar());
    ASSERT_TRUE(vCal::ParsEntryFromMobile(calendar(), text));
    for (const auto& [f, v] : Values{{"UID", Variant(QStringLiteral("OL-1"))},
                                     {"EntryID", Variant(QStringLiteral("OL-1"))},
                                     {"PIM", Variant(true)},
                                     {"Mobile", Variant(false)},
                                     {"EntryType", Variant(int16_t(1))}})
        calendar().Fields(f).setValue(v);
    calendar().Update();
    // -1 is True as Visual Basic stores it. It marks the Outlook side as already read into the
    // table.
    prog().PIMCalendarRead = -1;
    prog().PIMCalendarCount = 1;
    EXPECT_TRUE(Mobile::vCalReadMobile(0));
    ASSERT_EQ(calendar().RecordCount(), 1);
    calendar().MoveFirst();
    // The merge keeps UID, replaces the EntryID OL-1 with place 3 and raises EntryType from 1
    // (Outlook) to 3 (both sides).
    EXPECT_EQ(rows(calendar(), {"UID", "EntryID", "SubType", "EntryType", "Mobile", "PIM"}).first(),
              QStringLiteral("UID=OL-1 EntryID=3 SubType=3 EntryType=3 Mobile=True PIM=True"));
    EXPECT_EQ(outlook.calendarLookups, 0);
}

// One error budget with the faults to inject and the outcome to expect. A failure within the
// budget yields a placeholder row; the first one beyond it ends the read and withdraws the rows.
struct FaultCase {
    const char* name;
    // Failures the read tolerates: with 2 the third one ends it, with 0 the first.
    int16_t maxError;
    QStringList faults;
    bool complete;
    int rows;
    // Rows left with ValidFlag clear. This is lower than placeholders when the read ends early:
    // MaxError2ThreeFailures makes 2 placeholders and keeps 0 rows.
    int invalidRows;
    int placeholders; // each is also logged as a transfer of an unknown kind
};

// GoogleTest picks this overload up to print a case by its name; without it the struct would
// appear as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class CalendarReadFaults : public CalendarRead, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CalendarReadFaults, UnreadablePlacesWithinAndBeyondTheBudget)
{
    const FaultCase& c = GetParam();
    for (int i = 1; i <= 6; ++i)
        addCal(i, meeting(i, QStringLiteral("M%1").arg(i)));
    for (const QString& f : c.faults)
        fault(f);
    prog().MaxError = c.maxError;
    for (int i = 0; i < c.placeholders; ++i)
        expectBox(QStringLiteral("Unexpected TAG after CATEGORIES"));
    // The closing message belongs to a completed read with invalid rows, so an ended read expects
    // none even if it made placeholders.
    if (c.invalidRows > 0)
        expectBox(QStringLiteral("At least one error occured while reading the mobile."));
    EXPECT_EQ(Mobile::vCalReadMobile(0), c.complete);
    EXPECT_EQ(calendar().RecordCount(), c.rows);
    int invalid = 0;
    if (calendar().RecordCount() > 0)
        for (calendar().MoveFirst(); !calendar().isEOF(); calendar().MoveNext())
            invalid += rowaccess::flag(calendar(), "ValidFlag") ? 0 : 1;
    EXPECT_EQ(invalid, c.invalidRows);
    EXPECT_EQ(prog().MobileCalendarRead != 0, c.complete);
    // The count is back at 0 after tolerated failures and after an ended read alike.
    EXPECT_EQ(prog().ReadErrorCount, 0);
    if (!c.complete) {
        ASSERT_FALSE(ErrorsCode::reports().empty());
        EXPECT_EQ(reportedModules().front(), QStringLiteral("ATC.ATCGetSingleMobileEntry"));
        EXPECT_FALSE(prog().MobileInfoRead);
    }
}

// In MaxError2TwoFailures places 1, 2, 4, 5 and 6 give real rows, and the failures at 3 and 9 give
// placeholders, 7 rows in all; place 9 fails although it is empty. The case names become test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Budget, CalendarReadFaults,
    ::testing::Values(FaultCase{"MaxError0",
                                0,
                                {QStringLiteral("ReadCalendarEntry index=3 hr=ATC_E_PHONEFAILURE")},
                                false,
                                0,
                                0,
                                0},
                      FaultCase{"MaxError2TwoFailures",
                                2,
                                {QStringLiteral("ReadCalendarEntry index=3 hr=ATC_E_PHONEFAILURE"),
                                 QStringLiteral("ReadCalendarEntry index=9 hr=ATC_E_MEMORYFAILURE")},
                                true,
                                7,
                                2,
                                2},
                      FaultCase{"MaxError2ThreeFailures",
                                2,
                                {QStringLiteral("ReadCalendarEntry index=2 hr=ATC_E_PHONEFAILURE"),
                                 QStringLiteral("ReadCalendarEntry index=4 hr=ATC_E_PHONEFAILURE"),
                                 QStringLiteral("ReadCalendarEntry index=5 hr=ATC_E_PHONEFAILURE")},
                                false,
                                0,
                                0,
                                2},
                      // The last place failing leaves the read as incomplete as any other.
                      FaultCase{"LastIndex",
                                0,
                                {QStringLiteral("ReadCalendarEntry index=20 hr=ATC_E_PHONEFAILURE")},
                                false,
                                0,
                                0,
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalendarRead, FailureAtTheLastIndexRunsNoRemoval)
{
    addCal(1, meeting(1, QStringLiteral("Old")));
    // Place 20 is the last one, so the walk is over when the failure counts. Automatic deletion
    // must still not start, since it would work from an incomplete read.
    fault(QStringLiteral("ReadCalendarEntry index=20 hr=ATC_E_PHONEFAILURE"));
    prog().Autodel = 1;
    prog().DelOption = 3;
    EXPECT_FALSE(Mobile::vCalReadMobile(0));
    EXPECT_FALSE(progress.texts.contains(QStringLiteral("Please wait. Autodelete is carry out!")));
    EXPECT_TRUE(rlx::testing::dumpText(*image).contains(QStringLiteral("DESCRIPTION:Old")));
}

TEST_F(CalendarRead, CancelInTheMiddleLeavesNoPhoneRows)
{
    for (int i = 1; i <= 10; ++i)
        addCal(i, meeting(i, QStringLiteral("M%1").arg(i)));
    // The cancel takes effect before the fifth search text, hence 4 texts below. Rows read up to
    // then are withdrawn, but MobileInfoRead stays set, unlike after a failed read.
    progress.cancelAt = 5;
    EXPECT_FALSE(Mobile::vCalReadMobile(0));
    EXPECT_EQ(calendar().RecordCount(), 0);
    EXPECT_FALSE(prog().MobileCalendarRead);
    EXPECT_TRUE(prog().MobileInfoRead);
    EXPECT_EQ(progress.texts.filter(QStringLiteral("Search for entry")).size(), 4);
    EXPECT_EQ(progress.quits, 1);
}

TEST_F(CalendarRead, PhoneCountAboveTheLimitRaisesIt)
{
    for (int i = 1; i <= 5; ++i)
        addCal(i, meeting(i, QStringLiteral("M%1").arg(i)));
    prog().MobileContactCapacity = 1; // the information step only confirms
    // With the phone information preset, the limit of 3 below survives until the entries are
    // counted. A first read would set the limit to the capacity, as PhoneRange shows.
    prog().MobileInfoRead = -1;
    prog().MobileCapacity = 20;
    prog().MobileIndexRange.First = 1;
    prog().MobileIndexRange.Last = 20;
    prog().GlobalMaxMobileEntries = 3;
    EXPECT_TRUE(Mobile::vCalReadMobile(0));
    EXPECT_EQ(prog().GlobalMaxMobileEntries, 5);
    // 20 places less 5 entries.
    EXPECT_EQ(prog().freeMobileEntries, 15);
}

class ZeroBasedPhone : public PhoneReadTest {
protected:
    rlx::PhoneDescription description() const override
    {
        return phonetesting::calendarPlaces(0, 4);
    }
};

TEST_F(ZeroBasedPhone, PlacesCountFromOne)
{
    addCal(0, meeting(1, QStringLiteral("Zero")));
    EXPECT_TRUE(Mobile::vCalReadMobile(0));
    EXPECT_EQ(progress.texts.filter(QStringLiteral("Search for entry")),
              (QStringList{"Search for entry 1 / 5", "Search for entry 2 / 5", "Search for entry 3 / 5",
                           "Search for entry 4 / 5", "Search for entry 5 / 5"}));
    // Only the progress text counts from one; EntryID and the file name keep the phone's own index
    // 0.
    EXPECT_EQ(rows(calendar(), {"EntryID", "EntryFile"}),
              QStringList{QStringLiteral("EntryID=0 EntryFile=0.vcs")});
}

// A phone whose range does not start at 1: the places are numbered by the
// indexes, and the capacity is the last index (one more from index 0).
struct RangeCase {
    int first, last;
    int16_t capacity;
    // One text for each place, in order: the range 3 to 5 gives three texts, beginning with 3 / 5.
    QStringList shown;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.first << "-" << c.last;
}

class PhoneRange : public PhoneReadTest, public ::testing::WithParamInterface<RangeCase> {
protected:
    // GoogleTest sets the parameter before it creates the fixture, so GetParam() can already be
    // used here.
    rlx::PhoneDescription description() const override
    {
        return phonetesting::calendarPlaces(GetParam().first, GetParam().last);
    }
};

TEST_P(PhoneRange, PlacesAndProgressFollowTheIndexesOfTheRange)
{
    const RangeCase& c = GetParam();
    // Only the last place is filled, so the expected row appears only if the walk includes the end
    // of the range.
    addCal(c.last, meeting(1, QStringLiteral("Last")));
    EXPECT_TRUE(Mobile::vCalReadMobile(0));
    EXPECT_EQ(prog().MobileCapacity, c.capacity);
    EXPECT_EQ(prog().GlobalMaxMobileEntries, c.capacity);
    EXPECT_EQ(progress.texts.filter(QStringLiteral("Search for entry")), c.shown);
    EXPECT_EQ(rows(calendar(), {"EntryID"}), QStringList{QStringLiteral("EntryID=%1").arg(c.last)});
}

// The names are built from the first index alone, so two ranges starting at the same index would
// clash.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PhoneRange,
    ::testing::Values(
        RangeCase{3, 5, 5, {"Search for entry 3 / 5", "Search for entry 4 / 5", "Search for entry 5 / 5"}},
        RangeCase{1, 2, 2, {"Search for entry 1 / 2", "Search for entry 2 / 2"}},
        RangeCase{0, 1, 2, {"Search for entry 1 / 2", "Search for entry 2 / 2"}}),
    [](const auto& info) { return "From" + std::to_string(info.param.first); });

TEST_F(CalendarRead, PhoneInformationFailureReadsNothing)
{
    addCal(1, meeting(1, QStringLiteral("One")));
    // This call belongs to the information step, which comes before the entries. The progress
    // window must still close and the busy state end.
    fault(QStringLiteral("GetManufacturer hr=ATC_E_NOCONNECTION"));
    EXPECT_FALSE(Mobile::vCalReadMobile(0));
    EXPECT_EQ(calendar().RecordCount(), 0);
    EXPECT_EQ(progress.quits, 1);
    EXPECT_EQ(window.busy, 0);
    EXPECT_FALSE(progress.texts.contains(QStringLiteral("Please wait reading entries from mobile!")));
    ErrorsCode::clearReports();
}

} // namespace
} // namespace phonereadtest
