// Settling a same-name contact pair by the contact snapshot: the sync type,
// the link of last time and the complete sync's three-way decision.
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/phone/mobfile_settlement.h"
#include "phonewrite_fixture.h"

namespace {

using namespace phonewrite;

// One settled pair. As the rows below use them, syncTyp 3 writes the phone row to Outlook, 1
// writes Outlook to the phone, and 4 compares each side with the snapshot; choice is what the
// comparison window answers, 0 when it is closed and 2 for Outlook.
struct Case {
    const char* name;
    int16_t syncTyp;
    bool phoneChanged, outlookChanged;
    QString outlookUID;
    int16_t choice;
    const char* expected; // "outlook": phone row over Outlook; "phone": Outlook over phone; "": nothing
};

class MobFileSettlement : public PhoneWriteTest {};

TEST_F(MobFileSettlement, SnapshotDecidesWhichSideIsWritten)
{
    const QString linked = QStringLiteral("OL7");
    const std::vector<Case> cases = {
        {"phone over Outlook by the sync type", 3, true, true, linked, 0, "outlook"},
        {"Outlook over phone by the sync type", 1, true, true, linked, 0, "phone"},
        {"linked to another item last time", 1, true, true, QStringLiteral("OL8"), 0, ""},
        {"complete sync, nothing changed", 4, false, false, linked, 0, ""},
        {"complete sync, phone changed", 4, true, false, linked, 0, "outlook"},
        {"complete sync, Outlook changed", 4, false, true, linked, 0, "phone"},
        {"complete sync, both changed, window closed", 4, true, true, linked, 0, ""},
        {"complete sync, both changed, Outlook chosen", 4, true, true, linked, 2, "phone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With SaveTyp 1 a contact goes to the phone at once instead of into the pending list, so
        // the image can be checked below without a Save.
        prog().SaveTyp = 1;
        for (Recordset* table : {&cardGrid(), &cardLog()}) {
            // The rounds share one phone and one set of tables. Rows left from the round before
            // would get into the new snapshot and the counts, so both tables are emptied, with the
            // move to the first row kept off an empty table.
            if (table->RecordCount() > 0)
                table->MoveFirst();
            PLMADODB::ClearRecordSet(*table);
        }
        addContact(QStringLiteral("Berg"), QStringLiteral("Ole"),
                   {{"UID", Variant(QStringLiteral("OL7"))},
                    {"PIM", Variant(true)},
                    {"EntryType", Variant(3)},
                    {"MobileID", Variant(QStringLiteral("1.vcf"))}});
        ASSERT_TRUE(Mobile::SendSinglevCardEntry(cardGrid(), true));
        // The snapshot is written from the grid while the contact is still linked to OL7 and has
        // its first number, then read back. It has to happen before the rows are altered, or no
        // change could be detected.
        Allgemein::WriteMobFileforall(cardGrid());
        Allgemein::ReadMobFile();
        ASSERT_EQ(prog().MobFileValid, -1);

        // Now the two are no counterparts: the phone row and the Outlook
        // contact, each as it stands.
        put(cardGrid(),
            {{"PIM", Variant(false)},
             {"EntryType", Variant(2)},
             {"UID", Variant(QString())},
             {"Phone", Variant(c.phoneChanged ? QStringLiteral("111") : QStringLiteral("+49 30 1234"))}});
        // The Outlook side is a table of its own with a single row. An unchanged side keeps "+49
        // 30 1234", the number the snapshot holds, so only "111" or "222" counts as a change.
        Recordset outlookRow;
        PLMADODB::vCardInitRS(outlookRow);
        PLMADODB::vCardCreateNewRecord(outlookRow);
        put(outlookRow,
            {{"LastName", Variant(QStringLiteral("Berg"))},
             {"FirstName", Variant(QStringLiteral("Ole"))},
             {"Phone", Variant(c.outlookChanged ? QStringLiteral("222") : QStringLiteral("+49 30 1234"))},
             {"UID", Variant(c.outlookUID)},
             {"PIM", Variant(true)},
             {"Mobile", Variant(false)},
             {"EntryType", Variant(1)}});
        // The set-up has already written a contact, so the calls are cleared and the log count is
        // taken here; what is checked afterwards comes from the settlement alone.
        outlook.calls.clear();
        windows.choice = c.choice;
        windows.comparisons = 0;
        prog().SyncTyp = c.syncTyp;
        const int logged = cardLog().RecordCount();

        Allgemein::MobFileAuswertung(outlookRow, cardGrid());

        const QString expected = QString::fromLatin1(c.expected);
        EXPECT_EQ(outlook.calls,
                  expected == u"outlook" ? QStringList{QStringLiteral("card OL7 0")} : QStringList{});
        EXPECT_EQ(cardLog().RecordCount(), logged + (expected == u"phone" ? 1 : 0));
        // A settled pair becomes kind 3, whichever side was written. When nothing is decided the
        // phone row keeps the kind 2 it was given above.
        EXPECT_EQ(rowaccess::number(cardGrid(), "EntryType"), expected.isEmpty() ? 2 : 3);
        EXPECT_EQ(textOf(cardGrid(), "MobileID"), QStringLiteral("1.vcf"));
        if (expected == u"phone") {
            EXPECT_EQ(textOf(cardGrid(), "Phone"),
                      c.outlookChanged ? QStringLiteral("222") : QStringLiteral("+49 30 1234"));
            EXPECT_TRUE(dumpImage().contains(QStringLiteral("TEL;HOME:") + textOf(cardGrid(), "Phone")));
        }
        // The window is asked for only in a complete sync with changes on both sides; a fixed
        // direction or a change on one side is settled without it.
        EXPECT_EQ(windows.comparisons, c.syncTyp == 4 && c.phoneChanged && c.outlookChanged ? 1 : 0);
        EXPECT_TRUE(ErrorsCode::reports().empty());
    }
}

TEST_F(MobFileSettlement, NothingWithoutAUsableSnapshot)
{
    addContact(QStringLiteral("Berg"), QStringLiteral("Ole"),
               {{"MobileID", Variant(QStringLiteral("1.vcf"))}});
    Recordset outlookRow;
    PLMADODB::vCardInitRS(outlookRow);
    PLMADODB::vCardCreateNewRecord(outlookRow);
    outlookRow.Update();
    // SyncTyp 3 would write to Outlook in the table above. Here the snapshot is marked as not
    // valid, and that has to stop the settlement before the sync type counts.
    prog().MobFileValid = 0;
    prog().SyncTyp = 3;
    Allgemein::MobFileAuswertung(outlookRow, cardGrid());
    EXPECT_TRUE(outlook.calls.isEmpty());
    EXPECT_EQ(cardLog().RecordCount(), 0);
}

} // namespace
