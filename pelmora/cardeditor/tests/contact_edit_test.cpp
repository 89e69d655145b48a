// The contact editor: showing a contact, its bar commands, the change test,
// the target boxes and the close box.

#include "cardeditor_fixture.h"

namespace cardeditor_test {
namespace {

using forms::drive::clickTool;

TEST_F(CardEditorTest, ShowsTheContactAndRemembersIt)
{
    // Type 3 puts the contact on both sides. First name and phone number are not listed here,
    // because addContact supplies them; the number 0301234 checked below comes from there.
    addContact(QStringLiteral("Smith"), 3,
               {{"Company", Variant(QStringLiteral("Acme"))},
                {"Street", Variant(QStringLiteral("Main Street 1"))},
                {"ZipCode", Variant(QStringLiteral("10115"))},
                {"City", Variant(QStringLiteral("Berlin"))},
                {"Country", Variant(QStringLiteral("Germany"))},
                {"PhoneWork", Variant(QStringLiteral("030 9876"))},
                {"PhoneMobile", Variant(QStringLiteral("0171 55555"))},
                {"eMail", Variant(QStringLiteral("ann.smith@example.org"))},
                {"URL", Variant(QStringLiteral("https://example.org/ann"))},
                {"Categories", Variant(true)}});
    openCurrent();
    ContactEdit& e = editor();
    EXPECT_EQ(e.LastNameText.Text(), QStringLiteral("Smith"));
    EXPECT_EQ(e.CityText.Text(), QStringLiteral("Berlin"));
    EXPECT_EQ(e.URLText.Text(), QStringLiteral("https://example.org/ann"));
    EXPECT_EQ(e.vipCheck.Value(), 1);
    EXPECT_EQ(e.loadedValues().EntryType, 3);
    // The loaded values are held apart from the controls, so they are checked separately from the
    // text boxes.
    EXPECT_EQ(e.loadedValues().texts[ContactEdit::fPhone], QStringLiteral("0301234"));
    EXPECT_EQ(e.Caption(), QStringLiteral("Edit Pelmora contact"));
    EXPECT_EQ(e.LastNameLabel.Caption(), QStringLiteral("Last name:"));
    EXPECT_EQ(e.MobileEintragCheck.Caption(), QStringLiteral("Mobile"));
    // The tool Hilfe exists in two bands with different access keys, p in one and H in the other,
    // so each caption is checked through its own band.
    EXPECT_EQ(e.ActiveBar21.Bands(QStringLiteral("Hilfe")).Tools(QStringLiteral("Hilfe")).Caption(),
              QStringLiteral("Hel&p"));
    EXPECT_EQ(e.ActiveBar21.Bands(QStringLiteral("ContactMain_Menu")).Tools(QStringLiteral("Hilfe")).Caption(),
              QStringLiteral("&Help"));
    EXPECT_FALSE(e.ActiveBar21.Bands(QStringLiteral("Menu")).Tools(QStringLiteral("schliessen")).Visible());
    // Arrangement: the address frame under the names, the numbers beside them.
    EXPECT_NEAR(e.AdressenFrame.Top(), e.NameFrame.Top() + e.NameFrame.Height() + 50, OnePixel);
    EXPECT_NEAR(e.NummernFrame.Left(), e.NameFrame.Left() + e.NameFrame.Width() + 100, OnePixel);
    EXPECT_NEAR(e.MailText.Width(), 7550, OnePixel);
    EXPECT_TRUE(ErrorsCode::reports().empty());
    e.Show(forms::vbModeless);
    forms::drive::grabWindow(e, QStringLiteral("cardeditor_existing_contact"));
}

// One row of the table below: the contact's type, the state of Outlook and of the phone book, then
// the value and enabled state expected of each target box. The name is printed when a check fails.
struct BoxCase {
    const char* name;
    int16_t entryType;
    int16_t outlookAvailable, folders;
    int16_t read, count, capacity;
    int16_t pimValue;
    bool pimEnabled;
    int16_t mobileValue;
    bool mobileEnabled;
};

// The Outlook box can be used only with Outlook present and at least one contact folder. The phone
// box can be used when the contact is already on the phone, whatever the book's state, or when the
// book has been read and has room: 5 of 100 enables it, 100 of 100 does not. A disabled box still
// shows where the contact is, so without Outlook a type 3 contact keeps its Outlook tick.
TEST_F(CardEditorTest, TargetBoxesFollowTheSidesAndTheirRoom)
{
    const BoxCase cases[] = {
        {"on the phone, book full", 2, -1, 1, -1, 100, 100, 0, true, 1, true},
        {"on the phone, book unread", 2, -1, 1, 0, 0, 0, 0, true, 1, true},
        {"not on the phone, room", 1, -1, 1, -1, 5, 100, 1, true, 0, true},
        {"not on the phone, full", 1, -1, 1, -1, 100, 100, 1, true, 0, false},
        {"not on the phone, unread", 1, -1, 1, 0, 5, 100, 1, true, 0, false},
        {"no contact folder", 3, -1, 0, -1, 5, 100, 1, false, 1, true},
        {"no Outlook", 3, 0, 1, -1, 5, 100, 1, false, 1, true},
    };
    for (const BoxCase& c : cases) {
        prog().OutlookAvailable = c.outlookAvailable;
        prog().ContactFolderCount = c.folders;
        prog().MobileContactsRead = c.read;
        prog().MobileContactCount = c.count;
        prog().MobileContactCapacity = c.capacity;
        // Both tables are emptied, so that the row added next is the only one and no earlier case
        // shows through.
        PLMADODB::ClearRecordSet(grid());
        PLMADODB::ClearRecordSet(work());
        addContact(QStringLiteral("Smith"), c.entryType);
        openCurrent();
        EXPECT_EQ(editor().PIMEintragCheck.Value(), c.pimValue) << c.name;
        EXPECT_EQ(editor().PIMEintragCheck.Enabled(), c.pimEnabled) << c.name;
        EXPECT_EQ(editor().MobileEintragCheck.Value(), c.mobileValue) << c.name;
        EXPECT_EQ(editor().MobileEintragCheck.Enabled(), c.mobileEnabled) << c.name;
        // The next case needs a fresh load, since the program state it sets is to be seen by a
        // newly opened editor.
        editor().Unload();
    }
}

TEST_F(CardEditorTest, FailedDisplayStillShowsTheSides)
{
    // The grid row stays complete; only the working row built below lacks fields, City and URL
    // among them.
    addContact(QStringLiteral("Smith"), 3);
    // A working table that lacks the web address: the display stops there.
    auto partial = std::make_shared<Recordset>();
    for (const char* f : {"PIM", "Mobile", "Categories"})
        partial->Fields().Append(QString::fromLatin1(f), adodb::adBoolean, 0, adodb::adFldUpdatable);
    partial->Fields().Append(QStringLiteral("EntryType"), adodb::adSmallInt, 0, adodb::adFldUpdatable);
    for (const char* f : {"LastName", "FirstName", "Company", "Phone", "PhoneWork", "PhoneMobile", "Fax", "eMail",
                          "Street", "ZipCode", "Country"})
        partial->Fields().Append(QString::fromLatin1(f), adodb::adBSTR, 0, adodb::adFldUpdatable);
    partial->Open();
    partial->AddNew();
    for (const char* f : {"LastName", "FirstName", "Company", "Phone", "PhoneWork", "PhoneMobile", "Fax", "eMail",
                          "Street", "ZipCode", "Country"})
        partial->Fields(QString::fromLatin1(f)).setValue(Variant(QStringLiteral("x")));
    partial->Fields(QStringLiteral("PIM")).setValue(Variant(true));
    partial->Fields(QStringLiteral("Mobile")).setValue(Variant(true));
    partial->Fields(QStringLiteral("Categories")).setValue(Variant(false));
    partial->Fields(QStringLiteral("EntryType")).setValue(Variant(int16_t(3)));
    partial->Update();

    prog().NewEntryFlags[1] = 0;
    editor().Load();
    // Called directly instead of through openCurrent, which would display the full working table
    // and never meet the gap.
    editor().ContactZuweisung(*partial);
    ASSERT_FALSE(ErrorsCode::reports().empty());
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("ContactZuweisung"));
    // The side boxes and the loaded type must be right although the display broke off, because
    // saving and deleting depend on where the contact is.
    EXPECT_EQ(editor().PIMEintragCheck.Value(), 1);
    EXPECT_EQ(editor().MobileEintragCheck.Value(), 1);
    EXPECT_EQ(editor().loadedValues().EntryType, 3);
}

TEST_F(CardEditorTest, SidesNeverShownAreNotTakenForNoSides)
{
    addContact(QStringLiteral("Smith"), 3);
    // A working row without its side flags: the targets cannot be shown.
    auto bare = std::make_shared<Recordset>();
    bare->Fields().Append(QStringLiteral("LastName"), adodb::adBSTR, 0, adodb::adFldUpdatable);
    bare->Open();
    bare->AddNew();
    bare->Update();
    prog().NewEntryFlags[1] = 0;
    editor().Load();
    // Both boxes are cleared by hand, which looks just like a user who unticked both sides. The
    // save further down must tell the two apart.
    editor().PIMEintragCheck.setValue(0);
    editor().MobileEintragCheck.setValue(0);
    // Cleared here so that the check after the display can only be met by a report from the
    // display itself.
    ErrorsCode::clearReports();
    editor().ContactZuweisung(*bare);
    EXPECT_FALSE(ErrorsCode::reports().empty());
    // The click itself is carried out, yet no side may be called and the grid row must stay on
    // both sides. Taking the empty boxes for a wish to remove the contact would delete it.
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("speichern_schliessen")));
    EXPECT_TRUE(sides.calls.isEmpty());
    EXPECT_EQ(dump(), QStringList{"Smith 3 PM"});
}

TEST_F(CardEditorTest, UntickingASideAsksItsWarningAndCancelTicksItAgain)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    // The answer is queued before the box is unticked, because the warning appears while setValue
    // is still running.
    expectBox(QStringLiteral("deleted from mobile"), msgbox::vbCancel);
    editor().MobileEintragCheck.setValue(0);
    EXPECT_EQ(editor().MobileEintragCheck.Value(), 1);
    // The cancel mark must be back at 0 once the tick is restored, or a later deletion could be
    // taken for cancelled.
    EXPECT_EQ(prog().DeleteCancelFlag, 0);
    expectBox(QStringLiteral("removing the entry from Outlook"), msgbox::vbOK);
    editor().PIMEintragCheck.setValue(0);
    EXPECT_EQ(editor().PIMEintragCheck.Value(), 0);
    // Ticking again asks nothing.
    editor().PIMEintragCheck.setValue(1);
    EXPECT_EQ(boxes.pending(), 0u);
    // Unticking only changes the target; nothing is deleted on either side by the tick itself.
    EXPECT_TRUE(sides.calls.isEmpty());
}

TEST_F(CardEditorTest, DeleteToolsFollowTheTargets)
{
    // A new contact is used because its boxes can be unticked without a warning. Delete is
    // disabled in both bands only when neither target is ticked, and a single tick enables it
    // again.
    openNew();
    auto deleteTool = [&](const char* band) {
        return editor().ActiveBar21.Bands(QString::fromLatin1(band)).Tools(QStringLiteral("loeschen")).Enabled();
    };
    EXPECT_TRUE(deleteTool("Toolbar"));
    editor().PIMEintragCheck.setValue(0);
    editor().MobileEintragCheck.setValue(0);
    EXPECT_FALSE(deleteTool("Toolbar"));
    EXPECT_FALSE(deleteTool("Menu"));
    editor().MobileEintragCheck.setValue(1);
    EXPECT_TRUE(deleteTool("Menu"));
}

TEST_F(CardEditorTest, DeleteCancelledKeepsTheEditorAndTheEdits)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    editor().Show(forms::vbModeless);
    editor().CityText.setText(QStringLiteral("Typed"));
    expectBox(QString(), msgbox::vbCancel);
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("loeschen")));
    EXPECT_TRUE(editor().isLoaded());
    EXPECT_EQ(editor().CityText.Text(), QStringLiteral("Typed"));
    // With the cancel mark back at 0, the second click below asks again and can go through.
    EXPECT_EQ(prog().DeleteCancelFlag, 0);
    EXPECT_EQ(dump(), QStringList{"Smith 3 PM"});

    expectBox(QString(), msgbox::vbOK);
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("loeschen")));
    EXPECT_FALSE(editor().isLoaded());
    // The recorder removes a type 3 row only when both its flags are clear. The empty table
    // therefore shows that the editor cleared PIM and Mobile on the grid row before it asked for
    // the deletion.
    EXPECT_EQ(sides.calls, QStringList{"delete Smith type 3"});
    EXPECT_TRUE(dump().isEmpty());
}

TEST_F(CardEditorTest, FailedDeleteWarningLeavesNoCancelBehind)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    editor().Show(forms::vbModeless);
    grid().MoveLast();
    grid().MoveNext(); // no current row: the warning cannot name the contact
    // A warning that fails counts as not confirmed: the editor stays open, nothing is deleted, and
    // no cancel mark is left for the next attempt.
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("loeschen")));
    EXPECT_FALSE(ErrorsCode::reports().empty());
    EXPECT_TRUE(editor().isLoaded());
    EXPECT_EQ(prog().DeleteCancelFlag, 0);
    EXPECT_TRUE(sides.calls.isEmpty());
}

TEST_F(CardEditorTest, NewOnAnExistingContactBeginsAnotherOne)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    // Nothing was edited, so New goes straight on without asking; it empties the boxes and turns
    // the mark for a new contact on.
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("neu")));
    EXPECT_EQ(prog().NewEntryFlags[1], -1);
    EXPECT_TRUE(editor().LastNameText.Text().isEmpty());
    editor().LastNameText.setText(QStringLiteral("Jones"));
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("speichern_schliessen")));
    // Smith keeps its row and Jones is added behind it. Jones gets type 3 because both targets are
    // ticked on a new contact here.
    EXPECT_EQ(dump(), (QStringList{"Smith 3 PM", "Jones 3 PM"}));
    // The order is part of the check: phone first, then Outlook, then the MobFile. Outlook is told
    // that the entry is new.
    EXPECT_EQ(sides.calls, (QStringList{"phone write Jones", "outlook write new Jones", "MobFile"}));
}

TEST_F(CardEditorTest, NewWithAChangeAsksFirst)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    editor().CityText.setText(QStringLiteral("Bonn"));
    expectBox(QStringLiteral("Save changes?"), msgbox::vbYes);
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("neu")));
    // Yes saves the old contact first, as an update and not as a new entry, and only then are the
    // boxes emptied. The star in the dump shows that the save marked the row as changed.
    EXPECT_EQ(sides.calls, (QStringList{"phone write Smith", "outlook write update Smith", "MobFile"}));
    EXPECT_EQ(dump(), QStringList{"Smith 3 PM*"});
    EXPECT_TRUE(editor().CityText.Text().isEmpty());
}

TEST_F(CardEditorTest, SaveWithoutNamesKeepsTheEditorOpen)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    editor().Show(forms::vbModeless);
    editor().LastNameText.setText(QString());
    // addContact supplies the first name Ann, so both name boxes must be emptied to leave the
    // contact without a name.
    editor().FirstNameText.setText(QString());
    EXPECT_TRUE(clickTool(editor().ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("speichern_schliessen")));
    EXPECT_TRUE(editor().isLoaded());
    EXPECT_TRUE(sides.calls.isEmpty());
}

TEST_F(CardEditorTest, ChangeTest)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    // The test answers 0 for unchanged and -1 for changed.
    EXPECT_EQ(editor().vCardEditChangedControl(work()), 0);
    editor().vipCheck.setValue(1);
    EXPECT_EQ(editor().vCardEditChangedControl(work()), -1);
    // Each control is put back before the next one is tried, so that every answer rests on a
    // single difference.
    editor().vipCheck.setValue(0);
    editor().CompanyText.setText(QStringLiteral("acme"));
    EXPECT_EQ(editor().vCardEditChangedControl(work()), -1);
    editor().CompanyText.setText(QString());
    // A failure is taken for a change, so that nothing goes unasked.
    Recordset empty;
    empty.Fields().Append(QStringLiteral("Other"), adodb::adBSTR, 0, adodb::adFldUpdatable);
    empty.Open();
    EXPECT_EQ(editor().vCardEditChangedControl(empty), -1);
    // Exactly one report: the failing table caused it, and the ordinary comparisons before it
    // caused none.
    EXPECT_EQ(ErrorsCode::reports().size(), 1u);
}

TEST_F(CardEditorTest, NewContactCountsOnlyTypedText)
{
    openNew();
    EXPECT_EQ(editor().vCardEditChangedControl(work()), 0);
    // A target tick alone is no change on a new contact, while a single typed character is.
    editor().PIMEintragCheck.setValue(0);
    EXPECT_EQ(editor().vCardEditChangedControl(work()), 0);
    editor().FaxText.setText(QStringLiteral("1"));
    EXPECT_EQ(editor().vCardEditChangedControl(work()), -1);
}

// The close box.
TEST_F(CardEditorTest, CloseBoxAsksOnlyWhenSomethingChanged)
{
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    // vbFormControlMenu stands for the close box. Unload answers true when the window has closed
    // and false when it stayed open.
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));
    // Closing empties the working table, so each further round here begins with openCurrent to
    // fill it again.
    EXPECT_EQ(work().RecordCount(), 0);
    EXPECT_TRUE(sides.calls.isEmpty());

    openCurrent();
    editor().CityText.setText(QStringLiteral("Bonn"));
    // No closes the editor and drops the typed city; neither side is called.
    expectBox(QStringLiteral("Save changes?"), msgbox::vbNo);
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(sides.calls.isEmpty());

    openCurrent();
    editor().CityText.setText(QStringLiteral("Bonn"));
    expectBox(QStringLiteral("Save changes?"), msgbox::vbYes);
    // The reset after the save unticks nothing here: the phone book has room.
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));
    // Saving from the close box runs the same sequence as saving from the bar.
    EXPECT_EQ(sides.calls, (QStringList{"phone write Smith", "outlook write update Smith", "MobFile"}));
    EXPECT_EQ(dump(), QStringList{"Smith 3 PM*"});
}

TEST_F(CardEditorTest, CloseBoxWithoutNames)
{
    const QString why = QStringLiteral("This contact has no name");
    // An existing contact whose names were emptied: the close says why it
    // cannot be saved; No goes back to it, Yes closes it as it was.
    addContact(QStringLiteral("Smith"), 3);
    openCurrent();
    editor().LastNameText.setText(QString());
    editor().FirstNameText.setText(QString());
    expectBox(why, msgbox::vbNo);
    EXPECT_FALSE(editor().Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(editor().isLoaded());
    // The working row must survive a refused close, because the editor is still open on it.
    EXPECT_EQ(work().RecordCount(), 1);
    expectBox(why, msgbox::vbYes);
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));
    EXPECT_EQ(work().RecordCount(), 0);
    // Yes closes without saving, so the grid row keeps its name and carries no change mark.
    EXPECT_EQ(dump(), QStringList{"Smith 3 PM"});

    // A contact that came without a name closes unchanged without a word.
    PLMADODB::vCardCreateNewRecord(grid());
    // Built by hand because addContact fills in both names. Type 2 with the Mobile flag makes it a
    // contact held on the phone only.
    rowaccess::set(grid(), "Phone", Variant(QStringLiteral("0170 5550100")));
    rowaccess::set(grid(), "EntryType", Variant(int16_t(2)));
    rowaccess::set(grid(), "Mobile", Variant(true));
    grid().UpdateBatch();
    openCurrent();
    ASSERT_TRUE(editor().LastNameText.Text().isEmpty());
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));
    // Changed, it asks as above.
    openCurrent();
    editor().CityText.setText(QStringLiteral("Bonn"));
    expectBox(why, msgbox::vbYes);
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));

    // A new contact with typed text but no name: the same question.
    openNew();
    editor().CityText.setText(QStringLiteral("Bonn"));
    expectBox(why, msgbox::vbNo);
    EXPECT_FALSE(editor().Unload(forms::vbFormControlMenu));
    EXPECT_EQ(editor().CityText.Text(), QStringLiteral("Bonn"));
    // With its only typed text removed the new contact counts as unchanged again, so the close
    // needs no question.
    editor().CityText.setText(QString());
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));

    // With no target ticked a new contact closes without a question.
    openNew();
    // The text is typed before the targets are unticked, so the silent close is due to the missing
    // targets and not to an empty contact.
    editor().CityText.setText(QStringLiteral("Bonn"));
    editor().PIMEintragCheck.setValue(0);
    editor().MobileEintragCheck.setValue(0);
    EXPECT_TRUE(editor().Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(sides.calls.isEmpty());
    // The silent closes above queue no answer, so a box appearing there would be listed as
    // unexpected.
    EXPECT_TRUE(boxes.unexpected().empty());
    ASSERT_FALSE(boxes.shown().empty());
    // The second button, No, is the default, so pressing Enter without reading keeps the editor
    // open and the typed text with it.
    EXPECT_EQ(boxes.shown().front().style, msgbox::vbYesNo | msgbox::vbExclamation | msgbox::vbDefaultButton2);
}

TEST_F(CardEditorTest, NewContactPicture)
{
    openNew();
    editor().LastNameText.setText(QStringLiteral("Jones"));
    editor().FirstNameText.setText(QStringLiteral("Robin"));
    // Shown modeless, since a modal window would hold the test here before the picture could be
    // taken.
    editor().Show(forms::vbModeless);
    forms::drive::grabWindow(editor(), QStringLiteral("cardeditor_new_contact"));
}

} // namespace
} // namespace cardeditor_test
