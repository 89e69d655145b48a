// The calendar entry editor opened from the main window of the running
// program, over the real phone image and PIM store: closing it, and a phone
// that refuses a new entry.

#include "running_program.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/foundation/errorscode.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/screen.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class EditorWindows : public RunningProgram {
protected:
    static MobileEntry& editor() { return MobileEntry::instance(); }
    static bool editorLoaded() { return forms::loaded::names().contains(QStringLiteral("MobileEntry")); }
    // Runs `step` in the editor once it is shown, while `key` opens it.
    static void withEditor(const char* key, const std::function<void(MobileEntry&)>& step)
    {
        bool shown = false;
        auto stepper = forms::drive::whenShownModally([]() -> forms::Form& { return editor(); }, [&] {
            shown = true;
            step(editor());
        });
        run(key);
        EXPECT_TRUE(shown);
    }
};

// The editor of a new entry closed by its close box while its date field has
// the focus: the field's focus-out comes after the window has gone, and must
// not bring the window back.
TEST_F(EditorWindows, AClosedEditorStaysClosed)
{
    start();
    run("PLMReadMobileCal");
    withEditor("PLMNewEntry", [](MobileEntry& e) {
        e.window()->activateWindow();
        auto* field = e.DTPickerDatum.widget()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // The user types a digit at the end of the date.
        field->end(false);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QCoreApplication::sendEvent(field, &press);
        forms::DoEvents();
        const QPointer<QLineEdit> gone(field);
        e.window()->close();
        // The window system reports the field's focus-out only now, after
        // the window has gone (as an X server may): the field ends its edit.
        ASSERT_FALSE(e.isLoaded());
        ASSERT_FALSE(gone.isNull());
        emit gone->editingFinished();
    });
    for (int i = 0; i < 5; ++i)
        forms::DoEvents();
    EXPECT_FALSE(editorLoaded());
    EXPECT_FALSE(editor().isLoaded());
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

} // namespace
