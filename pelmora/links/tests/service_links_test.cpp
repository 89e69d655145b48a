// The service links: installed at start, each doing its job on a small
// simulated phone, and all gone after prog().reset().

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/links/service_links.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/phone_texts.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/startup/status_anzeige.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/forms/pictures.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/testing/image_dump.h"

#include <memory>
#include <vector>

namespace {

using adodb::Recordset;
using vb::Variant;

// Day 3 gives the date 20260303 and the text M3. The day is padded to two digits, and each place
// gets a distinct entry that can be rebuilt later for comparison.
QString meeting(int day)
{
    return phonetesting::meeting(QStringLiteral("202603%1").arg(day, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("M%1").arg(day));
}

// Only the last name varies between cards, so tests find and tell contacts apart by it.
QString card(const QString& last)
{
    return phonetesting::card(last, QStringLiteral("F"), QStringLiteral("0228 1"));
}

// Each test starts from a fresh program state with its tables created, a simulated phone port and
// the links installed, then works on phone images of its own.
class ServiceLinks : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        // The icon is registered under the name the windows ask for, so that loading one finds a
        // picture.
        forms::pictures::add(QStringLiteral("CVN62_16"), icon, forms::pictures::Kind::Icon);
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        // A fatal assertion inside a helper leaves only that helper; this wrapper makes its
        // failure end the set-up as well.
        ASSERT_NO_FATAL_FAILURE(phonetesting::setPort());
        // With 1, a deletion reaches the phone at once; the queueing test switches to 2 to have it
        // wait in the pending list.
        prog().SaveTyp = 1;
        Links::installServiceLinks();
    }
    void TearDown() override
    {
        // The status window is a shared instance, so it is closed here before the next test can
        // meet it open.
        Status_Anzeige::instance().Quit();
        // A failure that was trapped and reported would otherwise go unnoticed, so each test also
        // demands an empty report list.
        EXPECT_TRUE(ErrorsCode::reports().empty());
        rlx::unregisterServer();
        FreshProgram::TearDown();
    }

    // A phone of five calendar places holding `places`, and `cards`; read
    // into the grid tables.
    void readPhone(const std::vector<int>& places, const QStringList& cards = {})
    {
        // The counter is shared with phoneWith, so no two images of a test use the same directory.
        const QString dir = phoneDir(++m_others);
        image = std::make_unique<rlx::PhoneImage>(rlx::PhoneImage::create(dir, phone()));
        for (int i : places)
            ASSERT_EQ(image->addCalendarEntry(i, meeting(i)), com::S_OK);
        for (const QString& last : cards)
            ASSERT_EQ(image->addCard(card(last)), com::S_OK);
        phonetesting::servePhone(dir);
        // Only the kinds that were put on the phone are read, so a test without calendar places
        // starts with no calendar read at all.
        if (!places.empty()) {
            ASSERT_TRUE(Mobile::vCalReadMobile(0));
        }
        if (!cards.isEmpty()) {
            ASSERT_TRUE(Mobile::vCardReadMobile(0));
        }
    }
    // The dump of the same phone holding only the calendar `places`.
    QString phoneWith(const std::vector<int>& places)
    {
        // Built from the same description and the same meeting texts as readPhone uses, so the two
        // dumps can be compared as whole strings.
        auto other = rlx::PhoneImage::create(phoneDir(++m_others), phone());
        for (int i : places)
            other.addCalendarEntry(i, meeting(i));
        return rlx::testing::dumpText(other);
    }
    static rlx::PhoneDescription phone()
    {
        return phonetesting::calendarPlaces(1, 5);
    }
    QString phoneDir(int n) const { return home() + QStringLiteral("/phone%1").arg(n); }

    static Recordset& calendar() { return *prog().CalendarGridRecordset; }
    static Recordset& contacts() { return *prog().ContactGridRecordset; }
    // Leaves the table standing on the first row whose field has this text, which is how tests
    // choose the row that the next call works on. A missing row fails the test.
    static void onRow(Recordset& t, const char* field, const QString& value)
    {
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            if (rowaccess::text(t, field) == value)
                return;
        FAIL() << "no row with " << field << " " << value.toStdString();
    }
    // Collects the field from top to bottom and leaves the table past its last row, so a test that
    // needs a current row must position it again.
    static QStringList column(Recordset& t, const char* field)
    {
        QStringList out;
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            out << rowaccess::text(t, field);
        return out;
    }
    // An Outlook-only contact row, as the Outlook read leaves it.
    static void addOutlookContact(const QString& last)
    {
        // The new record becomes the current row; the fields are then written into it, and Update
        // commits them.
        PLMADODB::vCardCreateNewRecord(contacts());
        rowaccess::set(contacts(), "LastName", Variant(last));
        rowaccess::set(contacts(), "UID", Variant(QStringLiteral("OL-") + last));
        rowaccess::set(contacts(), "PIM", Variant(true));
        rowaccess::set(contacts(), "Mobile", Variant(false));
        // Type 1 goes with a contact known to Outlook alone; the withdrawal test uses 3 for one
        // that is on both sides.
        rowaccess::set(contacts(), "EntryType", Variant(int32_t(1)));
        contacts().Update();
    }

    std::unique_ptr<rlx::PhoneImage> image;

private:
    int m_others = 0;
};

// The names of the service links that are set; the help file setter shows
// in the file name a language load leaves.
QStringList installedLinks()
{
    QStringList set;
    if (Mobile::phoneDeleter())
        set << QStringLiteral("PhoneDeleter");
    if (Mobile::syncEngine())
        set << QStringLiteral("SyncEngine");
    if (Mobile::progressWindow())
        set << QStringLiteral("ProgressWindow");
    if (Status_Anzeige::setFont())
        set << QStringLiteral("StatusFont");
    // The setter joins HomeDir and its fixed file name. Clearing the old name first means that a
    // match can only come from the language load below.
    prog().HomeDir = QStringLiteral("c:");
    prog().AppHelpFile.clear();
    SprachenStrings::SetDefaultTexts();
    if (prog().AppHelpFile == u"c:\\HELPFILE_CVN50.hlp")
        set << QStringLiteral("HelpSetter");
    return set;
}

TEST_F(ServiceLinks, InstalledAtStartAndClearedByReset)
{
    // The list is compared in order, so the names must stand in the order in which installedLinks
    // checks them.
    EXPECT_EQ(installedLinks(), QStringList({QStringLiteral("PhoneDeleter"), QStringLiteral("SyncEngine"),
                                             QStringLiteral("ProgressWindow"), QStringLiteral("StatusFont"),
                                             QStringLiteral("HelpSetter")}));
    prog().reset();
    EXPECT_EQ(installedLinks(), QStringList());
}

TEST_F(ServiceLinks, PhoneDeleterRemovesTheEntryOfTheRow)
{
    // Three meetings and two cards are on the phone; one of each is deleted, and the neighbours
    // must stay.
    readPhone({1, 2, 3}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
    // The current row decides what is deleted, so the table must stand on entry 2 before the call.
    onRow(calendar(), "EntryID", QStringLiteral("2"));
    EXPECT_TRUE(Mobile::phoneDeleter()->RemoveEntryFromMobile(2, calendar()));
    onRow(contacts(), "LastName", QStringLiteral("Alder"));
    // The ID is kept now because it is needed after the deletion to look for the card's section in
    // the dump.
    const QString alder = rowaccess::text(contacts(), "MobileID");
    onRow(contacts(), "LastName", QStringLiteral("Birch"));
    const QString birch = rowaccess::text(contacts(), "MobileID");
    // Looking up Birch moved the table, so it has to go back to Alder or the wrong card would be
    // deleted.
    onRow(contacts(), "LastName", QStringLiteral("Alder"));
    EXPECT_TRUE(Mobile::phoneDeleter()->RemoveEntryFromMobile(0, contacts()));

    const QString dump = rlx::testing::dumpText(*image);
    // The comparison phone holds no cards, so only the text before the first phone book section is
    // compared. If there is no such section, indexOf gives -1 and left(-1) keeps the whole text.
    const QString calendarPart = dump.left(dump.indexOf(QLatin1String("[telecom/pb/")));
    const QString expected = phoneWith({1, 3});
    EXPECT_EQ(calendarPart, expected.left(expected.indexOf(QLatin1String("[telecom/pb/"))));
    EXPECT_FALSE(dump.contains(QStringLiteral("[telecom/pb/%1]").arg(alder)));
    EXPECT_TRUE(dump.contains(QStringLiteral("[telecom/pb/%1]").arg(birch)));
}

// A deletion queued while saving waits reaches the phone when the pending
// list is carried out.
TEST_F(ServiceLinks, QueuedPhoneDeletionIsCarriedOutBySave)
{
    readPhone({1, 2, 3});
    // Set after the read and before the deletion, so that the deletion is queued as one pending
    // row.
    prog().SaveTyp = 2;
    onRow(calendar(), "EntryID", QStringLiteral("3"));
    ASSERT_TRUE(Mobile::phoneDeleter()->RemoveEntryFromMobile(3, calendar()));
    // The call succeeded, yet the phone still holds all three meetings.
    EXPECT_EQ(rlx::testing::dumpText(*image), phoneWith({1, 2, 3}));
    Recordset& pending = *prog().CalendarPendingRecordset;
    ASSERT_EQ(pending.RecordCount(), 1);
    // Carrying out the list deletes entry 3 on the phone and takes the finished row out of the
    // list.
    EXPECT_TRUE(Mobile::TransfervCal(pending));
    EXPECT_EQ(pending.RecordCount(), 0);
    EXPECT_EQ(rlx::testing::dumpText(*image), phoneWith({1, 2}));
}

TEST_F(ServiceLinks, SyncEngineFindsTheLowestFreePlace)
{
    struct Case {
        std::vector<const char*> used;
        QSet<int> listed; // known to a pending list beside the table
        bool found;
        int16_t index;
    };
    // Places run from 1 to 5. In the second case OL-1 is not a phone place, so 1 is free. In the
    // fourth, 3 is free in the table but listed and 4 is used, which leaves 5; the listed 7 lies
    // outside the range.
    const std::vector<Case> cases{
        {{"1", "2", "4"}, {}, true, 3},
        {{"OL-1", "5", "3", "4", "2"}, {}, true, 1},
        {{"1", "2", "3", "4", "5"}, {}, false, -1},
        {{"1", "2", "4"}, {3, 7}, true, 5},
        {{"1", "2"}, {3, 4, 5}, false, -1},
    };
    prog().MobileIndexRange.First = 1;
    prog().MobileIndexRange.Last = 5;
    const auto filled = [](Recordset& table, const std::vector<const char*>& ids) {
        PLMADODB::InitCalendarRS(table);
        for (const char* id : ids) {
            PLMADODB::vCalCreateNewRecord(table);
            rowaccess::set(table, "EntryID", Variant(QString::fromLatin1(id)));
            table.Update();
        }
        // The table is left on its second row, away from both the start and the end, so that a
        // search that moves the cursor without restoring it shows up.
        table.MoveFirst();
        table.MoveNext();
    };
    for (const Case& c : cases) {
        Recordset table;
        filled(table, c.used);
        // 7 is no expected result in the cases above, so the check also proves that index was
        // written, even when the search fails.
        int16_t index = 7;
        EXPECT_EQ(Mobile::syncEngine()->GetFreeMobileEntryID(table, index, c.listed), c.found);
        EXPECT_EQ(index, c.index);
        // The caller's current row must survive the search.
        EXPECT_EQ(table.AbsolutePosition(), 2);
    }
}

struct WithdrawCase {
    const char* name;
    // Zero keeps the contacts that are also in Outlook; nonzero drops them along with those on the
    // phone only.
    int16_t dropAll;
    std::vector<const char*> contactsLeft;
    // The Outlook contact count expected afterwards. It is not simply the number of rows left:
    // KeepLinked keeps two rows but expects 0.
    int32_t outlookCount;
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the raw bytes.
void PrintTo(const WithdrawCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the case parameter to the same fixture, so the set-up and tear-down above run for each
// case.
class SyncEngineWithdrawal : public ServiceLinks, public ::testing::WithParamInterface<WithdrawCase> {};

// Alder is only on the phone, Birch on both sides, Cedar only in Outlook.
TEST_P(SyncEngineWithdrawal, LeavesTheOutlookSideAfterAFailure)
{
    readPhone({1, 2}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
    addOutlookContact(QStringLiteral("Cedar"));
    onRow(contacts(), "LastName", QStringLiteral("Birch"));
    // The phone read knows nothing of Outlook, so the mark, the UID and the type of a linked
    // contact are put in by hand.
    rowaccess::set(contacts(), "PIM", Variant(true));
    rowaccess::set(contacts(), "UID", Variant(QStringLiteral("OL-Birch")));
    rowaccess::set(contacts(), "EntryType", Variant(int32_t(3)));
    contacts().Update();

    Mobile::syncEngine()->vCalClearAfterMobileError();
    // The meetings came from the phone alone, so nothing of them may stay, and the calendar must
    // count as not read.
    EXPECT_EQ(calendar().RecordCount(), 0);
    EXPECT_EQ(prog().MobileCalendarRead, 0);

    // Named variables are needed because the interface takes both values by non-const reference.
    int16_t noGridRefresh = 0;
    int16_t dropAll = GetParam().dropAll;
    Mobile::syncEngine()->vCardClearAfterMobileError(noGridRefresh, dropAll);
    QStringList left;
    for (const char* name : GetParam().contactsLeft)
        left << QString::fromLatin1(name);
    EXPECT_EQ(column(contacts(), "LastName"), left);
    // A kept contact must lose its phone mark: Birch stays in KeepLinked, but as an entry that is
    // no longer on the phone.
    EXPECT_EQ(column(contacts(), "Mobile"), QStringList(left.size(), QStringLiteral("False")));
    EXPECT_EQ(prog().MobileContactsRead, 0);
    EXPECT_EQ(prog().PIMContactCount, GetParam().outlookCount);
}

// The lambda names each instance after its case, so one can be picked by a filter, such as one
// ending in DropAll.
INSTANTIATE_TEST_SUITE_P(Cases, SyncEngineWithdrawal,
                         ::testing::Values(WithdrawCase{"KeepLinked", 0, {"Birch", "Cedar"}, 0},
                                           WithdrawCase{"DropAll", -1, {"Cedar"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceLinks, SyncEngineMatchesContactsByTheContactRule)
{
    readPhone({}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
    // The row to look for lives in a table of its own, so moving through the contacts cannot
    // change it.
    Recordset row;
    PLMADODB::vCardInitRS(row);
    PLMADODB::vCardCreateNewRecord(row);
    onRow(contacts(), "LastName", QStringLiteral("Birch"));
    ASSERT_TRUE(PLMADODB::CopyFromRecordset(row, contacts()));
    // The search starts on Alder, so it has to move on to Birch; on success the contacts stand on
    // the match.
    contacts().MoveFirst();
    EXPECT_TRUE(Mobile::syncEngine()->vCardFindCompare(contacts(), row));
    EXPECT_EQ(rowaccess::text(contacts(), "LastName"), QStringLiteral("Birch"));

    // Only the last name changes; first name and number still equal those of the cards, which
    // shows that they are not enough for a match.
    rowaccess::set(row, "LastName", Variant(QStringLiteral("Elm")));
    row.Update();
    contacts().MoveFirst();
    EXPECT_FALSE(Mobile::syncEngine()->vCardFindCompare(contacts(), row));
}

TEST_F(ServiceLinks, ProgressWindowIsTheStatusWindow)
{
    // A marker: SetFont clears this name, so finding it empty further down proves that the
    // installed font function ran.
    prog().UserSizeFont.Name = QStringLiteral("Serif");
    Mobile::ProgressWindow& progress = *Mobile::progressWindow();
    progress.Start(QStringLiteral("Pelmora"), 0);
    Status_Anzeige& w = Status_Anzeige::instance();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), QStringLiteral("Pelmora"));
    // The user's font was applied as the window loaded.
    EXPECT_EQ(prog().UserSizeFont.Name, QString());
    progress.SetText(QStringLiteral("Reading entry 1"));
    EXPECT_EQ(w.Text.Caption(), QStringLiteral("Reading entry 1"));
    EXPECT_TRUE(progress.GetState());
    progress.Quit();
    EXPECT_FALSE(w.isLoaded());

    // A quiet start shows nothing.
    progress.Start(QStringLiteral("Pelmora"), -1);
    EXPECT_FALSE(w.isLoaded());
    // The state stays true though no window is loaded, so a quiet run can go on.
    EXPECT_TRUE(progress.GetState());
}

} // namespace
