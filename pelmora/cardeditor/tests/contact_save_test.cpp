// The save of the contact editor: where a contact is written, moved and
// dropped by its old and new sides, whether it changed and how the writers
// answered, with the contact table afterwards.

#include "cardeditor_fixture.h"

namespace cardeditor_test {
namespace {

struct SaveCase {
    const char* name;
    int16_t oldType; // 0: a new contact
    bool pim, mobile; // the target boxes at the save
    bool change;      // the last name edited
    bool phoneOk, outlookOk;
    QStringList calls;
    // Each text is the last name, the type, a letter or dash per side and a star for an edited
    // row: "Smyth 1 P-*" is an edited contact that stands in Outlook alone.
    QStringList rows; // the grid table afterwards
    bool result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SaveCase; without it a failing case is printed as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class ContactSave : public CardEditorTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ContactSave, WritesMovesAndDropsBySides)
{
    const SaveCase& c = GetParam();
    // The answers are fixed before the save. A refusing phone ends it with "phone clean-up" and
    // false, before Outlook is written; a refusing Outlook leads to "outlook re-read", and the
    // save still ends with true.
    sides.phoneOk = c.phoneOk;
    sides.outlookOk = c.outlookOk;
    // A bystander: every case expects "Other 3 PM" unchanged, so a save that hits the wrong row
    // shows.
    addContact(QStringLiteral("Other"), 3);
    // `change` has no effect here, since a new contact always gets its name typed in.
    if (c.oldType == 0) {
        openNew();
        editor().LastNameText.setText(QStringLiteral("Smith"));
    } else {
        addContact(QStringLiteral("Smith"), c.oldType);
        openCurrent();
        if (c.change)
            editor().LastNameText.setText(QStringLiteral("Smyth"));
    }
    boxes.expect(QString(), msgbox::vbOK); // a delete warning when a side is unticked
    // No case of the table unticks both boxes; that deletes the contact and has a test of its own
    // below.
    editor().PIMEintragCheck.setValue(c.pim ? 1 : 0);
    editor().MobileEintragCheck.setValue(c.mobile ? 1 : 0);
    // Drops the answer if no box took it, so that it cannot answer a question the save itself
    // might ask.
    boxes.clear();

    EXPECT_EQ(editor().vCardEntrySave(grid(), work()), c.result);
    EXPECT_EQ(sides.calls, c.calls);
    EXPECT_EQ(dump(), c.rows);
    // A writer that refuses is an expected outcome and must not show up as a reported error
    // either.
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

const QString smith = QStringLiteral("Smith");
const QString smyth = QStringLiteral("Smyth");

// The values after the name are old type, PIM box, mobile box, name edited, phone answer and
// Outlook answer. The type in a "delete" call is the side dropped, not the contact's type:
// BothToPhone starts at 3, writes the phone, then logs "delete Smith type 1" and leaves "2 -M".
// With Outlook refusing, PhoneToOutlookFailedKeepsThePhoneCopy logs no delete and the row stays "2
// -M". An unedited contact is still written to the phone when it leaves Outlook, while one that
// stays on both sides is not.
INSTANTIATE_TEST_SUITE_P(
    DecisionTable, ContactSave,
    ::testing::Values(
        // New contacts.
        SaveCase{"NewBoth", 0, true, true, true, true, true,
                 {"phone write Smith", "outlook write new Smith", "MobFile"}, {"Other 3 PM", "Smith 3 PM"}, true},
        SaveCase{"NewPhoneOnly", 0, false, true, true, true, true, {"phone write Smith", "MobFile"},
                 {"Other 3 PM", "Smith 2 -M"}, true},
        SaveCase{"NewOutlookOnly", 0, true, false, true, true, true, {"outlook write new Smith", "MobFile"},
                 {"Other 3 PM", "Smith 1 P-"}, true},
        SaveCase{"NewPhoneFails", 0, true, true, true, false, true, {"phone write Smith", "phone clean-up"},
                 {"Other 3 PM"}, false},
        SaveCase{"NewOutlookFailsKeepsThePhoneRow", 0, true, true, true, true, false,
                 {"phone write Smith", "outlook write new Smith", "outlook re-read", "MobFile"},
                 {"Other 3 PM", "Smith 3 PM"}, true},
        // Same sides.
        SaveCase{"BothChanged", 3, true, true, true, true, true,
                 {"phone write Smyth", "outlook write update Smyth", "MobFile"}, {"Other 3 PM", "Smyth 3 PM*"}, true},
        SaveCase{"BothUnchangedWritesNothing", 3, true, true, false, true, true, {"MobFile"},
                 {"Other 3 PM", "Smith 3 PM"}, true},
        SaveCase{"BothPhoneFails", 3, true, true, true, false, true, {"phone write Smyth", "phone clean-up"},
                 {"Other 3 PM", "Smith 3 PM"}, false},
        SaveCase{"OutlookOnlyChanged", 1, true, false, true, true, true, {"outlook write update Smyth", "MobFile"},
                 {"Other 3 PM", "Smyth 1 P-*"}, true},
        // Moves.
        SaveCase{"OutlookToBoth", 1, true, true, false, true, true, {"phone write Smith", "MobFile"},
                 {"Other 3 PM", "Smith 3 PM"}, true},
        SaveCase{"OutlookToPhone", 1, false, true, false, true, true,
                 {"phone write Smith", "delete Smith type 1", "MobFile"}, {"Other 3 PM", "Smith 2 -M"}, true},
        SaveCase{"PhoneToBoth", 2, true, true, false, true, true, {"outlook write new Smith", "MobFile"},
                 {"Other 3 PM", "Smith 3 PM"}, true},
        SaveCase{"PhoneToOutlook", 2, true, false, false, true, true,
                 {"outlook write new Smith", "delete Smith type 2", "MobFile"}, {"Other 3 PM", "Smith 1 P-"}, true},
        SaveCase{"PhoneToOutlookFailedKeepsThePhoneCopy", 2, true, false, false, true, false,
                 {"outlook write new Smith", "outlook re-read", "MobFile"}, {"Other 3 PM", "Smith 2 -M"}, true},
        SaveCase{"BothToPhoneWritesBeforeDropping", 3, false, true, false, true, true,
                 {"phone write Smith", "delete Smith type 1", "MobFile"}, {"Other 3 PM", "Smith 2 -M"}, true},
        SaveCase{"BothToPhoneFailedKeepsOutlook", 3, false, true, false, false, true,
                 {"phone write Smith", "phone clean-up"}, {"Other 3 PM", "Smith 3 PM"}, false},
        SaveCase{"BothToOutlook", 3, true, false, true, true, true,
                 {"outlook write update Smyth", "delete Smith type 2", "MobFile"}, {"Other 3 PM", "Smyth 1 P-*"}, true},
        SaveCase{"BothToOutlookFailedKeepsThePhone", 3, true, false, false, true, false,
                 {"outlook write update Smith", "outlook re-read", "MobFile"}, {"Other 3 PM", "Smith 3 PM"}, true}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(CardEditorTest, NoTargetDeletesAnExistingContactEverywhere)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    // One answer for each box unticked below, as each one takes away a side the contact still has.
    boxes.expect(QString(), msgbox::vbOK);
    boxes.expect(QString(), msgbox::vbOK);
    editor().PIMEintragCheck.setValue(0);
    editor().MobileEintragCheck.setValue(0);
    // The result is false although the delete went through: nothing was saved, so the caller must
    // not read false as "nothing happened".
    EXPECT_FALSE(editor().vCardEntrySave(grid(), work()));
    // Both sides go in one call of type 3, not in one call per side.
    EXPECT_EQ(sides.calls, QStringList{"delete Smith type 3"});
    EXPECT_TRUE(dump().isEmpty());
}

TEST_F(CardEditorTest, CaseOnlyEditIsWrittenAndMarked)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    editor().LastNameText.setText(QStringLiteral("SMITH"));
    // Asked before the save, while the edit is still pending. -1 is Visual Basic's True; a
    // comparison that ignores case would find "SMITH" equal to "Smith" and write nothing.
    EXPECT_EQ(editor().vCardEditChangedControl(work()), -1);
    EXPECT_TRUE(editor().vCardEntrySave(grid(), work()));
    EXPECT_EQ(sides.calls, (QStringList{"phone write SMITH", "outlook write update SMITH", "MobFile"}));
    EXPECT_EQ(dump(), QStringList{"SMITH 3 PM*"});
}

TEST_F(CardEditorTest, PhoneAddCountsOnlyForContactsNewToThePhone)
{
    addContact(QStringLiteral("Smith"), 1);
    openCurrent();
    editor().MobileEintragCheck.setValue(1);
    EXPECT_TRUE(editor().vCardEntrySave(grid(), work()));
    // The contact stood in Outlook alone, so ticking the phone adds one there; the queued save of
    // a new contact below arrives at the same total.
    EXPECT_EQ(prog().MobileContactCount, 4);
}

TEST_F(CardEditorTest, QueuedSaveLeavesTheSnapshotFile)
{
    // Set before the editor is opened. With this value the recorded calls lack the closing
    // "MobFile" that the other successful saves here end with, while both writers are still
    // called.
    prog().SaveTyp = 2;
    openNew();
    editor().LastNameText.setText(QStringLiteral("Queued"));
    EXPECT_TRUE(editor().vCardEntrySave(grid(), work()));
    EXPECT_EQ(sides.calls, (QStringList{"phone write Queued", "outlook write new Queued"}));
    EXPECT_EQ(prog().MobileContactCount, 4);
}

TEST_F(CardEditorTest, NewContactWritesEveryFieldWithItsOutlookCopy)
{
    openNew();
    // The tab inside the name must arrive as a blank, both in the field itself and in its PIM
    // copy.
    editor().LastNameText.setText(QStringLiteral("Lee\tJones"));
    editor().CityText.setText(QStringLiteral("Bonn"));
    EXPECT_TRUE(editor().vCardEntrySave(grid(), work()));
    EXPECT_EQ(rowaccess::text(work(), "LastName"), QStringLiteral("Lee Jones"));
    EXPECT_EQ(rowaccess::text(work(), "PIMLastName"), QStringLiteral("Lee Jones"));
    EXPECT_EQ(rowaccess::text(work(), "PIMCity"), QStringLiteral("Bonn"));
    // A new contact is not an edited one: its fields were all just written, yet the row carries no
    // change mark.
    EXPECT_FALSE(rowaccess::flag(work(), "IsChanged"));
}

struct VipCase {
    QString before;
    bool vip;
    QString after;
};

// The list is compared entry by entry, whole and with case: "VIPER", "Non-VIP" and "vip" are not
// the mark, so VIP is appended after "; ". An existing mark is not doubled. Taking it out removes
// its separator too, so "VIPER; VIP; Work" becomes "VIPER; Work".
TEST(VipCategory, IsAnEntryOfItsOwn)
{
    const VipCase cases[] = {
        {"", true, "VIP"},
        {"Family", true, "Family; VIP"},
        {"VIP; Family", true, "VIP; Family"},
        {"VIPER", true, "VIPER; VIP"},
        {"Non-VIP", true, "Non-VIP; VIP"},
        {"vip", true, "vip; VIP"},
        {"VIP; Family", false, "Family"},
        {"Family; VIP", false, "Family"},
        {"VIPER; VIP; Work", false, "VIPER; Work"},
        {"VIPER", false, "VIPER"},
        {"", false, ""},
    };
    // All cases share one test, so a failure prints the starting text and the direction to tell
    // which one it was.
    for (const VipCase& c : cases)
        EXPECT_EQ(CardEditor::withVipCategory(c.before, c.vip), c.after)
            << c.before.toStdString() << (c.vip ? " +VIP" : " -VIP");
}

TEST_F(CardEditorTest, VipTickSetsBothCategoryTexts)
{
    // Starts with an entry that merely begins with VIP, so a plain search for the letters would
    // wrongly find the mark already set.
    addContact(QStringLiteral("Smith"), 3, {{"CategoriesText", Variant(QStringLiteral("VIPER"))}});
    openCurrent();
    editor().vipCheck.setValue(1);
    EXPECT_TRUE(editor().vCardEntrySave(grid(), work()));
    EXPECT_EQ(rowaccess::text(work(), "CategoriesText"), QStringLiteral("VIPER; VIP"));
    // The phone's category text is kept apart from the other one: it gets the mark but not
    // "VIPER".
    EXPECT_EQ(rowaccess::text(work(), "MobileCategoriesText"), QStringLiteral("VIP"));
    EXPECT_TRUE(rowaccess::flag(work(), "Categories"));
    // The mark is written but does not count as a changed field.
    EXPECT_FALSE(rowaccess::flag(work(), "IsChanged"));
    // Both sides are written although IsChanged stays false, so the writing cannot hang on that
    // flag alone.
    EXPECT_EQ(sides.calls, (QStringList{"phone write Smith", "outlook write update Smith", "MobFile"}));
}

} // namespace
} // namespace cardeditor_test
