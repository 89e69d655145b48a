// The main window's menus as a user works them: every menu and sub-menu
// opened by a mouse click and by Alt and its underlined letter, the grid's
// pop-up menu by the right mouse button, and a command run from each,
// through the window system's events. The program
// starts in this process as its entry starts it, on the demo data.

#include "app_fixture.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/smallwindows/find.h"
#include "pelmora/smallwindows/frmabout.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using forms::drive::By;

class MenuJourney : public AppTest, public ::testing::WithParamInterface<By> {
protected:
    static Main_Form& main() { return Main_Form::instance(); }
    static int rows(const std::shared_ptr<adodb::Recordset>& table) { return table ? table->RecordCount() : 0; }
    static QString caption(const char* band, const char* key)
    {
        return main().ActiveBar21.Bands(QString::fromLatin1(band)).Tools(QString::fromLatin1(key)).Caption();
    }
    // The screen as the user sees it, menus included.
    static void picture(const QString& name)
    {
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        screen.save(testsupport::screenshotPath(name + u'_' + QGuiApplication::platformName()), "PNG");
    }
    void TearDown() override
    {
        forms::drive::escapeMenu();
        forms::drive::escapeMenu();
        if (m_dispatch)
            main().ActiveBar21.ToolClick = m_dispatch;
        AppTest::TearDown();
    }
    void start()
    {
        setNow(QDateTime::currentDateTime());
        ASSERT_EQ(Main_Modul::Main(), Main_Modul::Ok);
        advance(1500);
        ASSERT_TRUE(main().Visible());
        main().Move(0, 0, 15000, 9000);
        // Every command the bar runs is noted on its way to the dispatcher.
        m_dispatch = main().ActiveBar21.ToolClick;
        main().ActiveBar21.ToolClick = [this](forms::Tool& t) {
            ran << t.Key();
            m_dispatch(t);
        };
    }

    QStringList ran;

private:
    std::function<void(forms::Tool&)> m_dispatch;
};

struct Step {
    const char* menu;     // tool of the menu bar; null: the grid's pop-up menu
    const char* menuBand; // the band it opens
    const char* sub;      // a sub-menu's tool in that band, or null
    const char* subBand;
    const char* item; // the command chosen
};

TEST_P(MenuJourney, EveryMenuOpensAndRunsItsCommand)
{
    const By by = GetParam();
    start();
    auto& p = prog();
    std::map<QString, std::function<void()>> before;
    std::map<QString, std::function<void()>> after;
    after["PLMReadMobileCal"] = [&] { EXPECT_EQ(rows(p.CalendarGridRecordset), 15); };
    after["PLMReadOrganizerCal"] = [&] { EXPECT_GT(rows(p.CalendarGridRecordset), 15); };
    // Clearing the phone asks first; No keeps every entry.
    before["PLMClearMobileCal"] = [&] { expectBox(QString(), msgbox::vbNo); };
    after["PLMClearMobileCal"] = [&] { EXPECT_EQ(p.MobileEntryCount, 15); };
    // The transfer menu shows with changes waiting for Save: one queued edit.
    before["PLMTransferCal"] = [&] {
        p.SaveTyp = 2;
        adodb::Recordset& table = *p.CalendarGridRecordset;
        int row = 0;
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
            ++row;
            if (rowaccess::text(table, "Description") == QLatin1String("Buy train tickets"))
                break;
        }
        ASSERT_TRUE(forms::drive::editCell(main().GridEXCal, row, 7, QStringLiteral("Buy ferry tickets")));
        ASSERT_EQ(rows(p.CalendarPendingRecordset), 1);
    };
    after["PLMTransferCal"] = [&] { EXPECT_EQ(rows(p.CalendarPendingRecordset), 0); };
    // Deleting from the grid's pop-up menu asks first; Cancel keeps the entry.
    int entries = 0;
    before["PLMDeleteEntry"] = [&] {
        entries = rows(p.CalendarGridRecordset);
        expectBox(QString(), msgbox::vbCancel);
    };
    after["PLMDeleteEntry"] = [&] { EXPECT_EQ(rows(p.CalendarGridRecordset), entries); };
    after["PLMFindEntry"] = [&] {
        EXPECT_TRUE(Find::instance().isLoaded() && Find::instance().Visible());
        Find::instance().Unload();
    };
    int layout = 0;
    before["PLMSwitchView"] = [&] { layout = main().GridEXCal.View(); };
    after["PLMSwitchView"] = [&] { EXPECT_NE(main().GridEXCal.View(), layout); };
    after["PLMClearWindowCal"] = [&] { EXPECT_EQ(rows(p.CalendarGridRecordset), 0); };
    // The about box closes with Esc, as a dialog does.
    std::unique_ptr<QTimer> escape;
    before["PLMAbout"] = [&] {
        escape = forms::drive::whenShownModally([]() -> forms::Form& { return frmAbout::instance(); }, [] {
            QTest::keyClick(frmAbout::instance().window()->windowHandle(), Qt::Key_Escape);
        });
    };
    after["PLMAbout"] = [&] { EXPECT_FALSE(frmAbout::instance().isShownModally()); };
    after["PLMEnd"] = [&] { EXPECT_FALSE(mainLoaded()); };

    const Step steps[] = {
        {"PLMOrganizer", "PLMOrganizerMenu", "PLMReadMobile", "PLMReadMobileMenu", "PLMReadMobileCal"},
        {"PLMOrganizer", "PLMOrganizerMenu", "PLMReadOrganizer", "PLMReadOrganizerMenu", "PLMReadOrganizerCal"},
        {"PLMOrganizer", "PLMOrganizerMenu", "PLMClearMobile", "PLMClearMobileMenu", "PLMClearMobileCal"},
        {"PLMOrganizer", "PLMOrganizerMenu", "PLMTransfer", "PLMTransferMenu", "PLMTransferCal"},
        {"mnuEntry", "PLMEntryMenu", nullptr, nullptr, "PLMFindEntry"},
        {nullptr, "PLMPopupMenu", nullptr, nullptr, "PLMDeleteEntry"},
        {"PLMExtra", "PLMExtraMenu", nullptr, nullptr, "PLMSwitchView"},
        {"PLMExtra", "PLMExtraMenu", "PLMClearWindow", "PLMClearWindowMenu", "PLMClearWindowCal"},
        {"mnuHelp", "PLMHelpMenu", nullptr, nullptr, "PLMAbout"},
        {"PLMOrganizer", "PLMOrganizerMenu", nullptr, nullptr, "PLMEnd"},
    };
    QStringList chosen;
    for (const Step& s : steps) {
        const QString item = QString::fromLatin1(s.item);
        SCOPED_TRACE(item.toStdString());
        if (before.count(item))
            before[item]();
        // The grid's pop-up menu opens with the right mouse button.
        const By choose = s.menu ? by : By::Mouse;
        QMenu* menu = s.menu ? forms::drive::openMenu(main().ActiveBar21, QStringLiteral("MainMenu"),
                                                      QString::fromLatin1(s.menu), by)
                             : forms::drive::rightClick(main().GridEXCal);
        ASSERT_NE(menu, nullptr) << "the menu did not open";
        EXPECT_TRUE(menu->isVisible());
        if (chosen.isEmpty())
            picture(QStringLiteral("journey_menus_organiser_open"));
        if (s.sub) {
            menu = forms::drive::openSubMenu(menu, caption(s.menuBand, s.sub), by);
            ASSERT_NE(menu, nullptr) << "the sub-menu did not open";
            EXPECT_TRUE(menu->isVisible());
        }
        ASSERT_TRUE(forms::drive::chooseItem(menu, caption(s.sub ? s.subBand : s.menuBand, s.item), choose))
            << "no enabled item";
        chosen << item;
        EXPECT_EQ(forms::drive::openPopup(), nullptr);
        if (after.count(item))
            after[item]();
        if (!mainLoaded())
            break;
    }
    EXPECT_EQ(ran, chosen);
    EXPECT_EQ(chosen.size(), int(std::size(steps)));
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

INSTANTIATE_TEST_SUITE_P(ByMouseAndByKeys, MenuJourney, ::testing::Values(By::Mouse, By::Keys),
                         [](const ::testing::TestParamInfo<By>& info) {
                             return std::string(info.param == By::Mouse ? "Mouse" : "Keys");
                         });

} // namespace
