// The interactive read of the phone book from fixture phone images.
#include "phoneread_fixture.h"

#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/system/controlchars.h"

#include <QFile>
#include <QScopeGuard>

namespace phonereadtest {
namespace {

// Runs the phone book read, Mobile::vCardReadMobile, against contact files on a phone image and
// checks the contact table, the counters, the progress texts and the reports. Contacts are
// identified by file name instead of by index, and the walk goes over the files that exist instead
// of over all places. A test puts files on the image, sets faults or a cancel point and then
// reads. The fixture adds a standard set of ten contacts and a look into the call log. A file that
// cannot be read or parsed makes the whole read fail and leaves no contact rows.
class PhoneBookRead : public PhoneReadTest {
protected:
    // Ten contacts Name0..Name9; the names of their files.
    QStringList addTen()
    {
        // names[i] is the file that addCard made for Name i, so a test can aim a fault at one
        // contact or look up its MobileID.
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names << addCard(
                card(QStringLiteral("Name%1").arg(i), QStringLiteral("F"), QStringLiteral("0228 %1").arg(i)));
        return names;
    }
    // Whether the phone was asked for its file list since the call log was last cleared.
    bool listed() const
    {
        for (const QString& line : rlx::callLog())
            if (line.contains(QLatin1String("ListFiles")))
                return true;
        return false;
    }
};

TEST_F(PhoneBookRead, EmptyPhoneBookIsACompleteRead)
{
    EXPECT_TRUE(Mobile::vCardReadMobile(0));
    EXPECT_EQ(contacts().RecordCount(), 0);
    EXPECT_EQ(prog().MobileContactCount, 0);
    EXPECT_TRUE(prog().MobileContactsRead);
    EXPECT_EQ(window.calls.back(), QStringLiteral("grid 1 1 0"));
}

// A read learns the phone book's places, so that a contact can be put on
// the phone before any contact was written there; a known value stays.
TEST_F(PhoneBookRead, ReadLearnsThePhoneBooksPlaces)
{
    // The read fills the capacity only while it is 0, so the test depends on this starting value.
    ASSERT_EQ(prog().MobileContactCapacity, 0);
    EXPECT_TRUE(Mobile::vCardReadMobile(0));
    EXPECT_EQ(prog().MobileContactCapacity, description().phonebookCapacity);
    // With 7 already in place, the second read must leave the value alone instead of taking the
    // phone's.
    prog().MobileContactCapacity = 7;
    EXPECT_TRUE(Mobile::vCardReadMobile(0));
    EXPECT_EQ(prog().MobileContactCapacity, 7);
}

TEST_F(PhoneBookRead, FullPhoneBookGivesOneRowPerFile)
{
    const QStringList names = addTen();
    EXPECT_TRUE(Mobile::vCardReadMobile(0));
    ASSERT_EQ(contacts().RecordCount(), 10);
    EXPECT_EQ(prog().MobileContactCount, 10);
    const QStringList got =
        rows(contacts(), {"LastName", "MobileID", "EntryFile", "EntryPath", "EntryType", "Mobile"});
    // The file name serves as both MobileID and EntryFile; arg() replaces both %1 marks in one
    // call. EntryType 2 means phone side only.
    EXPECT_EQ(got[3],
              QStringLiteral("LastName=Name3 MobileID=%1 EntryFile=%1 EntryPath=\\telecom\\pb\\ EntryType=2 "
                             "Mobile=True")
                  .arg(names[3]));
    // The total is the number of files, 10, not the capacity of the phone book.
    EXPECT_EQ(progress.texts.filter(QStringLiteral("Search for entry")).first(),
              QStringLiteral("Search for entry 1/10"));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Search for entry 10/10")));
    EXPECT_EQ(outlook.contactLookups, 10);
    EXPECT_EQ(window.calls.back(), QStringLiteral("grid 1 1 3"));
}

TEST_F(PhoneBookRead, ContactMergesWithItsStoreRow)
{
    const QString text = card(QStringLiteral("Doe"), QStringLiteral("Jane"), QStringLiteral("0228 1234"));
    const QString name = addCard(text);
    // The contact as the Outlook read leaves it: its own fields, its Outlook
    // link, no phone side.
    PLMADODB::vCardCreateNewRecord(contacts());
    ASSERT_TRUE(vCard::vCardParsEntryFromMobile(contacts(), text));
    // Turns the parsed phone contact into an Outlook one: type 1, PIM set, Mobile clear, and the
    // last name repeated in its Outlook field.
    for (const auto& [f, v] : Values{{"UID", Variant(QStringLiteral("OL-7"))},
                                     {"PIM", Variant(true)},
                                     {"Mobile", Variant(false)},
                                     {"EntryType", Variant(int16_t(1))},
                                     {"PIMLastName", Variant(QStringLiteral("Doe"))}})
        contacts().Fields(f).setValue(v);
    contacts().Update();
    prog().PIMContactsRead = -1;
    prog().PIMContactCount = 1;
    EXPECT_TRUE(Mobile::vCardReadMobile(0));
    ASSERT_EQ(contacts().RecordCount(), 1);
    // UID and PIMLastName survive from the Outlook side, MobileID comes from the phone, and
    // EntryType goes from 1 to 3 for both sides.
    EXPECT_EQ(
        rows(contacts(), {"UID", "MobileID", "EntryType", "Mobile", "PIM", "PIMLastName"}).first(),
        QStringLiteral("UID=OL-7 MobileID=%1 EntryType=3 Mobile=True PIM=True PIMLastName=Doe").arg(name));
    EXPECT_EQ(outlook.contactLookups, 0);
}

// A file without text, or one whose name is no text, ends the read, and a
// report names it with the reason.
TEST_F(PhoneBookRead, OneFileWithoutTextAmongTenLeavesNoPhoneRows)
{
    const struct {
        const char* name;
        QString file;
        QByteArray text;
        const char* told;
    } cases[] = {
        {"empty", QStringLiteral("5.vcf"), QByteArray(), "The text is empty: it holds no vCard."},
        {"a line break in the name", QStringLiteral("a\nb.vcf"),
         card(QStringLiteral("Doe"), {}, {}).toLatin1(),
         "Its file name holds a line break; the phone's file store cannot open the entry by it."},
    };
    addTen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one report, so those of the case before must go first.
        ErrorsCode::clearReports();
        writeImageFile(QStringLiteral("telecom/pb/") + c.file, c.text);
        // Removes the bad file at the end of each pass, also when an ASSERT leaves the test early.
        // Otherwise the empty file of the first case would still be there in the second.
        const auto removed =
            qScopeGuard([&] { QFile::remove(imageDir + QStringLiteral("/telecom/pb/") + c.file); });
        EXPECT_FALSE(Mobile::vCardReadMobile(0));
        EXPECT_EQ(contacts().RecordCount(), 0);
        EXPECT_FALSE(prog().MobileContactsRead);
        EXPECT_FALSE(prog().MobileInfoRead);
        // The work table must be empty as well, or rows of the broken read would be left behind in
        // it.
        EXPECT_EQ(contactsWorkRows(), 0);
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        EXPECT_EQ(ErrorsCode::reports().front().error.Description, QString::fromUtf8(c.told));
        EXPECT_EQ(ErrorsCode::reports().front().extra,
                  QStringLiteral("phone entry \\telecom\\pb\\") + platform::shownText(c.file));
    }
}

TEST_F(PhoneBookRead, RejectedFileEndsTheRead)
{
    addTen();
    // The file has text, but it is a calendar object where a vCard is expected, so the parser
    // turns it down.
    writeImageFile(QStringLiteral("telecom/pb/5.vcf"), QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    EXPECT_FALSE(Mobile::vCardReadMobile(0));
    EXPECT_EQ(contacts().RecordCount(), 0);
    // The read stopped at the fifth of the ten files and did not go on to the rest.
    EXPECT_EQ(progress.texts.filter(QStringLiteral("Search for entry")).size(), 5);
    ErrorsCode::clearReports();
}

TEST_F(PhoneBookRead, UnreadableFileBeyondTheBudgetEndsTheRead)
{
    const QStringList names = addTen();
    fault(QStringLiteral("OpenFile file=%1 hr=ATC_E_PHONEFAILURE").arg(names[2]));
    // Beyond the budget: the error is reported and the read ends.
    EXPECT_FALSE(Mobile::vCardReadMobile(0));
    ASSERT_EQ(reportedModules().size(), 1u);
    EXPECT_EQ(reportedModules().front(), QStringLiteral("RLX.GetSingleMobileEntry"));
    // Unlike the calendar read, which ends with this count at 0, the failure stays counted here.
    EXPECT_EQ(prog().ReadErrorCount, 1);
}

TEST_F(PhoneBookRead, UnreadableFileWithinTheBudgetGivesAPlaceholderTheReaderRejects)
{
    const QStringList names = addTen();
    fault(QStringLiteral("OpenFile file=%1 hr=ATC_E_PHONEFAILURE").arg(names[2]));
    // One failure is now tolerated, so the walk gets past OpenFile with a placeholder text. The
    // contact parser does not accept that text, and the read fails after all, where the calendar
    // read would keep an invalid row.
    prog().MaxError = 1;
    EXPECT_FALSE(Mobile::vCardReadMobile(0));
    EXPECT_EQ(contacts().RecordCount(), 0);
    // One error-log row for the tolerated failure, then the reader's report.
    Recordset& log = *prog().ErrorLogRecordset;
    ASSERT_EQ(log.RecordCount(), 1);
    log.MoveFirst();
    EXPECT_EQ(rowaccess::text(log, "Modul"), QStringLiteral("RLX"));
    EXPECT_EQ(rowaccess::text(log, "Proc"), QStringLiteral("GetSingleMobileEntry"));
    ASSERT_EQ(reportedModules().size(), 1u);
    // The only report comes from the parser; the tolerated phone failure went to the error log
    // instead.
    EXPECT_EQ(reportedModules().front(), QStringLiteral("vCard.vCardParsEntryFromMobile"));
}

TEST_F(PhoneBookRead, CancelInTheMiddleLeavesNoPhoneRows)
{
    addTen();
    // The cancel comes before the fourth search text, so 3 are shown and the rows made so far are
    // withdrawn.
    progress.cancelAt = 4;
    EXPECT_FALSE(Mobile::vCardReadMobile(0));
    EXPECT_EQ(contacts().RecordCount(), 0);
    EXPECT_TRUE(prog().MobileInfoRead);
    EXPECT_EQ(progress.texts.filter(QStringLiteral("Search for entry")).size(), 3);
}

TEST_F(PhoneBookRead, PhoneAccessSwitchedOffTouchesNoPhone)
{
    addTen();
    prog().UseRLX = 0;
    // Drops the calls made while the test was set up, so that listed() answers for this read
    // alone.
    rlx::clearCallLog();
    EXPECT_FALSE(Mobile::vCardReadMobile(0));
    EXPECT_FALSE(listed());
    EXPECT_EQ(contacts().RecordCount(), 0);
    // Even without phone access the progress window is closed and the busy state ended.
    EXPECT_EQ(progress.quits, 1);
    EXPECT_EQ(window.busy, 0);
}

TEST_F(PhoneBookRead, RepeatedReadReplacesThePhoneSide)
{
    addTen();
    EXPECT_TRUE(Mobile::vCardReadMobile(0));
    EXPECT_TRUE(Mobile::vCardReadMobile(0));
    // 10 and not 20: the second read takes the place of the first one's rows instead of adding to
    // them.
    EXPECT_EQ(contacts().RecordCount(), 10);
}

} // namespace
} // namespace phonereadtest
