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

// A new entry for both sides that the phone refuses: the box names the
// phone's result, nothing reaches Outlook, and the phone's side leaves the
// grid as after any failed phone access. The editor keeps the edits but no
// longer offers the phone, whose places are not known now: another Save
// stores the entry in Outlook only and overwrites nothing on the phone.
TEST_F(EditorWindows, APhoneRefusingANewEntryTakesThePhoneSideAway)
{
    start();
    run("PLMReadMobileCal");
    run("PLMReadOrganizerCal");
    ASSERT_GT(prog().MobileEntryCount, 0);
    const QString phoneBefore = phoneDump();
    ASSERT_TRUE(rlx::PhoneImage(phoneDir()).setFaultPlan({QStringLiteral("WriteCalendarEntry hr=ATC_E_MEMORYFULL times=1")}));
    const QString text = QStringLiteral("Dinner with Ana");
    withEditor("PLMNewEntry", [&](MobileEntry& e) {
        e.EntryDescriptionText.setText(text);
        e.EntryAlarm.setValue(0);
        ASSERT_EQ(e.CheckMobile.Value(), 1);
        ASSERT_EQ(e.CheckPIM.Value(), 1);
        expectBox(QStringLiteral("Description:ATC_E_MEMORYFULL"));
        expectBox(QStringLiteral("between Pelmora and the mobile has failed"));
        e.ActiveBar21_ToolClick(e.ActiveBar21.Tools(QStringLiteral("EntrySave")));
        ASSERT_TRUE(e.isLoaded());
        EXPECT_EQ(e.EntryDescriptionText.Text(), text);
        EXPECT_EQ(e.CheckMobile.Value(), 0);
        EXPECT_FALSE(e.CheckMobile.Enabled());
        EXPECT_EQ(prog().MobileCalendarRead, 0);
        EXPECT_EQ(prog().MobileEntryCount, 0);
        adodb::Recordset& t = *prog().CalendarGridRecordset;
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            EXPECT_FALSE(rowaccess::flag(t, "Mobile")) << rowaccess::text(t, "Description").toStdString();
        EXPECT_FALSE(storeDump().contains(text));
        EXPECT_FALSE(forms::drive::grabWindow(e, QStringLiteral("editor_phone_refused_new_entry")).isEmpty());
        e.ActiveBar21_ToolClick(e.ActiveBar21.Tools(QStringLiteral("EntrySave")));
        EXPECT_FALSE(e.isLoaded());
    });
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_EQ(storeDump().count(QStringLiteral("Subject: ") + text), 1);
    const int row = calendarRow(text);
    ASSERT_GT(row, 0);
    EXPECT_TRUE(rowaccess::flag(*prog().CalendarGridRecordset, "PIM"));
    EXPECT_FALSE(rowaccess::flag(*prog().CalendarGridRecordset, "Mobile"));
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().modul, QStringLiteral("ATC"));
}

} // namespace
