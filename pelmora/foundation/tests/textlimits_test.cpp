/*
 * Checks the Allgemein rules that fit texts and calendar rows to what a phone holds: length
 * limits, normalising, tolerant comparisons, the matching of rows and the treatment of recurring
 * series. The row-based functions read the current record of a Recordset, so the fixture builds
 * two in-memory tables with the same fields, and row() adds the record that the next call works
 * on. Functions that scan a table must put the position back, which the tests check as well. After
 * each test the report list must be empty.
 */
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"

#include <gtest/gtest.h>

namespace {

using adodb::Recordset;
using oledate::DateSerial;
using vb::Variant;

class TextLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        prog().reset();
        ErrorsCode::clearReports();
        struct F {
            const char* name;
            int type;
        };
        const F fields[] = {{"Text", adodb::adBSTR},
                            {"Description", adodb::adBSTR},
                            {"Typ", adodb::adBSTR},
                            {"StartDate", adodb::adDate},
                            {"EntryType", adodb::adInteger},
                            {"UID", adodb::adBSTR},
                            {"EntryID", adodb::adBSTR},
                            {"PIM", adodb::adBoolean},
                            {"Mobile", adodb::adBoolean},
                            {"ISRecurring", adodb::adBoolean},
                            {"RecurrenceType", adodb::adBSTR},
                            {"Weekdaymask", adodb::adInteger}};
        // These tables have no data source behind them. As in ADO, their fields are defined first
        // and the recordset is opened afterwards.
        for (Recordset* t : {&a, &b}) {
            for (const F& f : fields)
                t->Fields().Append(f.name, f.type);
            t->Open();
        }
    }
    void TearDown() override
    {
        // This makes every test of the fixture also check that no helper reported an error. It
        // relies on SetUp having cleared the list, or an earlier test's report would be counted
        // here.
        EXPECT_TRUE(ErrorsCode::reports().empty());
        prog().reset();
    }
    // Adds one record, sets only the fields named and commits it. The new record stays current, so
    // a test can pass the table straight to the function it checks. Rows pile up within a test,
    // which matters where a function scans the table.
    static void row(Recordset& t, std::initializer_list<std::pair<const char*, Variant>> values)
    {
        t.AddNew();
        for (const auto& [f, v] : values)
            t.Fields(f).setValue(v);
        t.Update();
    }
    Recordset a;
    Recordset b;
};

TEST_F(TextLimits, TextCheckCutsToThePhonesLimit)
{
    struct Case {
        const char* typ;
        QString text;
        QString expected;
    };
    const QString digits41 = QString(41, '1');
    // Types "" and "1" allow 32 characters. Type "3" allows 40, and 41 when the text starts with
    // "+", so the sign does not cost a digit: "+" and 41 digits become "+" and 40. Each text is at
    // least as long as its limit, which lets the size of the expected text serve as the limit for
    // vcalText_Len below.
    const Case cases[] = {
        {"", QString(33, 'm'), QString(32, 'm')},      {"", QString(32, 'm'), QString(32, 'm')},
        {"1", QString(40, 'x'), QString(32, 'x')},     {"3", digits41, QString(40, '1')},
        {"3", "+" + digits41, "+" + QString(40, '1')}, {"3", "+" + QString(40, '1'), "+" + QString(40, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        row(a, {{"Typ", c.typ}, {"Text", c.text}, {"Description", "own"}});
        Allgemein::vcalTextCheck(a);
        EXPECT_EQ(a.Fields("Text").Value().toString(), c.expected);
        EXPECT_EQ(Allgemein::vcalText_Len(c.typ, c.text), c.expected.size());
        // The row's own Description is never replaced by the cut text.
        EXPECT_EQ(a.Fields("Description").Value().toString(), "own");
        // The cut is the caller's to commit.
        EXPECT_EQ(a.EditMode(), c.text == c.expected ? adodb::adEditNone : adodb::adEditInProgress);
    }
}

TEST_F(TextLimits, LengthLimits)
{
    // The plus sign earns the extra place only as the first character; "049+" stays at 40.
    // vCardPhoneNumber_Len follows the same rule, but the caller hands in both limits, the one
    // without the sign first.
    EXPECT_EQ(Allgemein::Phonecall_Len(""), 40);
    EXPECT_EQ(Allgemein::Phonecall_Len("+49"), 41);
    EXPECT_EQ(Allgemein::Phonecall_Len("049+"), 40);
    EXPECT_EQ(Allgemein::vCardPhoneNumber_Len("+123", 40, 41), 41);
    EXPECT_EQ(Allgemein::vCardPhoneNumber_Len("0123", 40, 41), 40);
    EXPECT_EQ(Allgemein::vCardPhoneNumber_Len("", 40, 41), 40);
}

TEST_F(TextLimits, Normalising)
{
    // The pair CR LF and the tab each become one blank, and blanks at the ends are then dropped. A
    // CR or LF standing alone is left in place, and neighbouring blanks are not merged: two line
    // breaks in a row give two blanks.
    const std::pair<QString, QString> ctrl[] = {
        {" a\r\nb\tc ", "a b c"}, {"a\rb", "a\rb"},       {"a\nb", "a\nb"},
        {"a\tb\tc", "a b c"},     {"a\r\n\r\nb", "a  b"}, {"", ""},
        {"plain", "plain"},       {"end ", "end"},        {" ", ""},
    };
    for (const auto& [in, out] : ctrl)
        EXPECT_EQ(Allgemein::RemoveCTRLCharactersFromString(in), out);

    const std::pair<QString, QString> urls[] = {
        {"http://abc/x", "abc/x"},
        {"HTTP://abc/x", "HTTP://abc/x"},
        {"abc/x", "abc/x"},
        // A scheme further in is part of the address.
        {"www.go.de/?to=http://x", "www.go.de/?to=http://x"},
        {"https://abc", "https://abc"},
    };
    for (const auto& [in, out] : urls)
        EXPECT_EQ(Allgemein::URLwithouthttp(in), out);
}

// A contact value in the form the store gives it back: the form read in
// place is the one made anew, and a value already in it is not copied. The
// control characters sit at every place of a group of four, beside
// characters whose code has its top bit set, which must not count.
TEST_F(TextLimits, StoredContactValues)
{
    using Allgemein::CardField;
    struct Case {
        CardField field;
        QString value;
        QString stored;
    };
    // Without their top bits these would be 0x20, 0x7FFF, 0x7F and 0x1F. A check of four
    // characters at once that ignored the top bit would take the last two for control characters
    // and drop them.
    const QString high = QString::fromUtf16(u"\u8020\uFFFF\u807F\u801F");
    const Case cases[] = {
        {CardField::LastName, "", ""},
        {CardField::LastName, "Meyer", "Meyer"},
        {CardField::LastName, " Meyer", "Meyer"},
        {CardField::LastName, "Meyer ", "Meyer"},
        {CardField::LastName, "Mey\tr", "Mey r"},
        {CardField::Street, "Ring 4\r\nHof", "Ring 4 Hof"},
        {CardField::City, QString("Ulm") + QChar(0x7F), "Ulm"},
        {CardField::City, high, high},
        {CardField::City, high + high + "!", high + high + "!"},
        {CardField::EMail, QString("a") + QChar(0x1F) + "b@c.de", "ab@c.de"},
        {CardField::Phone, QString("0123") + QChar(0x01), "0123"},
        {CardField::Phone, QString("012") + QChar(0x02) + "4", "0124"},
        {CardField::Phone, QString("01") + QChar(0x03) + "34", "0134"},
        {CardField::Phone, QString("0") + QChar(0x04) + "234", "0234"},
        {CardField::Phone, QChar(0x05) + QString("0234"), "0234"},
        {CardField::Company, "~ 0x7E and 0x20 ~", "~ 0x7E and 0x20 ~"},
        {CardField::URL, "http://go.de", "go.de"},
        {CardField::URL, " www.go.de ", " www.go.de "},
        {CardField::URL, "www.go.de/?to=http://x", "www.go.de/?to=http://x"},
        {CardField::URL, QString("http://go") + QChar(0x7F) + ".de", "go.de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(Allgemein::vCardStoredValue(c.field, c.value), c.stored);
        QString scratch;
        const QString& read = Allgemein::vCardStoredText(c.field, c.value, scratch);
        EXPECT_EQ(read, c.stored);
        // Compares addresses, not texts: an unchanged value must come back as a reference to
        // itself. The reference therefore lives no longer than the value, and scratch has to
        // outlast it for the changed ones.
        EXPECT_EQ(&read == &c.value, c.value == c.stored);
    }
}

// A calendar text as the phone holds it: control characters dropped, line
// breaks and tabs made blanks, blanks at the ends gone, cut at the limit
// (never inside a character) and trimmed again after the cut.
TEST_F(TextLimits, HeldCalendarTexts)
{
    // One visible character, but a surrogate pair of two QChars, and the limit counts QChars.
    const QString smile = QString::fromUtf16(u"\U0001F600");
    struct Case {
        QString text;
        int limit;
        QString held;
    };
    // The order of steps shows in the results. "abc def" is cut at 4 to "abc " and only the second
    // trim gives "abc". The last case is cleaned before the cut; cutting first would leave just
    // "ab" of "abcdef". With the smiley, "abc" plus the pair is 5 long, so a cut at 4 would split
    // it and the whole pair goes, while "ab" plus the pair fits exactly. The last literal is
    // written in two parts because a hex escape would swallow the letters after it.
    const Case cases[] = {
        {"", 32, ""},
        {"Meeting", 32, "Meeting"},
        {QString(32, 'm'), 32, QString(32, 'm')},
        {QString(33, 'm'), 32, QString(32, 'm')},
        {"abc def", 4, "abc"},
        {"abc" + smile, 4, "abc"},
        {"ab" + smile, 4, "ab" + smile},
        {"  Lunch  ", 32, "Lunch"},
        {"Call\r\nBob", 32, "Call Bob"},
        {"A\tB", 32, "A B"},
        {"x\x01y\x7F", 32, "xy"},
        {" \x01" "abcdef", 4, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Allgemein::vcalHeldText(c.text, c.limit), c.held);
    }
}

TEST_F(TextLimits, LenientComparisons)
{
    struct UrlCase {
        QString first;
        QString second;
        bool same;
    };
    const UrlCase urls[] = {
        {"http://ABC", "abc", true},         {"abc", "http://ABC", true},
        {"https://abc", "abc", false},       {"http://abc", "http://ABC", true},
        {"http://abc", "http://abd", false}, {"ABC", "abc", true},
        {"x.de/?u=http://y", "y", false},
    };
    for (const UrlCase& c : urls) {
        SCOPED_TRACE(c.first.toStdString() + " / " + c.second.toStdString());
        EXPECT_EQ(Allgemein::CheckURL(c.first, c.second), c.same);
    }

    struct StringCase {
        QString first;
        QString second;
        bool same;
        QString firstAfter;
        QString secondAfter;
    };
    // The function writes to its arguments. If just one side has a blank at its end, that one
    // blank is removed before comparing without regard to case; if both have one, neither is
    // touched. Only a single blank goes: "Abc  " becomes "Abc " and still differs from "Abc".
    const StringCase strings[] = {
        {"Abc ", "ABC", true, "Abc", "ABC"},
        {"ABC", "abc ", true, "ABC", "abc"},
        {"Abc ", "abc ", true, "Abc ", "abc "},
        {"Abc  ", "Abc", false, "Abc ", "Abc"},
        {"", "", true, "", ""},
        {"a", "", false, "a", ""},
    };
    // Taken by value because the call alters both strings, and the table is const.
    for (StringCase c : strings) {
        SCOPED_TRACE(c.first.toStdString() + " / " + c.second.toStdString());
        EXPECT_EQ(Allgemein::CheckvCardString(c.first, c.second), c.same);
        EXPECT_EQ(c.first, c.firstAfter);
        EXPECT_EQ(c.second, c.secondAfter);
    }
}

TEST_F(TextLimits, RowsThatMayBeCounterparts)
{
    struct Case {
        int32_t typeA;
        const char* uidA;
        const char* idA;
        int32_t typeB;
        const char* uidB;
        const char* idB;
        bool result;
    };
    // EntryType 1 is a row in Outlook only, 2 on the phone only, 3 on both sides. A phone-only and
    // an Outlook-only row may belong together even when UID and EntryID differ, as nothing links
    // them yet. Two phone rows need the same EntryID. Once a row of type 3 is involved, an equal
    // UID or an equal EntryID is enough, but two empty values do not count as equal.
    const Case cases[] = {
        {2, "u", "1", 1, "v", "2", true},                                 // phone only and Outlook only
        {2, "", "7", 2, "", "7", true},                                   // two phone rows, same index
        {2, "", "7", 2, "", "8", false},  {3, "u", "", 1, "u", "", true}, // both sides: matching UID
        {3, "", "5", 2, "", "5", true},   {3, "u", "5", 1, "v", "6", false},
        {3, "", "", 3, "", "", false}, // empty values never match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typeA << c.uidA << c.idA << "/" << c.typeB << c.uidB << c.idB);
        row(a, {{"EntryType", c.typeA}, {"UID", c.uidA}, {"EntryID", c.idA}});
        row(b, {{"EntryType", c.typeB}, {"UID", c.uidB}, {"EntryID", c.idB}});
        EXPECT_EQ(Allgemein::vcalCheckbeforecompare(a, b), c.result);
    }
}

TEST_F(TextLimits, CountPIMEntriesKeepsThePosition)
{
    EXPECT_EQ(Allgemein::CountPIMEntries(a), 0);
    // With no rows there is no position to restore, and the table must still stand at both ends.
    EXPECT_TRUE(a.isBOF() && a.isEOF());
    for (bool pim : {true, false, true, true})
        row(a, {{"PIM", pim}});
    // Positions count from 1. Row 2 is the one with PIM False, so the count of 3 also shows that
    // the scan starts at the first row and not at the current one.
    a.setAbsolutePosition(2);
    EXPECT_EQ(Allgemein::CountPIMEntries(a), 3);
    EXPECT_EQ(a.AbsolutePosition(), 2);
}

TEST_F(TextLimits, MustbeStand)
{
    // The window is March 2002. For daily, monthly and yearly series the question is whether a
    // later occurrence still falls inside it; if none does, the row must stand.
    prog().SyncWindowStart = DateSerial(2002, 3, 1);
    prog().SyncWindowEnd = DateSerial(2002, 3, 31);
    const auto series = [&](const char* type, oledate::Date start, int32_t mask, const char* id) {
        row(a, {{"Mobile", true},
                {"ISRecurring", true},
                {"RecurrenceType", type},
                {"StartDate", Variant::fromDate(start)},
                {"Weekdaymask", mask},
                {"EntryID", id}});
    };
    // A single phone entry.
    row(a,
        {{"Mobile", true}, {"ISRecurring", false}, {"StartDate", Variant::fromDate(DateSerial(2002, 3, 5))}});
    // An entry that does not recur gives False, although its date lies in the window.
    EXPECT_FALSE(Allgemein::MustbeStand(a));

    // The next daily occurrence, 1 April, is past the window. A start on 29 March still has the
    // 30th ahead, so the next series gives False.
    series("D", DateSerial(2002, 3, 31), 0, "1");
    EXPECT_TRUE(Allgemein::MustbeStand(a));
    series("D", DateSerial(2002, 3, 29), 0, "2");
    EXPECT_FALSE(Allgemein::MustbeStand(a));
    series("M", DateSerial(2002, 1, 31), 0, "3"); // 28 Feb, then 28 Mar: inside
    EXPECT_FALSE(Allgemein::MustbeStand(a));
    series("Y", DateSerial(2001, 2, 1), 0, "4"); // 1 Feb 2002 before, 2003 after
    EXPECT_TRUE(Allgemein::MustbeStand(a));

    // Monday and Thursday: stands when no later row of its series follows.
    series("W", DateSerial(2002, 3, 4), 18, "9");
    series("W", DateSerial(2002, 3, 7), 18, "9");
    // The last row but one is the Monday row. The Thursday row of the same series follows it, so
    // it need not stand, and the search for that later row must leave the position where it was.
    a.setAbsolutePosition(a.RecordCount() - 1);
    EXPECT_FALSE(Allgemein::MustbeStand(a));
    EXPECT_EQ(a.AbsolutePosition(), a.RecordCount() - 1);
    a.MoveLast();
    EXPECT_TRUE(Allgemein::MustbeStand(a));
    // Being the last row is not enough by itself: with the EntryID "x9" the answer is False.
    series("W", DateSerial(2002, 3, 4), 18, "x9");
    EXPECT_FALSE(Allgemein::MustbeStand(a));
}

} // namespace
