// The automatic removal of old appointments from the phone: the three rules,
// the kind and series boxes, and the rows it leaves in the table.
#include "phoneread_fixture.h"
#include "platform/rlx/testing/image_dump.h"

#include "pelmora/phoneread/mobile_autodelete.h"

#include <functional>

namespace phonereadtest {
namespace {

using Mobile::AutoDeleteChoices;

// Hands the removal whatever the test last put into c. SetUp registers the object before a test
// fills c, and choices() copies c at each call, so a test may set or replace c right up to the
// moment it runs the removal.
struct Controls : Mobile::AutoDeleteControls {
    AutoDeleteChoices c;
    AutoDeleteChoices choices() override { return c; }
};

// Gives a moment in March 2026, the month of the fixed clock, by adding the time of day as a
// fraction to the whole number of the day.
oledate::Date at(int day, int hour, int minute)
{
    return oledate::DateSerial(2026, 3, day) + oledate::TimeSerial(hour, minute, 0);
}

// Sets up each appointment twice, as a file in the phone's image and as a row in the calendar
// table, so that a test can check after the removal that both sides lost the same entries.
class AutoDelete : public PhoneReadTest {
protected:
    void SetUp() override
    {
        PhoneReadTest::SetUp();
        // Every start in these tests is chosen against this noon: 11:59 of the same day has begun,
        // 12:30 has not. With the real clock the expected lists would change from day to day.
        setNow(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        Mobile::setAutoDeleteControls(&controls);
    }
    // A phone-only appointment at `index`, on the phone and in the table.
    void add(int index, oledate::Date start, const char* kind, Values extra = {})
    {
        // The phone file and the row are tied by the index alone: it is the file's number in the
        // calendar folder and also the row's EntryID and SubType.
        addCal(index, meeting(index, QStringLiteral("E%1").arg(index)));
        Values v{{"EntryID", Variant(QString::number(index))},
                 {"SubType", Variant(index)},
                 {"Recordset", Variant(QStringLiteral("RSCalendar"))},
                 {"Mobile", Variant(true)},
                 {"EntryType", Variant(int16_t(2))},
                 {"DTStart", Variant::fromDate(start)},
                 {"Start", Variant::fromDate(start)},
                 {"DTStartFlag", Variant(true)},
                 {kind, Variant(true)}};
        // The extras follow the standard values, so a field given in both, such as DTStartFlag of
        // entry 5 or an EntryType of 3, comes last with the value the test wants.
        v.insert(v.end(), extra.begin(), extra.end());
        addRow(calendar(), false, v);
        // The count of phone entries is raised by hand with each row, since no read of the phone
        // fills the table here.
        ++prog().MobileEntryCount;
    }
    // The standard table: 1 began a minute ago, 2 later today, 3 a past
    // memo, 4 a past series, 5 only an alarm (in five days), 6 in five days,
    // 7 a past call.
    void addStandard()
    {
        add(1, at(15, 11, 59), "MeetingStatus");
        add(2, at(15, 12, 30), "MeetingStatus");
        add(3, at(14, 9, 0), "MemoStatus");
        add(4, at(10, 8, 0), "MeetingStatus", {{"IsRecurring", Variant(true)}});
        // With DTStart at zero and its flag off, the start is no usable date, and a rule that
        // compared it all the same would take the entry for long past. Only the alarm on the 20th
        // tells when it is due.
        add(5, at(20, 9, 0), "MeetingStatus",
            {{"DTStartFlag", Variant(false)},
             {"DTStart", Variant::fromDate(0)},
             {"AAlarmFlag", Variant(true)},
             {"AAlarm", Variant::fromDate(at(20, 9, 0))}});
        add(6, at(20, 10, 0), "MeetingStatus");
        add(7, at(1, 10, 0), "PhoneCallStatus");
    }
    // Lists the EntryIDs in table order and leaves the recordset behind its last row. The tests
    // compare the list as it is, so they add their rows in rising order of index.
    QStringList left()
    {
        QStringList ids;
        // MoveFirst on an empty recordset is an error in ADO, so an emptied table must skip the
        // loop and give an empty list.
        if (calendar().RecordCount() > 0)
            for (calendar().MoveFirst(); !calendar().isEOF(); calendar().MoveNext())
                ids << rowaccess::text(calendar(), "EntryID");
        return ids;
    }
    // The indexes the phone still holds.
    QStringList onPhone()
    {
        QStringList ids;
        // The indexes are tried in rising order, which makes the list comparable with left(). An
        // entry above 20 would not be seen. The slash and the ending around the number keep 1 from
        // matching 11.vcs.
        for (int i = 1; i <= 20; ++i)
            if (rlx::testing::dumpText(*image).contains(QStringLiteral("[telecom/cal/%1.vcs]").arg(i)))
                ids << QString::number(i);
        return ids;
    }

    Controls controls;
};

// One run of the removal over the standard table. The list in left is expected of the table and of
// the phone alike.
struct RuleCase {
    const char* name;
    std::function<void(AutoDeleteChoices&)> choose;
    int16_t syncTyp;
    QStringList left;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Ticks the box for all kinds but chooses no rule and leaves the series box alone; the case NoRule
// shows that this by itself removes nothing.
AutoDeleteChoices allKinds()
{
    AutoDeleteChoices c;
    c.delete_all_option = 1;
    return c;
}

// AutoDelete already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class AutoDeleteRules : public AutoDelete, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AutoDeleteRules, RemovesTheChosenAppointments)
{
    const RuleCase& r = GetParam();
    addStandard();
    // A case may set single fields, as the memo cases do, or replace the whole with allKinds(), so
    // it starts from default choices.
    controls.c = AutoDeleteChoices{};
    r.choose(controls.c);
    prog().SyncTyp = r.syncTyp;
    Mobile::Delete_Bearbeitung(calendar());
    EXPECT_EQ(left(), r.left);
    EXPECT_EQ(onPhone(), r.left);
    EXPECT_EQ(progress.texts.first(), QStringLiteral("Please wait. Autodelete is carry out!"));
    // The last call the window gets must be the rebind, so that the grid shows the table as it is
    // after the deletions.
    EXPECT_EQ(window.calls.back(), QStringLiteral("rebind 0"));
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

const QStringList kAll{"1", "2", "3", "4", "5", "6", "7"};

// The last argument names each test after its case, so the names must be unique and hold only
// letters, digits and underscores. Entry 2, later today, and entries 5 and 6, in five days, stay
// in every case.
INSTANTIATE_TEST_SUITE_P(Rules, AutoDeleteRules,
                         ::testing::Values(RuleCase{"NoRule", [](AutoDeleteChoices& c) { c = allKinds(); }, 1,
                                                    kAll},
                                           // Rule A: begun a minute ago goes; the series stays without its
                                           // box; an entry with only an alarm in five days has not begun.
                                           RuleCase{"Begun",
                                                    [](AutoDeleteChoices& c) {
                                                        c = allKinds();
                                                        c.vergangene_option = true;
                                                    },
                                                    1,
                                                    {"2", "4", "5", "6"}},
                                           RuleCase{"BegunWithSeries",
                                                    [](AutoDeleteChoices& c) {
                                                        c = allKinds();
                                                        c.vergangene_option = true;
                                                        c.serie_delete_check = 1;
                                                    },
                                                    1,
                                                    {"2", "5", "6"}},
                                           // Rule B with today's date keeps everything of today.
                                           RuleCase{"BeforeToday",
                                                    [](AutoDeleteChoices& c) {
                                                        c = allKinds();
                                                        c.loeschen_vor_option = true;
                                                        // The time of 18:00 is there to be ignored: entries
                                                        // 1 and 2, at 11:59 and 12:30, lie before it and
                                                        // still stay, since only the day counts. Entries 3
                                                        // and 7 go, and the past series 4 stays because its
                                                        // box is not ticked.
                                                        c.DTPicker1 = at(15, 18, 0);
                                                    },
                                                    1,
                                                    {"1", "2", "4", "5", "6"}},
                                           RuleCase{"BegunMemosOnly",
                                                    [](AutoDeleteChoices& c) {
                                                        // Without allKinds() only the memo box is ticked, so
                                                        // of the begun entries 1, 3 and 7 just the memo 3
                                                        // goes.
                                                        c.vergangene_option = true;
                                                        c.delete_notiz_option = 1;
                                                    },
                                                    1,
                                                    {"1", "2", "4", "5", "6", "7"}},
                                           // The kind boxes narrow the removal under sync type 3 as well.
                                           RuleCase{"BegunMemosOnlySyncType3",
                                                    [](AutoDeleteChoices& c) {
                                                        c.vergangene_option = true;
                                                        c.delete_notiz_option = 1;
                                                    },
                                                    3,
                                                    {"1", "2", "4", "5", "6", "7"}},
                                           // Rule C: the three earliest (7, 4, 3) with the series box ticked.
                                           RuleCase{"ThreeEarliest",
                                                    [](AutoDeleteChoices& c) {
                                                        c = allKinds();
                                                        c.loeschen_letzten_option = true;
                                                        c.loeschen_letzten_anzahl = QStringLiteral("3");
                                                        c.serie_delete_check = 1;
                                                    },
                                                    1,
                                                    {"1", "2", "5", "6"}},
                                           RuleCase{"ThreeEarliestWithoutSeries",
                                                    [](AutoDeleteChoices& c) {
                                                        c = allKinds();
                                                        c.loeschen_letzten_option = true;
                                                        // The series 4 is passed over without using up one
                                                        // of the three places: 7 and 3 go, and then 1, the
                                                        // next earliest.
                                                        c.loeschen_letzten_anzahl = QStringLiteral("3");
                                                    },
                                                    1,
                                                    {"2", "4", "5", "6"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// All five start at the same moment and three are to go. The tie is settled by table order: 1, 2
// and 3 leave, 4 and 5 stay.
TEST_F(AutoDelete, EqualStartsAreNotEarlierThanEachOther)
{
    for (int i = 1; i <= 5; ++i)
        add(i, at(1, 10, 0), "MeetingStatus");
    controls.c = allKinds();
    controls.c.loeschen_letzten_option = true;
    controls.c.loeschen_letzten_anzahl = QStringLiteral("3");
    Mobile::Delete_Bearbeitung(calendar());
    EXPECT_EQ(left(), (QStringList{"4", "5"}));
}

TEST_F(AutoDelete, CountThatIsNoNumberEndsTheRemoval)
{
    addStandard();
    controls.c = allKinds();
    controls.c.loeschen_letzten_option = true;
    // A word cannot be turned into a number. The removal must end before the first deletion, with
    // one report under its own name, and not take the count for zero or for all.
    controls.c.loeschen_letzten_anzahl = QStringLiteral("three");
    Mobile::Delete_Bearbeitung(calendar());
    EXPECT_EQ(left(), kAll);
    EXPECT_EQ(reportedModules(), std::vector<QString>{QStringLiteral("Mobile.Delete_Bearbeitung")});
    // The report was expected and has been checked, so it is cleared before the test ends.
    ErrorsCode::clearReports();
}

// Only the handled row, kept as an Outlook entry made for the phone entry,
// leaves the table; an entry that took its place after a deletion stays.
TEST_F(AutoDelete, RowsMadeForThePhoneEntryLeaveOnlyWhenTheyAreTheHandledOne)
{
    add(1, at(1, 10, 0), "MeetingStatus", {{"EntryType", Variant(int16_t(3))}, {"PIM", Variant(false)}});
    // Entry 2 lies in the future but carries the same marks as entry 3. When entry 1 is deleted,
    // entry 2 moves into its place, and a removal that judged the row now standing there by its
    // marks alone would take it too.
    add(2, at(20, 10, 0), "MeetingStatus",
        {{"EntryType", Variant(int16_t(3))}, {"PIM", Variant(true)}, {"creafromMob", Variant(true)}});
    add(3, at(2, 10, 0), "MeetingStatus",
        {{"EntryType", Variant(int16_t(3))}, {"PIM", Variant(true)}, {"creafromMob", Variant(true)}});
    controls.c = allKinds();
    controls.c.vergangene_option = true;
    Mobile::Delete_Bearbeitung(calendar());
    EXPECT_EQ(left(), (QStringList{"2"}));
    EXPECT_EQ(onPhone(), (QStringList{"2"}));
}

TEST_F(AutoDelete, DefaultsComeFromTheSavedSettings)
{
    // With no controls registered, the choices come from the saved settings in the program state.
    Mobile::setAutoDeleteControls(nullptr);
    prog().DelOption = 2;
    prog().DelAnzahl = 4;
    // The kinds are saved as a sum of bits: 1 and 8 together tick the notiz and nummer boxes and
    // leave treffen and all unticked.
    prog().DelTermine = 1 + 8;
    prog().DelSerie = 1;
    const AutoDeleteChoices c = Mobile::autoDeleteChoices();
    EXPECT_TRUE(c.loeschen_letzten_option);
    EXPECT_FALSE(c.vergangene_option || c.loeschen_vor_option);
    EXPECT_EQ(c.loeschen_letzten_anzahl, QStringLiteral("4"));
    EXPECT_EQ(c.serie_delete_check, 1);
    EXPECT_EQ((std::vector<int16_t>{c.delete_notiz_option, c.delete_treffen_option, c.delete_nummer_option,
                                    c.delete_all_option}),
              (std::vector<int16_t>{1, 0, 1, 0}));
    // DelOption is still 2 here, so it is the silent run alone that leaves all three rules
    // unchosen; as NoRule shows, nothing is then removed.
    prog().GlobalCommandSilent = -1;
    const AutoDeleteChoices silent = Mobile::autoDeleteChoices();
    EXPECT_FALSE(silent.loeschen_letzten_option || silent.vergangene_option || silent.loeschen_vor_option);
}

} // namespace
} // namespace phonereadtest
