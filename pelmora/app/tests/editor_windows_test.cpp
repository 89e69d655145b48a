// The calendar entry editor opened from the main window of the running
// program, over the real phone image and PIM store: closing it, and a phone
// that refuses a new entry.

#include "program_processes.h"
#include "running_program.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/foundation/errorscode.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/screen.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class EditorWindows : public RunningProgram {
protected:
    static MobileEntry& editor() { return MobileEntry::instance(); }
    static bool editorLoaded() { return forms::loaded::names().contains(QStringLiteral("MobileEntry")); }
    // An editor a step should have closed: the test fails, and the editor
    // goes, so that the test ends.
    static void closeLeftOpen(forms::Form& editor)
    {
        if (!editor.isLoaded())
            return;
        ADD_FAILURE() << editor.Name().toStdString() << " is still open";
        editor.Unload(forms::vbFormCode);
    }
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

// A contact without a name (as a card without names gives it) opened from
// the grid: left unchanged, Esc closes it at once; changed, Esc and the close
// box say why it cannot be saved, No goes back to it and Yes closes it as it
// was, nothing written.
TEST_F(EditorWindows, AContactWithoutANameIsLeftByEscapeAndTheCloseBox)
{
    start();
    const QString card = home() + QStringLiteral("/noname.vcf");
    QFile file(card);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\r\nVERSION:1.0\r\nN:;\r\nTEL;CELL:+49 170 5550100\r\nEND:VCARD\r\n");
    file.close();
    const programs::Ran added = programs::phoneimage({QStringLiteral("add-card"), phoneDir(), card}, home());
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    run("vCardView");
    run("PLMReadMobileCard");
    const int row = gridRow(*prog().ContactGridRecordset, "PhoneMobile", QStringLiteral("+49 170 5550100"));
    ASSERT_GT(row, 0);
    ASSERT_TRUE(rowaccess::text(*prog().ContactGridRecordset, "LastName").isEmpty());
    const QString phoneBefore = phoneDump();
    const auto open = [&](const std::function<void(ContactEdit&)>& step) {
        bool shown = false;
        auto stepper = forms::drive::whenShownModally([]() -> forms::Form& { return ContactEdit::instance(); }, [&] {
            shown = true;
            step(ContactEdit::instance());
            closeLeftOpen(ContactEdit::instance());
        });
        // The row clicked, then the Open tool.
        ASSERT_TRUE(forms::drive::clickCell(main().GridEXCard, row, 3));
        run("PLMOpenEntry");
        EXPECT_TRUE(shown);
        EXPECT_FALSE(ContactEdit::instance().isLoaded());
    };
    open([](ContactEdit& e) {
        ASSERT_TRUE(e.LastNameText.Text().isEmpty());
        forms::drive::typeKey(e, Qt::Key_Escape);
    });
    open([&](ContactEdit& e) {
        e.CityText.SetFocus();
        forms::drive::typeText(e, QStringLiteral("Bonn"));
        ASSERT_EQ(e.CityText.Text(), QStringLiteral("Bonn"));
        const QString why = QStringLiteral("This contact has no name");
        expectBox(why, msgbox::vbNo);
        forms::drive::typeKey(e, Qt::Key_Escape);
        ASSERT_TRUE(e.isLoaded()) << "No goes back to the contact";
        EXPECT_EQ(e.CityText.Text(), QStringLiteral("Bonn"));
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_FALSE(forms::drive::grabBox(boxes.shown().back(), QStringLiteral("editor_contact_without_name_box")).isEmpty());
        EXPECT_FALSE(forms::drive::grabWindow(e, QStringLiteral("editor_contact_without_name")).isEmpty());
        // The close box asks the same; Yes closes the contact as it was.
        expectBox(why, msgbox::vbYes);
        e.window()->close();
    });
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_TRUE(rowaccess::text(*prog().ContactGridRecordset, "City").isEmpty());
    EXPECT_TRUE(boxes.unexpected().empty());
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// Esc leaves the calendar entry editor as its close box does: at once when
// nothing changed (an Esc in the description first takes back its edit),
// after the question to save when something did.
TEST_F(EditorWindows, EscapeClosesTheCalendarEditor)
{
    start();
    run("PLMReadMobileCal");
    run("PLMReadOrganizerCal");
    const int row = calendarRow(QStringLiteral("Buy train tickets"));
    ASSERT_GT(row, 0);
    const QString storeBefore = storeDump();
    const QString phoneBefore = phoneDump();
    const auto open = [&](const std::function<void(MobileEntry&)>& step) {
        bool shown = false;
        auto stepper = forms::drive::whenShownModally([]() -> forms::Form& { return editor(); }, [&] {
            shown = true;
            step(editor());
            closeLeftOpen(editor());
        });
        ASSERT_TRUE(forms::drive::doubleClickCell(main().GridEXCal, row, 7));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(editorLoaded());
    };
    open([](MobileEntry& e) { forms::drive::typeKey(e, Qt::Key_Escape); });
    open([](MobileEntry& e) {
        e.EntryDescriptionText.SetFocus();
        forms::drive::typeText(e, QStringLiteral(" now"));
        forms::drive::typeKey(e, Qt::Key_Escape);
        ASSERT_TRUE(e.isLoaded()) << "the first Esc takes the typing back";
        EXPECT_EQ(e.EntryDescriptionText.Text(), QStringLiteral("Buy train tickets"));
        forms::drive::typeKey(e, Qt::Key_Escape);
    });
    open([&](MobileEntry& e) {
        forms::drive::mouseClick(e.EntryAlarm);
        expectBox(QStringLiteral("Save changes?"), msgbox::vbNo);
        forms::drive::typeKey(e, Qt::Key_Escape);
    });
    EXPECT_EQ(storeDump(), storeBefore);
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace
