// The silent reads from the phone's file store, and what they share with the
// interactive reads.
#include "phoneread_fixture.h"

#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/phoneread/mobile_silentread.h"
#include "pelmora/phoneread/phoneread_p.h"

#include <climits>

namespace phonereadtest {
namespace {

// Adds a phone of known content and a way to start over, so that one image can be read twice and
// the results compared.
class SilentRead : public PhoneReadTest {
protected:
    void fillPhone()
    {
        prog().SyncWindowStart = oledate::DateSerial(2026, 3, 10);
        prog().SyncWindowEnd = oledate::DateSerial(2026, 4, 10);
        // The indexes have gaps, and the days 11, 12, 14, 17 and 22 all lie within the window set
        // above.
        for (int i : {1, 2, 4, 7, 12})
            addCal(i, meeting(i + 10, QStringLiteral("M%1").arg(i)));
        // The series begins on 1 March, before the window, and repeats without an end (#0). It
        // still counts as one entry, which makes six calendar entries with the five meetings.
        addCal(15, vcs({QStringLiteral("CATEGORIES:MISCELLANEOUS"), QStringLiteral("DTSTART:20260301T080000"),
                        QStringLiteral("DTEND:20260301T083000"), QStringLiteral("RRULE:W1 MO #0"),
                        QStringLiteral("DESCRIPTION:Weekly")}));
        for (int i = 0; i < 6; ++i)
            addCard(card(QStringLiteral("Name%1").arg(i), QStringLiteral("F%1").arg(i),
                         QStringLiteral("0228 %1").arg(i)));
    }
    // Every field of every row, in table order.
    static QStringList allRows(Recordset& t)
    {
        // These byte arrays own the characters that the pointers in `fields` point to, so they
        // must live until rows() has returned.
        std::vector<QByteArray> names;
        for (int i = 0; i < t.Fields().Count(); ++i)
            names.push_back(t.Fields(i).Name().toLatin1());
        std::vector<const char*> fields;
        for (const QByteArray& n : names)
            fields.push_back(n.constData());
        return rows(t, fields);
    }
    // Back to a program that has read nothing yet.
    void freshTables()
    {
        // What the second read must share with the first is copied before the reset clears it;
        // with another window the rows could not be compared. The read marks and counters are not
        // saved, so a test can see that the second read sets them itself.
        const auto paths = prog().MobilePaths;
        const auto start = prog().SyncWindowStart, end = prog().SyncWindowEnd;
        prog().reset();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        prog().MobilePaths = paths;
        prog().SyncWindowStart = start;
        prog().SyncWindowEnd = end;
        prog().SaveTyp = 1;
        prog().SyncViews = &window;
        Mobile::setProgressWindow(&progress);
        Mobile::setReadWindow(&window);
        Mobile::setOutlookSide(&outlook);
    }
};

TEST_F(SilentRead, BothKindsGiveTheRowsOfTheInteractiveReads)
{
    fillPhone();
    ASSERT_TRUE(Mobile::vCalReadMobile(0));
    ASSERT_TRUE(Mobile::vCardReadMobile(0));
    const QStringList calendarRows = allRows(calendar());
    const QStringList contactRows = allRows(contacts());
    // The sizes are asserted first, so that two empty results cannot pass as equal further down.
    ASSERT_EQ(calendarRows.size(), 6);
    ASSERT_EQ(contactRows.size(), 6);

    // The phone image stays as it is; only the program's side starts again, so a difference in the
    // rows can only come from the way of reading.
    freshTables();
    EXPECT_TRUE(Mobile::SilentvCalReadMobile());
    EXPECT_TRUE(Mobile::SilentvCardReadMobile());
    EXPECT_EQ(allRows(calendar()), calendarRows);
    EXPECT_EQ(allRows(contacts()), contactRows);
    EXPECT_TRUE(prog().MobileCalendarRead);
    EXPECT_TRUE(prog().MobileContactsRead);
    EXPECT_EQ(prog().MobileEntryCount, 6);
    EXPECT_EQ(prog().MobileContactCount, 6);
    // `progress` is not cleared by freshTables, so it holds the step texts of both passes. The two
    // texts differ in their spacing, "1 / 6" and "6/6", and both spellings are expected.
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Search for entry 1 / 6")));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Search for entry 6/6")));
}

TEST_F(SilentRead, EmptyPhoneIsCompleteForBothKinds)
{
    // No entries is a full result, not a failure: false is kept for a phone that could not be read
    // or a read that was cut short.
    EXPECT_TRUE(Mobile::SilentvCalReadMobile());
    EXPECT_TRUE(Mobile::SilentvCardReadMobile());
    EXPECT_EQ(calendar().RecordCount() + contacts().RecordCount(), 0);
}

// The name is kept apart from the file, as a test name may not contain the dot of "abc.vcs".
struct NameCase {
    const char* name;
    const char* file;
};

// Found by the test framework through the argument's type, so a failing case shows its name
// instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class SilentCalendarNames : public SilentRead, public ::testing::WithParamInterface<NameCase> {};

// A calendar file whose name is no phone index is passed over and named as
// not read; the other entries are read. It never becomes a row at index 0
// or at another entry's index.
TEST_P(SilentCalendarNames, FileNotNamedByAnIndexIsSkipped)
{
    // Index 3 is taken on purpose: a conversion that stops at the first letter would read "3a.vcs"
    // as 3 and clash with this entry.
    addCal(3, meeting(13, QStringLiteral("Three")));
    writeImageFile(QStringLiteral("telecom/cal/") + QString::fromLatin1(GetParam().file),
                   meeting(20, QStringLiteral("Stray")).toLatin1());
    // A skipped stray file does not make the read a partial one, so the result and the read mark
    // are both true.
    EXPECT_TRUE(Mobile::SilentvCalReadMobile());
    EXPECT_TRUE(prog().MobileCalendarRead);
    EXPECT_EQ(rows(calendar(), {"EntryID", "Text"}), QStringList{QStringLiteral("EntryID=3 Text=Three")});
    EXPECT_EQ(prog().PhoneEntriesNotRead,
              QStringList{QStringLiteral("\\telecom\\cal\\") + QString::fromLatin1(GetParam().file)});
}

// The two names fail as numbers in different ways: "abc" has no digit at all and could end up as
// 0, "3a" begins like a valid index.
INSTANTIATE_TEST_SUITE_P(Names, SilentCalendarNames,
                         ::testing::Values(NameCase{"Word", "abc.vcs"},
                                           NameCase{"DigitsThenLetters", "3a.vcs"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SilentRead, LeadingZerosNameTheIndex)
{
    // Written as a file, since addCal takes a number and could not ask for the zeros. The index
    // becomes 7, but EntryFile keeps the name found on the phone, which is the one that opens the
    // file.
    writeImageFile(QStringLiteral("telecom/cal/007.vcs"), meeting(20, QStringLiteral("Seven")).toLatin1());
    EXPECT_TRUE(Mobile::SilentvCalReadMobile());
    EXPECT_EQ(rows(calendar(), {"EntryID", "SubType", "EntryFile"}),
              QStringList{QStringLiteral("EntryID=7 SubType=7 EntryFile=007.vcs")});
}

// Only a whole phone book counts as read: an auto-sync must not act on a
// part of it.
TEST_F(SilentRead, PhoneBookWithoutAFileStoreIsNotRead)
{
    addCard(card(QStringLiteral("Doe"), QStringLiteral("J"), QStringLiteral("1")));
    // The file store object itself cannot be created, so the failure comes before a single card is
    // opened.
    fault(QStringLiteral("create class=RLXFileStore hr=0x80004005"));
    prog().MobileInfoRead = -1;
    EXPECT_FALSE(Mobile::SilentvCardReadMobile());
    EXPECT_FALSE(prog().MobileContactsRead);
}

// A card the reader refuses costs no other: the read takes the rest and is
// whole; the refused card keeps its place on the phone and is named.
TEST_F(SilentRead, PhoneBookWithARefusedFileTakesTheOthers)
{
    for (int i = 0; i < 9; ++i)
        addCard(card(QStringLiteral("Name%1").arg(i), QStringLiteral("F"), QStringLiteral("1")));
    // A tenth file next to nine good cards; it holds a calendar where a card is expected.
    writeImageFile(QStringLiteral("telecom/pb/10.vcf"), QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    prog().GlobalCommandSilent = -1;
    EXPECT_TRUE(Mobile::SilentvCardReadMobile());
    EXPECT_TRUE(prog().MobileContactsRead);
    EXPECT_EQ(contacts().RecordCount(), 9);
    // Ten counts the files on the phone, while the table has only the nine rows that could be
    // read.
    EXPECT_EQ(prog().MobileContactCount, 10);
    EXPECT_EQ(prog().PhoneEntriesNotRead, QStringList{QStringLiteral("\\telecom\\pb\\10.vcf")});
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(ErrorsCode::reports().empty());
    EXPECT_EQ(ErrorsCode::reports().front().extra, QStringLiteral("phone entry \\telecom\\pb\\10.vcf"));
    ErrorsCode::clearReports();
}

TEST_F(SilentRead, CancelEndsThePhoneBookReadWithFalse)
{
    for (int i = 0; i < 5; ++i)
        addCard(card(QStringLiteral("Name%1").arg(i), QStringLiteral("F"), QStringLiteral("1")));
    // Cancelling at 3 leaves two of the five cards in the table. The result is false, as part of a
    // phone book does not count as read.
    progress.cancelAt = 3;
    EXPECT_FALSE(Mobile::SilentvCardReadMobile());
    EXPECT_EQ(contacts().RecordCount(), 2);
}

TEST_F(SilentRead, PhoneAccessSwitchedOffReadsNothing)
{
    // The phone is given entries first, so that zero rows prove nothing was read and not merely
    // that nothing was there.
    addCal(1, meeting(11, QStringLiteral("One")));
    addCard(card(QStringLiteral("Doe"), QStringLiteral("J"), QStringLiteral("1")));
    prog().UseRLX = 0;
    EXPECT_FALSE(Mobile::SilentvCalReadMobile());
    EXPECT_FALSE(Mobile::SilentvCardReadMobile());
    EXPECT_EQ(calendar().RecordCount() + contacts().RecordCount(), 0);
}

// The budget of tolerated failures runs over the whole silent run.
TEST_F(SilentRead, ReadErrorBudgetSpansBothReads)
{
    addCal(1, meeting(11, QStringLiteral("One")));
    addCal(2, meeting(12, QStringLiteral("Two")));
    const QString name = addCard(card(QStringLiteral("Doe"), QStringLiteral("J"), QStringLiteral("1")));
    fault(QStringLiteral("OpenFile file=2.vcs hr=ATC_E_PHONEFAILURE"));
    fault(QStringLiteral("OpenFile file=%1 hr=ATC_E_PHONEFAILURE").arg(name));
    // With a limit of 1, the failure at 2.vcs brings the count to 1 and is tolerated: the row
    // stays with ValidFlag False and the read is true. The failing card brings it to 2, over the
    // limit, and ends the second read. Were the count restarted between the reads, both would
    // pass.
    prog().MaxError = 1;
    prog().GlobalCommandSilent = -1;
    EXPECT_TRUE(Mobile::SilentvCalReadMobile());
    EXPECT_EQ(rows(calendar(), {"EntryID", "ValidFlag"}),
              (QStringList{QStringLiteral("EntryID=1 ValidFlag=True"),
                           QStringLiteral("EntryID=2 ValidFlag=False")}));
    // Clears what the calendar read may have reported, so the single report checked below belongs
    // to the card read.
    ErrorsCode::clearReports();
    EXPECT_FALSE(Mobile::SilentvCardReadMobile());
    EXPECT_EQ(prog().ReadErrorCount, 2);
    ASSERT_EQ(reportedModules().size(), 1u);
    EXPECT_EQ(reportedModules().front(), QStringLiteral("RLX.GetSingleMobileEntry"));
}

TEST_F(SilentRead, SingleFileReadPutsOneBackslashBetweenFolderAndName)
{
    addCal(4, meeting(14, QStringLiteral("Four")));
    RLX::FileStoreRef store;
    QString text;
    // The folder is given once without and once with a closing backslash; both must lead to the
    // same file.
    EXPECT_TRUE(
        RLX::GetSingleMobileEntry(store, QStringLiteral("\\telecom\\cal"), text, QStringLiteral("4.vcs")));
    EXPECT_TRUE(text.contains(QLatin1String("DESCRIPTION:Four")));
    EXPECT_TRUE(
        RLX::GetSingleMobileEntry(store, QStringLiteral("\\telecom\\cal\\"), text, QStringLiteral("4.vcs")));
    // No 5.vcs exists. The text of the read before must be emptied, or a caller could take it for
    // this file's content, and a missing file does not use up the error budget.
    EXPECT_FALSE(
        RLX::GetSingleMobileEntry(store, QStringLiteral("\\telecom\\cal\\"), text, QStringLiteral("5.vcs")));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(prog().ReadErrorCount, 0);
}

} // namespace
// The count in a read's step text is written as a number is anywhere
// else: every digit, a sign, no leading zeros.
TEST(ReadCountText, WritesTheCounterAsANumber)
{
    // One object serves all counters, so a short number after a long one, as -1 after INT_MAX,
    // would show any digits left over.
    const phoneread::CountText counted(QStringLiteral("Search for entry"), u" / ", 12345);
    // Covers the steps in the number of digits and both ends of the range. INT_MIN has no positive
    // counterpart in int, so a writer that simply drops the sign by negating would overflow.
    for (const int counter : {0, 7, 10, 99, 100, 12345, INT_MAX, -1, -40, INT_MIN}) {
        SCOPED_TRACE(counter);
        EXPECT_EQ(counted.of(counter), QStringLiteral("Search for entry ") + QString::number(counter) +
                                           QStringLiteral(" / 12345"));
    }
}

} // namespace phonereadtest
