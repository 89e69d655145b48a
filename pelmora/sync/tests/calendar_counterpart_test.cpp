/*
 * Checks how Verwaltung::vCalFindCompare finds, for an entry staged in calendarWork(), the
 * matching entry of the other side in calendar(). The first tests run tables of pairs through
 * match(), which adds one candidate row, stages the sought one and searches. They do so with two
 * settings of setKeyedSearchFrom, because the search row by row and the search by keys must give
 * the same answers. The later tests fill the tables themselves and look at what else a search
 * leaves behind: the table's position, a value written to the staged row, and the watches handed
 * to the caller.
 */
#include "pelmora/sync/tests/sync_fixture.h"
#include "pelmora/sync/verwaltung.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace synctest;

const QString kStart = QStringLiteral("04.03.2027 10:00");

// An appointment read from Outlook and the same entry read from the phone.
const Values kOutlook = {{"PIM", true},          {"EntryType", 1},    {"StartAsText", kStart},
                         {"StartTime", "10:00"}, {"Text", "Dentist"}, {"UID", "OL-1"},
                         {"EntryID", "OL-1"}};
// The two entries agree in start, time and text but have no id in common: this one has no UID, and
// its EntryID is 7 against OL-1. A match between them therefore rests on their contents. In the
// cases below EntryType 3 stands for an entry that is on both sides.
const Values kPhone = {{"Mobile", true},       {"EntryType", 2},    {"StartAsText", kStart},
                       {"StartTime", "10:00"}, {"Text", "Dentist"}, {"EntryID", "7"}};

// Steps of 7 run through all ten digits before they repeat (3074185296), so neighbours differ and
// a text cut one character too early or too late does not look right by chance. Digits also have
// no letter case that could hide a difference.
QString digits(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + (i * 7 + 3) % 10);
    return s;
}

class CalendarCounterpart : public SyncTest {
protected:
    // Adds to whatever calendar() already holds and removes nothing. A caller that wants the
    // answer for this candidate alone has to delete the row before the next call, or an earlier
    // row may be found instead.
    bool match(const Values& candidate, const Values& sought)
    {
        addCalendar(calendar(), candidate);
        stage(calendarWork(), sought, false);
        return Verwaltung::vCalFindCompare(calendar(), calendarWork());
    }
};

TEST_F(CalendarCounterpart, RulesOfKindSeriesTimeAndSides)
{
    struct Case {
        const char* name;
        Values candidate, sought;
        bool match;
    };
    // Kinds are not compared evenly: an Outlook memo accepts a phone anniversary or call that is
    // sought, but an Outlook anniversary does not accept a sought phone memo. A series needs a
    // series of the same type. Once a row is on both sides, equal contents are not enough and an
    // id must agree: EntryID 7 with 7 matches, OL-1 with 7 does not, and two empty ids do not
    // count as equal.
    const Case cases[] = {
        {"same entry on the other side", kOutlook, kPhone, true},
        {"another start", kOutlook, with(kPhone, {{"StartAsText", "04.03.2027 11:00"}}), false},
        {"start text found ignoring case", with(kOutlook, {{"StartAsText", "4 MAR 2027"}}),
         with(kPhone, {{"StartAsText", "4 mar 2027"}}), true},
        {"start text sought in capitals found ignoring case", with(kOutlook, {{"StartAsText", "4 mar 2027"}}),
         with(kPhone, {{"StartAsText", "4 MAR 2027"}}), true},
        {"start text beyond ASCII found ignoring case", with(kOutlook, {{"StartAsText", QStringLiteral("4 MÄRZ 2027")}}),
         with(kPhone, {{"StartAsText", QStringLiteral("4 märz 2027")}}), true},
        {"another start time", kOutlook, with(kPhone, {{"StartTime", "10:30"}}), false},
        {"memo matches phone anniversary", kOutlook, with(kPhone, {{"Typ", "2"}}), true},
        {"memo matches phone call", kOutlook, with(kPhone, {{"Typ", "3"}}), true},
        {"memo does not match phone meeting", kOutlook, with(kPhone, {{"Typ", "1"}}), false},
        {"phone memo matches Outlook anniversary only from the phone side", with(kOutlook, {{"Typ", "2"}}),
         kPhone, false},
        {"Outlook meeting does not match phone anniversary", with(kOutlook, {{"Typ", "1"}}),
         with(kPhone, {{"Typ", "2"}}), false},
        {"series and single entry", with(kOutlook, {{"IsRecurring", true}, {"PimRecPattString", kStart}}),
         kPhone, false},
        {"another series type",
         with(kOutlook, {{"IsRecurring", true}, {"RecurrenceType", "W"}, {"PimRecPattString", "04.03.2027"}}),
         with(kPhone, {{"IsRecurring", true}, {"RecurrenceType", "D"}, {"PimRecPattString", "04.03.2027"}}),
         false},
        {"same series",
         with(kOutlook, {{"IsRecurring", true}, {"RecurrenceType", "W"}, {"PimRecPattString", "04.03.2027"}}),
         with(kPhone, {{"IsRecurring", true}, {"RecurrenceType", "W"}, {"PimRecPattString", "04.03.2027"}}),
         true},
        {"two Outlook rows with the same id", kOutlook, with(kOutlook, {{"Mobile", false}}), false},
        {"both sides and phone without a common id", with(kOutlook, {{"EntryType", 3}}), kPhone, false},
        {"both sides and phone with a common EntryID", with(kOutlook, {{"EntryType", 3}, {"EntryID", "7"}}),
         kPhone, true},
        {"both sides twice with a common UID", with(kOutlook, {{"EntryType", 3}}),
         with(kPhone, {{"EntryType", 3}, {"UID", "OL-1"}}), true},
        {"both sides twice with empty ids", with(kOutlook, {{"EntryType", 3}, {"UID", ""}, {"EntryID", ""}}),
         with(kPhone, {{"EntryType", 3}, {"EntryID", ""}}), false},
    };
    // Row by row, and by the keys of a crowded start's rows: alike.
    for (const int keyedFrom : {9, 1}) {
        // Each case has a single candidate, so its group of rows with the same start has one row.
        // That stays under 9 and is searched row by row, while 1 sends even this group to the
        // search by keys.
        Verwaltung::setKeyedSearchFrom(keyedFrom);
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, keyed from %2").arg(QLatin1String(c.name)).arg(keyedFrom).toStdString());
            EXPECT_EQ(match(c.candidate, c.sought), c.match);
            // Delete takes the current row, and the search may have moved the table, so the
            // position is set first. With the row gone the next case starts from an empty table.
            calendar().MoveFirst();
            calendar().Delete();
        }
    }
}

TEST_F(CalendarCounterpart, TextsAsFarAsThePhoneKeepsThem)
{
    // Character 32 is the last letter of "northern", so a cut there leaves no blank at the end,
    // and the first 33 characters differ from the first 32 by one blank alone. The cases that need
    // a blank at the cut build it themselves.
    const QString long45 = QStringLiteral("Quarterly review of the northern sales region");
    const QString plus43 = u'+' + digits(42);
    const QString bare43 = digits(43);
    struct Case {
        const char* name;
        const char* typ; // of both rows
        QString outlook, phone;
        bool match;
    };
    // A memo or meeting is cut at 32 characters, a call at 40, or at 41 when it begins with +. The
    // cut applies when both texts reach the limit: 45 against 32 characters agree in 32, but 20
    // against 31 are compared whole. Blanks at the ends go after the cut as well: 30 characters,
    // three blanks and an x are cut to 32, lose two blanks and equal the phone's 30. A carriage
    // return with its line feed counts as one blank.
    const Case cases[] = {
        {"both empty", "", "", "", true},
        {"45 characters and their first 32", "", long45, long45.left(32), true},
        {"33 and 32 characters equal in 32, other case", "1", long45.left(33).toUpper(), long45.left(32),
         true},
        {"differ after 32 characters", "", long45.left(32) + "x", long45.left(32) + "y", true},
        {"20 and 31 characters compared whole", "", long45.left(20), long45.left(31), false},
        {"20 characters ignoring case", "", long45.left(20).toUpper(), long45.left(20), true},
        {"the first and last capitals in other case", "", "AZURE ZEBRA AT ZAGREB ZOO", "azure zebra at zagreb zoo",
         true},
        {"one text empty", "", "", "Dentist", false},
        {"call with + keeps 41", "3", plus43.left(41) + "9", plus43, true},
        {"call with + differs at 41", "3", plus43.left(40) + "x", plus43, false},
        {"call without + keeps 40", "3", bare43.left(40) + "x", bare43, true},
        {"short call compared whole", "3", "Call Mum 123", "CALL MUM 123", true},
        {"short call and a longer one", "3", "Call Mum 1234", "Call Mum 123", false},
        // The phone gives a text back without blanks at its ends, also where
        // its cut left them, and with line breaks and tabs as blanks.
        {"cut at 32 ends in a blank", "", long45.left(31) + "  and more", long45.left(31), true},
        {"cut at 32 ends in two blanks", "1", long45.left(30) + "   x", long45.left(30), true},
        {"blanks around, a line break, a tab", "", " Call\r\nthe\toffice  ", "Call the office", true},
        {"call cut ends in a blank", "3", bare43.left(39) + "  99", bare43.left(39), true},
        {"a text and its start", "", long45.left(22), long45.left(21), false},
        {"other case beyond ASCII", "", QStringLiteral("Zahnärztin Müller"), QStringLiteral("ZAHNÄRZTIN MÜLLER"),
         true},
        {"call in other case beyond ASCII", "3", QStringLiteral("Anruf Jürgen 1"), QStringLiteral("ANRUF JÜRGEN 1"),
         true},
    };
    // Row by row, and by the keys of a crowded start's rows: alike.
    for (const int keyedFrom : {9, 1}) {
        Verwaltung::setKeyedSearchFrom(keyedFrom);
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, keyed from %2").arg(QLatin1String(c.name)).arg(keyedFrom).toStdString());
            // Both rows get the same Typ and keep the same start, so the rules of kind and time
            // are met and the text alone decides.
            EXPECT_EQ(match(with(kOutlook, {{"Typ", c.typ}, {"Text", c.outlook}}),
                            with(kPhone, {{"Typ", c.typ}, {"Text", c.phone}})),
                      c.match);
            calendar().MoveFirst();
            calendar().Delete();
        }
    }
}

TEST_F(CalendarCounterpart, PhoneCallLimitAppliesToAShortOutlookMemoOnlyAtFullLength)
{
    // The sought row is a memo; the phone-call candidate is cut only when both
    // texts reach its limit, otherwise compared whole.
    const QString call = digits(45);
    // The call has no +, so its limit is 40. The candidate's 45 digits and the memo's 40 both
    // reach it and agree once cut.
    EXPECT_TRUE(
        match(with(kPhone, {{"Typ", "3"}, {"Text", call}}), with(kOutlook, {{"Text", call.left(40)}})));
    // With 39 and 38 digits neither text reaches 40, so they are compared whole and differ. Cut at
    // the memo limit of 32 they would be equal, so this also shows that the call's limit is the
    // one used. The row of the check above is still in the table, and its 45 digits must not match
    // either.
    EXPECT_FALSE(match(with(kPhone, {{"Typ", "3"}, {"Text", call.left(39)}}),
                       with(kOutlook, {{"Text", call.left(38)}})));
}

TEST_F(CalendarCounterpart, FirstAcceptedRowInTableOrder)
{
    addCalendar(calendar(), with(kOutlook, {{"StartAsText", "01.01.2027 08:00"}}));
    addCalendar(calendar(), with(kOutlook, {{"StartTime", "09:00"}})); // same start, fails on time
    // This row and the next would both be accepted. They differ in their UID so that the test can
    // tell which one was found; the earlier one, at position 3 counted from 1, has to win.
    addCalendar(calendar(), with(kOutlook, {{"UID", "A"}}));
    addCalendar(calendar(), with(kOutlook, {{"UID", "B"}}));
    stage(calendarWork(), kPhone, false);
    ASSERT_TRUE(Verwaltung::vCalFindCompare(calendar(), calendarWork()));
    EXPECT_EQ(calendar().AbsolutePosition(), 3);
    EXPECT_EQ(text(calendar(), "UID"), "A");
}

TEST_F(CalendarCounterpart, NoCounterpartKeepsThePosition)
{
    for (const char* start : {"01.01.2027 08:00", "02.01.2027 08:00", "03.01.2027 08:00"})
        addCalendar(calendar(), with(kOutlook, {{"StartAsText", start}}));
    // The table is put on a middle row, so that a search that ended on the first row or past the
    // last would be noticed.
    calendar().setAbsolutePosition(2);
    stage(calendarWork(), kPhone, false);
    EXPECT_FALSE(Verwaltung::vCalFindCompare(calendar(), calendarWork()));
    EXPECT_EQ(calendar().AbsolutePosition(), 2);

    // A table that stood past its last row has no row to go back to and must still be at its end
    // afterwards.
    calendar().MoveLast();
    calendar().MoveNext();
    EXPECT_FALSE(Verwaltung::vCalFindCompare(calendar(), calendarWork()));
    EXPECT_TRUE(calendar().isEOF());
}

TEST_F(CalendarCounterpart, SeriesWithoutPatternStartIsFoundByTheDateOfItsStart)
{
    const oledate::Date day = oledate::DateSerial(2027, 3, 4);
    QString dateText = Variant::fromDate(day).toString();
    // Keeps the date and drops a time that may follow the first blank; a text without a blank is
    // taken whole.
    dateText = dateText.left(dateText.indexOf(u' ') < 0 ? dateText.size() : dateText.indexOf(u' '));
    addCalendar(calendar(), with(kOutlook, {{"IsRecurring", true},
                                            {"RecurrenceType", "W"},
                                            {"PimRecPattString", dateText},
                                            {"StartAsText", "other"}}));
    // The sought series has a StartDate but no PimRecPattString, and the candidate's StartAsText
    // is "other", so the start text cannot lead to it. The date has to come from StartDate without
    // its time: dates count in days, so 10.0 / 24 is ten o'clock on the same day.
    stage(calendarWork(),
          with(kPhone, {{"IsRecurring", true},
                        {"RecurrenceType", "W"},
                        {"StartDate", Variant::fromDate(day + 10.0 / 24)}}),
          false);
    EXPECT_TRUE(Verwaltung::vCalFindCompare(calendar(), calendarWork()));
    // The search also writes the date it worked out into the staged row, so calendarWork() is
    // changed by it.
    EXPECT_EQ(text(calendarWork(), "PimRecPattString"), dateText);
}

// A search by keys that found no counterpart hands its caller watches on the
// rows it drew on, which the caller relies on to keep that answer: a row of
// the keys that becomes a counterpart by a value that is no key (its side)
// shows in them; a row of another start does not.
TEST_F(CalendarCounterpart, TheWatchesOfASearchByKeysSeeARowOfItsKeysChange)
{
    Verwaltung::setKeyedSearchFrom(1);
    // Neither row is a counterpart yet. This one has the sought start but the phone's own side, 2;
    // the next one also has another start.
    addCalendar(calendar(), with(kOutlook, {{"EntryType", 2}, {"UID", "other"}}));
    addCalendar(calendar(), with(kOutlook, {{"EntryType", 2}, {"StartAsText", "05.03.2027 10:00"}}));
    stage(calendarWork(), kPhone, false);
    std::vector<adodb::KeyWatch> watches;
    ASSERT_FALSE(Verwaltung::vCalFindCompare(calendar(), calendarWork(), &watches));
    // Needed for the checks below: any_of over an empty list is false, so without watches "not
    // changed" would pass without proving anything.
    ASSERT_FALSE(watches.empty());
    const auto seen = [&] {
        return std::any_of(watches.begin(), watches.end(), [](const adodb::KeyWatch& w) { return w.changed(); });
    };

    // The row of the other start gets the same change as the first row gets later, so the start is
    // what decides whether the watches see it.
    calendar().MoveLast();
    calendar().Fields("EntryType").setValue(1);
    calendar().Update();
    EXPECT_FALSE(seen()) << "a row of another start";

    calendar().MoveFirst();
    calendar().Fields("EntryType").setValue(1);
    calendar().Update();
    EXPECT_TRUE(seen());
    // The watches do not repeat the search. They say that the old answer no longer holds, and a
    // new search then finds the row.
    EXPECT_TRUE(Verwaltung::vCalFindCompare(calendar(), calendarWork()));
}

} // namespace
