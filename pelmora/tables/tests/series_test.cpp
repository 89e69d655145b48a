// Operations on every row of a series, on series rows scattered through a table.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/oledate.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using adodb::Recordset;
using vb::Variant;

namespace {

// Rows 1..7; the series "S" holds rows 2, 4 and 7, the row 5 has "s" (case
// differs) and the rest hold other ids. Row 4 is on the phone.
class SeriesTest : public ::testing::Test {
protected:
    // The error reports are shared by the whole program and outlast a test, so they are emptied
    // first. The schema is made once here, while fill() may run many times on the same table.
    void SetUp() override
    {
        ErrorsCode::clearReports();
        PLMADODB::InitCalendarRS(table);
        fill();
    }

    // Brings the table back to the same seven rows, so a test can call it again after a case has
    // changed keys or flags. It leaves the table on the last row added, so callers set their own
    // position afterwards.
    void fill()
    {
        // Closing and reopening drops the old rows but keeps the fields, so no second schema call
        // is needed. On the first call the table is empty and this is skipped.
        if (table.RecordCount() > 0) {
            table.Close();
            table.Open();
        }
        const char* ids[] = {"1", "S", "3", "S", "s", "6", "S"};
        for (int i = 0; i < 7; ++i) {
            PLMADODB::vCalCreateNewRecord(table);
            table.Fields("EntryID").setValue(ids[i]);
            table.Fields("UID").setValue(QStringLiteral("uid%1").arg(i + 1));
            table.Fields("Mobile").setValue(i == 3);
            table.Fields("PIM").setValue(true);
            // Each row gets its own day, 1 to 7 January 2026, so an alarm date copied from the
            // wrong row would show.
            table.Fields("Start").setValue(Variant::fromDate(oledate::DateSerial(2026, 1, i + 1)));
            table.Update();
        }
    }

    // Values of a field in table order, as text ("Null" for Null).
    QStringList column(const char* field)
    {
        QStringList out;
        // The walk moves the current row, so the position is saved and put back. This also holds
        // for a table standing past its last row, which a later test relies on.
        const int position = table.AbsolutePosition();
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
            const Variant v = table.Fields(field).Value();
            out << (v.isNull() ? QStringLiteral("Null") : v.toString());
        }
        table.setAbsolutePosition(position);
        return out;
    }

    Recordset table;
};


// Runs each setter from three starting rows and compares the whole column, so a change to a row
// outside the series fails as surely as a missed member does.
TEST_F(SeriesTest, MembersChangeEveryRowOfTheSeriesAndKeepThePosition)
{
    QString meeting = QStringLiteral("1");
    int16_t mask = 42;
    // The calls are closures over the fixture's table and run later, after fill() has reset it.
    // The field is the column read back, and expected holds its text for rows 1 to 7.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* field;
        QStringList expected;
    } cases[] = {
        {"SetSerieMobileFalse", [&] { PLMADODB::SetSerieMobileFalse(table, "S"); }, "Mobile",
         {"False", "False", "False", "False", "False", "False", "False"}},
        {"SetSeriePIMFalse", [&] { PLMADODB::SetSeriePIMFalse(table, "S"); }, "PIM",
         {"True", "False", "True", "False", "True", "True", "False"}},
        {"SetSerieMobilePIMFalse", [&] { PLMADODB::SetSerieMobilePIMFalse(table, "S"); }, "PIM",
         {"True", "False", "True", "False", "True", "True", "False"}},
        {"SetSeriePIMTrue", [&] { PLMADODB::SetSeriePIMTrue(table, "S"); }, "PIM",
         {"True", "True", "True", "True", "True", "True", "True"}},
        {"SetSerieTyp", [&] { PLMADODB::SetSerieTyp(table, "S", meeting); }, "Typ",
         {"", "1", "", "1", "", "", "1"}},
        {"SetSerieEntryID", [&] { PLMADODB::SetSerieEntryID(table, "S", "T"); }, "EntryID",
         {"1", "T", "3", "T", "s", "6", "T"}},
        {"SetSerieSubType", [&] { PLMADODB::SetSerieSubType(table, "S", "12"); }, "SubType",
         {"-1", "12", "-1", "12", "-1", "-1", "12"}},
        {"SetSerieUID", [&] { PLMADODB::SetSerieUID(table, "S", "u"); }, "UID",
         {"uid1", "u", "uid3", "u", "uid5", "uid6", "u"}},
        {"SetSerieEntryType", [&] { PLMADODB::SetSerieEntryType(table, "S", 3); }, "EntryType",
         {"0", "3", "0", "3", "0", "0", "3"}},
        {"SetSerieWeekdaymask", [&] { PLMADODB::SetSerieWeekdaymask(table, Variant("S"), mask); },
         "WeekDayMask", {"Null", "42", "Null", "42", "Null", "Null", "42"}},
        {"unknown key", [&] { PLMADODB::SetSeriePIMFalse(table, "X"); }, "PIM",
         {"True", "True", "True", "True", "True", "True", "True"}},
    };
    // Row 1 lies before the first member, row 4 is a member itself and row 6 lies between members
    // 4 and 7. A setter that searched onward from the current row would miss row 2 when started at
    // 4 or 6.
    for (const int from : {1, 4, 6}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " from row " << from);
            // Needed before each call because a case can destroy the key the next one looks for:
            // after SetSerieEntryID the members are called "T", and a search for "S" would find
            // nothing.
            fill();
            table.setAbsolutePosition(from);
            c.call();
            // Position and edit mode are read before column() walks the table, since moving to
            // another row can itself end a pending edit. No edit in progress means the setter has
            // committed its last change.
            EXPECT_EQ(table.AbsolutePosition(), from);
            EXPECT_EQ(table.EditMode(), adodb::adEditNone);
            EXPECT_EQ(column(c.field), c.expected);
        }
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// SetSerieTyp keeps six flags in step with the kind it stores: exactly one of them is true on a
// member row. The unknown kind "9" falls back to the memo flag, as the empty kind does.
TEST_F(SeriesTest, KindFlagsFollowTheStoredKind)
{
    const char* flags[] = {"MemoStatus",      "MeetingStatus",   "AnniversaryStatus",
                           "PhoneCallStatus", "CelebrateStatus", "ValentineStatus"};
    struct Case {
        QString kind;
        const char* flag;
    } cases[] = {{"", "MemoStatus"},         {"1", "MeetingStatus"},   {"2", "AnniversaryStatus"},
                 {"3", "PhoneCallStatus"},   {"4", "CelebrateStatus"}, {"5", "ValentineStatus"},
                 {"9", "MemoStatus"}};
    // The rows are not refilled between kinds, so each call must also clear the flag set by the
    // one before: going from "1" to "2" has to turn MeetingStatus off as well as AnniversaryStatus
    // on.
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        table.MoveFirst();
        PLMADODB::SetSerieTyp(table, "S", c.kind);
        for (int row : {2, 4, 7}) {
            table.setAbsolutePosition(row);
            for (const char* flag : flags)
                EXPECT_EQ(table.Fields(flag).Value().toBool(), QString(flag) == c.flag) << flag << " row " << row;
        }
    }
}

// Switching the alarm on copies each row's own Start into both alarm dates and raises three flags.
// Switching it off sets the dates to 0 and the flags to false, not to Null.
TEST_F(SeriesTest, AlarmOnAndOff)
{
    table.MoveFirst();
    PLMADODB::SetSerieAlarm(table, Variant("S"), true);
    for (int row : {2, 4, 7}) {
        SCOPED_TRACE(row);
        table.setAbsolutePosition(row);
        const double start = table.Fields("Start").Value().toDate();
        EXPECT_EQ(table.Fields("DAlarm").Value().toDate(), start);
        EXPECT_EQ(table.Fields("AAlarm").Value().toDate(), start);
        for (const char* flag : {"Alarm", "DAlarmFlag", "AAlarmFlag"})
            EXPECT_TRUE(table.Fields(flag).Value().toBool());
    }
    // Row 3 is outside the series and keeps the Null of a new row, which differs from the False
    // that switching off would write.
    table.setAbsolutePosition(3);
    EXPECT_TRUE(table.Fields("Alarm").Value().isNull());

    // The table still stands on row 3, behind member 2, so this call must reach back to it as well
    // as on to 4 and 7.
    PLMADODB::SetSerieAlarm(table, Variant("S"), false);
    for (int row : {2, 4, 7}) {
        SCOPED_TRACE(row);
        table.setAbsolutePosition(row);
        EXPECT_EQ(table.Fields("DAlarm").Value().toDate(), 0.0);
        EXPECT_EQ(table.Fields("AAlarm").Value().toDate(), 0.0);
        for (const char* flag : {"Alarm", "DAlarmFlag", "AAlarmFlag"})
            EXPECT_FALSE(table.Fields(flag).Value().toBool());
    }
}

// The flag picks the column the key is compared with: 0 for EntryID, -1 (True in Basic) for UID.
// The new value goes into both columns, except that a row on the phone keeps its EntryID.
TEST_F(SeriesTest, UIDAndEntryIDByEitherKey)
{
    // By EntryID: every row of "S" gets the UID, only rows off the phone the EntryID.
    int16_t byUID = 0;
    table.MoveFirst();
    PLMADODB::SetSerieUIDAndEntryID(table, "S", "new", byUID);
    EXPECT_EQ(column("UID"), (QStringList{"uid1", "new", "uid3", "new", "uid5", "uid6", "new"}));
    EXPECT_EQ(column("EntryID"), (QStringList{"1", "new", "3", "S", "s", "6", "new"}));

    // By UID.
    byUID = -1;
    // Row 4 kept EntryID "S" in the first call but took the UID "new", so the search by UID still
    // finds three rows. It gets the UID "z" and keeps "S" again.
    PLMADODB::SetSerieUIDAndEntryID(table, "new", "z", byUID);
    EXPECT_EQ(column("UID"), (QStringList{"uid1", "z", "uid3", "z", "uid5", "uid6", "z"}));
    EXPECT_EQ(column("EntryID"), (QStringList{"1", "z", "3", "S", "s", "6", "z"}));
}

// With no current row these four setters leave the table as it is and stay past the end, although
// the key "S" exists. They do not start over from the top.
TEST_F(SeriesTest, GuardedMembersDoNothingPastTheLastRow)
{
    int16_t byUID = 0;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* field;
    } cases[] = {
        {"SetSerieUID", [&] { PLMADODB::SetSerieUID(table, "S", "u"); }, "UID"},
        {"SetSerieEntryType", [&] { PLMADODB::SetSerieEntryType(table, "S", 2); }, "EntryType"},
        {"SetSerieUIDAndEntryID", [&] { PLMADODB::SetSerieUIDAndEntryID(table, "S", "v", byUID); }, "UID"},
        {"SetSerieAlarm", [&] { PLMADODB::SetSerieAlarm(table, Variant("S"), true); }, "Alarm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = column(c.field);
        // Read before the table is moved past its end; the same column is compared after the call.
        table.MoveLast();
        table.MoveNext();
        c.call();
        EXPECT_TRUE(table.isEOF());
        EXPECT_EQ(column(c.field), before);
    }
}

// Unlike the setters, this search is meant to move the table: it goes to the first match counted
// from the top, wherever it started, and stays put when nothing matches.
TEST_F(SeriesTest, FindSerieRecord)
{
    // The key is a Variant, so the number 6 has to match the text "6" in row 6. The key "s" must
    // pass over "S" in rows 2 and 4 and stop at row 5.
    struct Case {
        const char* name;
        int from;
        Variant key;
        int expected;
    } cases[] = {
        {"moves to the first row of the series", 6, Variant("S"), 2},
        {"an earlier row before the current", 7, Variant("S"), 2},
        {"exact case", 1, Variant("s"), 5},
        {"a number key", 7, Variant(6), 6},
        {"unknown key stays", 3, Variant("X"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.setAbsolutePosition(c.from);
        PLMADODB::FindSerieRecord(table, c.key);
        EXPECT_EQ(table.AbsolutePosition(), c.expected);
    }
}

TEST_F(SeriesTest, EntryPointsHandTheTableToTheSeriesStep)
{
    table.setAbsolutePosition(3);
    // The series start step is handed the table as it stands.
    std::vector<int> seen;
    // The step is shared by the program and this one holds a reference to a local, so it is taken
    // out again before the test ends. Different rows, 3 and 5, tell the two calls apart.
    PLMADODB::setNextOccurrenceStep([&](Recordset& t) { seen.push_back(t.AbsolutePosition()); });
    PLMADODB::vCalCreateMobileSerieRecords(table);
    table.setAbsolutePosition(5);
    PLMADODB::vCalCreatePIMSerieRecords(table);
    PLMADODB::setNextOccurrenceStep({});
    EXPECT_EQ(seen, (std::vector<int>{3, 5}));

    // Its failure is reported under the entry point's name.
    PLMADODB::setNextOccurrenceStep([](Recordset&) { vb::Raise(5); });
    // The raised error does not reach the caller: each entry point catches it and files a report,
    // so the second call still runs.
    PLMADODB::vCalCreateMobileSerieRecords(table);
    PLMADODB::vCalCreatePIMSerieRecords(table);
    PLMADODB::setNextOccurrenceStep({});
    // Stops the test here if a report is missing, since the next lines index the list.
    ASSERT_EQ(ErrorsCode::reports().size(), 2u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "vCalCreateMobileSerieRecords");
    EXPECT_EQ(ErrorsCode::reports()[1].proc, "vCalCreatePIMSerieRecords");
}

// The setters find their fields by name, so the same ones serve the contact table too. Rows 1 and
// 3 share the id "a"; row 2 must keep the empty MobileID and the EntryType 0 of a new row.
TEST(SeriesOnContacts, MobileIDAndEntryTypeOfTheRowsOfAnID)
{
    Recordset card;
    PLMADODB::vCardInitRS(card);
    for (const char* id : {"a", "b", "a"}) {
        PLMADODB::vCardCreateNewRecord(card);
        card.Fields("EntryID").setValue(id);
    }
    // A new contact row is left uncommitted. Adding the next one commits it, and this call commits
    // the third.
    card.Update();
    card.MoveFirst();
    PLMADODB::SetSerieMobileID(card, "a", "3.vcf");
    PLMADODB::SetSerieEntryType(card, "a", 2);
    EXPECT_EQ(card.AbsolutePosition(), 1);
    const char* ids[] = {"3.vcf", "", "3.vcf"};
    const int types[] = {2, 0, 2};
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        card.setAbsolutePosition(row);
        EXPECT_EQ(card.Fields("MobileID").Value().toString(), ids[row - 1]);
        EXPECT_EQ(card.Fields("EntryType").Value().toInt32(), types[row - 1]);
    }
}

} // namespace
