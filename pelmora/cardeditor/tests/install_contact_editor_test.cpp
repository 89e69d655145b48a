// The main window's New and Open commands in the contact view open the
// contact editor; every other operation stays with the one installed before.

#include "cardeditor_fixture.h"

#include "pelmora/cardeditor/install_contact_editor.h"
#include "pelmora/mainwindow/main_operations.h"
#include "platform/forms/testing/driver.h"

#include <QTimer>

namespace cardeditor_test {
namespace {

// Drives the main window's commands with a recorder in the place of the earlier operations and the
// contact editor installed over it. With ContactsViewFlag 0 the commands pass through to the
// recorder; with 1, New and Open show the editor as a modal window. Such a command returns only
// once the editor is closed, so each test prepares the step that closes it beforehand.
struct Recorder : MainOperations {
    QStringList calls;
    void NewEntry() override { calls << QStringLiteral("new"); }
    void OpenEntry() override { calls << QStringLiteral("open"); }
    void ReadMobile() override { calls << QStringLiteral("read"); }
    bool TransfervCard(Recordset&) override
    {
        calls << QStringLiteral("transfer");
        return false;
    }
};

class InstallTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        // The recorder has to be in place first: the installation keeps the operations it finds
        // and passes on to them. The other way round, the recorder would replace the editor's
        // operations.
        setMainOperations(&recorder);
        CardEditor::installContactEditor();
        // The tests' main window instead of the program's.
        CardEditor::setMainWindowLink(&main);
    }
    // Runs `step` once the editor is up as a modal window.
    void whenShown(std::function<void()> step)
    {
        // Held in a member because the timer must outlive this call: it fires later, inside the
        // command's modal loop.
        watch = forms::drive::whenShownModally([]() -> forms::Form& { return ContactEdit::instance(); },
                                               std::move(step));
    }
    Recorder recorder;
    std::unique_ptr<QTimer> watch;
};

TEST_F(InstallTest, CalendarViewAndOtherCommandsStayWithTheInstalledOperations)
{
    prog().ContactsViewFlag = 0;
    mainOperations().NewEntry();
    mainOperations().OpenEntry();
    mainOperations().ReadMobile();
    // The false is the recorder's answer, so the return value is passed on as well as the call.
    EXPECT_FALSE(mainOperations().TransfervCard(grid()));
    EXPECT_EQ(recorder.calls, (QStringList{"new", "open", "read", "transfer"}));
}

TEST_F(InstallTest, OpenInTheContactViewEditsTheCurrentContact)
{
    prog().ContactsViewFlag = 1;
    addContact(QStringLiteral("Smith"), 3);
    addContact(QStringLiteral("Jones"), 3);
    // Rows count from 1, so 2 is Jones, the contact added second.
    main.row = 2;
    QString shown;
    whenShown([&] {
        // Read while the editor is up; once the command returns, the editor is closed.
        shown = ContactEdit::instance().LastNameText.Text();
        ContactEdit::instance().Unload(forms::vbFormControlMenu);
    });
    mainOperations().OpenEntry();
    EXPECT_EQ(shown, QStringLiteral("Jones"));
    EXPECT_EQ(prog().NewEntryFlags[1], 0);
    // Closing without a save leaves no contact behind in the work table, and the grid's row stays
    // where it was.
    EXPECT_EQ(work().RecordCount(), 0);
    EXPECT_EQ(main.row, 2);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST_F(InstallTest, NewInTheContactViewStoresANewContact)
{
    prog().ContactsViewFlag = 1;
    whenShown([&] {
        ContactEdit& e = ContactEdit::instance();
        e.LastNameText.setText(QStringLiteral("Miller"));
        // The tool saves and closes, which also ends the modal loop that NewEntry is waiting in.
        forms::drive::clickTool(e.ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("speichern_schliessen"));
    });
    mainOperations().NewEntry();
    EXPECT_EQ(dump(), QStringList{"Miller 3 PM"});
    EXPECT_EQ(work().RecordCount(), 0);
    EXPECT_FALSE(ContactEdit::instance().isLoaded());
}

} // namespace
} // namespace cardeditor_test
