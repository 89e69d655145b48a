// Drop-down lists and calendars of the running program, opened and left as
// a user does: by the keyboard (Alt+Down) and by a click on the arrow, left
// by Escape or by a choice. What a list shows is whole, and leaving it
// without a choice changes nothing.

#include "running_program.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/options/einstellungen.h"
#include "platform/forms/datecontrol.h"
#include "platform/testsupport/waiting.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class DropDowns : public RunningProgram {
protected:
    // The list or calendar that opened, once it is shown.
    static QWidget* openedPopup()
    {
        EXPECT_TRUE(testsupport::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        return QApplication::activePopupWidget();
    }
    static void escape(QWidget* popup)
    {
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_TRUE(testsupport::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
    enum class By { Keys, Mouse };
    // Opens a combo box's list as a user does; the list shown.
    static QAbstractItemView* openList(forms::ComboBox& box, By by)
    {
        auto* combo = static_cast<QComboBox*>(box.widget());
        combo->setFocus();
        if (by == By::Keys) {
            QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        } else {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect arrow =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
            QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
        }
        QWidget* popup = openedPopup();
        return popup ? popup->findChild<QAbstractItemView*>() : nullptr;
    }
    // A click on a check box's or option's box, as a user ticks it.
    static void clickIndicator(forms::Control& control)
    {
        auto* button = static_cast<QAbstractButton*>(control.widget());
        QStyleOptionButton option;
        option.initFrom(button);
        const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
        const QRect box = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, {}, box.center());
    }
    // Opens a date control's calendar by a click on its arrow.
    static QWidget* openCalendar(forms::DateControl& date)
    {
        auto* arrow = date.widget()->findChild<QToolButton*>(QStringLiteral("dropDown"));
        EXPECT_NE(arrow, nullptr);
        if (!arrow)
            return nullptr;
        QTest::mouseClick(arrow, Qt::LeftButton);
        return openedPopup();
    }
    // The calendar shows whole: it fits its drop-down, at its own size at least.
    static void expectWholeCalendar(QWidget* popup, const QString& picture)
    {
        ASSERT_NE(popup, nullptr);
        const auto* calendar = popup->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        EXPECT_GE(popup->width(), 197);
        EXPECT_GE(calendar->width(), calendar->minimumSizeHint().width());
        EXPECT_GE(calendar->height(), calendar->minimumSizeHint().height());
        EXPECT_TRUE(popup->rect().contains(calendar->geometry()))
            << popup->width() << "x" << popup->height() << " holds the calendar at " << calendar->geometry().x() << ","
            << calendar->geometry().y() << " " << calendar->width() << "x" << calendar->height();
        popup->grab().save(testsupport::screenshotPath(picture), "PNG");
        escape(popup);
    }
};

// The calendar editor's two time lists, opened by Alt+Down and by the
// mouse and left with Escape, keep the times the entry has; a time picked
// from the list is the one the entry is saved with.
TEST_F(DropDowns, TheEditorsTimeListsChangeATimeOnlyWhenOneIsPicked)
{
    start();
    run("PLMReadMobileCal");
    // Before ten in the morning: the lists offer ten o'clock first.
    setNow(QDateTime(QDate::currentDate(), QTime(9, 40)));
    const QString entry = QStringLiteral("Call the insurance");
    const int row = calendarRow(entry);
    ASSERT_GT(row, 0);
    const QString startBefore = rowaccess::text(*prog().CalendarGridRecordset, "StartTime");
    ASSERT_NE(startBefore, QStringLiteral("10:00"));
    main().GridEXCal.setRow(row);
    QString picked, endBefore;
    bool edited = false;
    const auto editor = forms::drive::whenShownModally([]() -> forms::Form& { return MobileEntry::instance(); }, [&] {
        edited = true;
        MobileEntry& e = MobileEntry::instance();
        e.window()->activateWindow();
        endBefore = e.EndTime.Text();
        ASSERT_EQ(e.StartTime.Text(), startBefore);
        for (forms::ComboBox* box : {&e.StartTime, &e.EndTime}) {
            for (By by : {By::Keys, By::Mouse}) {
                SCOPED_TRACE(box->Name().toStdString() + (by == By::Keys ? " by Alt+Down" : " by the mouse"));
                const QString before = box->Text();
                QAbstractItemView* list = openList(*box, by);
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(list->model()->rowCount(), 48);
                EXPECT_EQ(box->Text(), before);
                escape(list);
                EXPECT_EQ(box->Text(), before);
            }
        }
        // The start picked by the keys: the list stands on the entry's own
        // time, the next half hour is one key down.
        QAbstractItemView* list = openList(e.StartTime, By::Keys);
        ASSERT_NE(list, nullptr);
        picked = list->model()->index(list->currentIndex().row() + 1, 0).data().toString();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(testsupport::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(e.StartTime.Text(), picked);
        forms::drive::grabWindow(e, QStringLiteral("caleditor_time_picked"));
        ASSERT_TRUE(forms::drive::clickTool(e.ActiveBar21, QStringLiteral("EntryTools"), QStringLiteral("EntrySave")));
    });
    run("PLMOpenEntry");
    ASSERT_TRUE(edited);
    EXPECT_EQ(picked, QTime::fromString(startBefore, QStringLiteral("hh:mm")).addSecs(30 * 60).toString(QStringLiteral("hh:mm")));
    const int saved = calendarRow(entry);
    ASSERT_GT(saved, 0);
    EXPECT_EQ(rowaccess::text(*prog().CalendarGridRecordset, "StartTime"), picked);
    EXPECT_TRUE(phoneDump().contains(QStringLiteral("T%1%200").arg(picked.left(2), picked.mid(3, 2))))
        << phoneDump().toStdString();
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// Every date picker's drop-down calendar shows whole: the options' pages
// and the main window's date range, each opened by a click on its arrow.
TEST_F(DropDowns, DatePickersOpenAWholeCalendar)
{
    start();
    // The main window's date range.
    run("PLMCalendar");
    ASSERT_TRUE(main().StartCalendarFrame.Visible());
    expectWholeCalendar(openCalendar(main().StartDatePicker), QStringLiteral("date_range_calendar"));
    expectWholeCalendar(openCalendar(main().EndDatePicker), QStringLiteral("date_range_end_calendar"));
    main().CalCommandCancel.setValue(true);

    // The options: removal and sync pages, reached by their boxes and tabs.
    bool shown = false;
    const auto options = forms::drive::whenShownModally([]() -> forms::Form& { return Einstellungen::instance(); }, [&] {
        shown = true;
        Einstellungen& d = Einstellungen::instance();
        const struct {
            forms::CheckBox* box;
            int tab;
            forms::DateControl* date;
            const char* picture;
        } pages[] = {
            {&d.autodel_check, 1, &d.DTPicker1, "options_autodelete_calendar"},
            {&d.sync_check, 4, &d.von_date, "options_sync_calendar"},
        };
        auto* tabs = d.SSTab1.widget()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        for (const auto& page : pages)
            if (page.box->Value() == 0)
                clickIndicator(*page.box);
        for (const auto& page : pages) {
            SCOPED_TRACE(page.picture);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page.tab).center());
            ASSERT_TRUE(testsupport::waitUntil([&] { return page.date->widget()->isVisible(); }));
            if (page.date == &d.von_date)
                clickIndicator(d.Einträge_von_bis_Option);
            ASSERT_TRUE(page.date->widget()->isEnabled());
            expectWholeCalendar(openCalendar(*page.date), QString::fromLatin1(page.picture));
        }
        d.cmdcancel.setValue(true);
    });
    run("PLMComSettings");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

} // namespace
