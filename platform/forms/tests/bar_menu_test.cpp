// The bar's menus opened as a person opens them, by mouse and by keyboard,
// while the window's handlers change the bar as menus open and commands run:
// the open menu and the button under the click must stay alive.

#include "platform/forms/bar.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>

#include <memory>

using namespace forms;

namespace {

class MenuWindow : public Form {
public:
    MenuWindow() : Form(QStringLiteral("MenuWindow"))
    {
        // As a main window does: a menu's opening sets its tools' states and
        // lays the bar out again; a command recomputes the tools.
        Bar1.BandOpen = [this](Band& band, int16_t&) {
            opened << band.Key();
            if (band.Key() == QLatin1String("FileMenu"))
                band.Tools(QStringLiteral("Close")).setEnabled(closeEnabled);
            if (growOnOpen && band.Key() == QLatin1String("RecentMenu") && !band.hasTool(QStringLiteral("Three")))
                band.InsertTool(-1, Bar1.Tools(QStringLiteral("Three")));
            Bar1.RecalcLayout();
        };
        Bar1.ToolClick = [this](Tool& t) {
            clicks << t.band()->Key() + u'.' + t.Key();
            if (growOnClick && !Bar1.Bands(QStringLiteral("EditMenu")).hasTool(QStringLiteral("Three")))
                Bar1.Bands(QStringLiteral("EditMenu")).InsertTool(-1, Bar1.Tools(QStringLiteral("Three")));
            Bar1.RecalcLayout();
        };
    }

    void design() override
    {
        Move(0, 0, 9000, 6000);
        struct Item {
            const char* band;
            const char* key;
            const char* caption;
            const char* opens;
        };
        const Item items[] = {
            {"Main", "mnuFile", "&File", "FileMenu"},    {"Main", "mnuEdit", "&Edit", "EditMenu"},
            {"FileMenu", "Open", "&Open", nullptr},      {"FileMenu", "Recent", "&Recent", "RecentMenu"},
            {"FileMenu", "Close", "&Close", nullptr},    {"RecentMenu", "One", "&One", nullptr},
            {"RecentMenu", "Two", "T&wo", nullptr},      {"EditMenu", "Copy", "&Copy", nullptr},
            {"EditMenu", "Paste", "&Paste", nullptr},    {"Tools", "Open", "&Open", nullptr},
        };
        Bar1.AddBand(QStringLiteral("Main"), BandRole::MenuBar);
        for (const char* band : {"FileMenu", "RecentMenu", "EditMenu"})
            Bar1.AddBand(QString::fromLatin1(band), BandRole::Menu);
        Bar1.AddBand(QStringLiteral("Tools"), BandRole::ToolBar);
        int id = 1;
        QStringList made;
        for (const Item& i : items) {
            const QString key = QString::fromLatin1(i.key);
            Tool& t = made.contains(key) ? Bar1.Tools(key) : Bar1.AddTool(id++, key);
            made << key;
            t.setCaption(QString::fromLatin1(i.caption));
            Tool& placed = Bar1.Bands(QString::fromLatin1(i.band)).InsertTool(-1, t);
            if (i.opens)
                placed.setSubBand(QString::fromLatin1(i.opens));
        }
        Bar1.AddTool(id++, QStringLiteral("Three")).setCaption(QStringLiteral("T&hree"));
        Bar1.RecalcLayout();
    }

    Bar Bar1{this, QStringLiteral("ActiveBar21")};
    QStringList opened;
    QStringList clicks;
    bool closeEnabled = true;
    bool growOnOpen = false;
    bool growOnClick = false;
};

class BarMenuTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        w.Show();
    }
    void TearDown() override
    {
        drive::escapeMenu();
        drive::escapeMenu();
        w.Unload();
        TestEnv::TearDown();
    }
    QMenu* open(const char* tool, drive::By by)
    {
        return drive::openMenu(w.Bar1, QStringLiteral("Main"), QString::fromLatin1(tool), by);
    }
    // Whether the menu bar's menu `menu` (by caption), or its sub-menu `sub`,
    // holds an item `item`, as the bar is built now.
    bool holds(const char* menu, const char* sub, const char* item)
    {
        const auto within = [](const QList<QAction*>& actions, const char* caption) -> QAction* {
            for (QAction* a : actions)
                if (a->text() == QLatin1String(caption))
                    return a;
            return nullptr;
        };
        auto* bar = w.Bar1.widget()->findChild<QMenuBar*>();
        QAction* at = bar ? within(bar->actions(), menu) : nullptr;
        if (at && sub)
            at = at->menu() ? within(at->menu()->actions(), sub) : nullptr;
        return at && at->menu() && within(at->menu()->actions(), item);
    }
    MenuWindow w;
};

struct Path {
    const char* name;
    drive::By by;
    const char* menu;
    const char* sub; // caption of a sub-menu on the way, or null
    const char* item;
    const char* clicked;
};

const Path kPaths[] = {
    {"file open by mouse", drive::By::Mouse, "mnuFile", nullptr, "&Open", "FileMenu.Open"},
    {"file open by keys", drive::By::Keys, "mnuFile", nullptr, "&Open", "FileMenu.Open"},
    {"recent two by mouse", drive::By::Mouse, "mnuFile", "&Recent", "T&wo", "RecentMenu.Two"},
    {"recent one by keys", drive::By::Keys, "mnuFile", "&Recent", "&One", "RecentMenu.One"},
    {"edit paste by mouse", drive::By::Mouse, "mnuEdit", nullptr, "&Paste", "EditMenu.Paste"},
    {"edit copy by keys", drive::By::Keys, "mnuEdit", nullptr, "&Copy", "EditMenu.Copy"},
};

// Every menu and sub-menu opens, by mouse and by keyboard, with its opening
// handler laying the bar out again, and runs its command.
TEST_F(BarMenuTest, MenusOpenAndRunTheirCommandsWhileTheBarIsLaidOutAgain)
{
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        w.clicks.clear();
        QMenu* menu = open(p.menu, p.by);
        ASSERT_NE(menu, nullptr);
        if (p.sub) {
            menu = drive::openSubMenu(menu, QString::fromLatin1(p.sub), p.by);
            ASSERT_NE(menu, nullptr);
        }
        ASSERT_TRUE(drive::chooseItem(menu, QString::fromLatin1(p.item), p.by));
        EXPECT_EQ(w.clicks, QStringList{QString::fromLatin1(p.clicked)});
        EXPECT_EQ(drive::openPopup(), nullptr);
    }
    EXPECT_TRUE(w.opened.contains(QStringLiteral("FileMenu")));
    EXPECT_TRUE(w.opened.contains(QStringLiteral("RecentMenu")));
    EXPECT_TRUE(w.opened.contains(QStringLiteral("EditMenu")));
}

// A state set while the menu opens shows in that menu: a tool disabled there
// cannot be chosen.
TEST_F(BarMenuTest, StateSetWhileAMenuOpensShowsInIt)
{
    w.closeEnabled = false;
    QMenu* menu = open("mnuFile", drive::By::Keys);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(drive::chooseItem(menu, QStringLiteral("&Close"), drive::By::Mouse));
    drive::escapeMenu();
    w.closeEnabled = true;
    menu = open("mnuFile", drive::By::Mouse);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(drive::chooseItem(menu, QStringLiteral("&Close"), drive::By::Mouse));
    EXPECT_EQ(w.clicks, QStringList{QStringLiteral("FileMenu.Close")});
}

// A rebuild waiting for an open menu to close is dropped with its bar: the
// window's widgets are deleted later than the bar, and what the bar queued on
// them must not reach it after it has gone.
TEST_F(BarMenuTest, ARebuildWaitingForAMenuGoesWithItsBar)
{
    auto other = std::make_unique<MenuWindow>();
    other->growOnOpen = true;
    other->Show();
    QMenu* menu = drive::openMenu(other->Bar1, QStringLiteral("Main"), QStringLiteral("mnuFile"), drive::By::Mouse);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(drive::openSubMenu(menu, QStringLiteral("&Recent"), drive::By::Keys), nullptr);
    other->Unload();
    other.reset();
    // Events and timers run as a test's waiting for a window runs them: the
    // unloaded window's widgets are not deleted meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    drive::escapeMenu();
    drive::escapeMenu();
}

// A tool added while a menu opens, or by a command chosen in a menu, takes
// its place once the menu has closed; the open menu is not pulled away.
TEST_F(BarMenuTest, ToolsAddedWhileAMenuIsInUseShowOnceItHasClosed)
{
    w.growOnOpen = true;
    QMenu* menu = open("mnuFile", drive::By::Mouse);
    ASSERT_NE(menu, nullptr);
    QMenu* recent = drive::openSubMenu(menu, QStringLiteral("&Recent"), drive::By::Keys);
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isVisible());
    ASSERT_TRUE(drive::chooseItem(recent, QStringLiteral("&One"), drive::By::Keys));
    ASSERT_TRUE(testsupport::waitUntil([&] { return holds("&File", "&Recent", "T&hree"); }))
        << "the tool added while the menu opened never took its place";
    menu = open("mnuFile", drive::By::Keys);
    ASSERT_NE(menu, nullptr);
    recent = drive::openSubMenu(menu, QStringLiteral("&Recent"), drive::By::Mouse);
    ASSERT_NE(recent, nullptr);
    ASSERT_TRUE(drive::chooseItem(recent, QStringLiteral("T&hree"), drive::By::Mouse));

    w.growOnClick = true;
    menu = open("mnuEdit", drive::By::Mouse);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(drive::chooseItem(menu, QStringLiteral("&Copy"), drive::By::Mouse));
    ASSERT_TRUE(testsupport::waitUntil([&] { return holds("&Edit", nullptr, "T&hree"); }))
        << "the tool added by the command never took its place";
    menu = open("mnuEdit", drive::By::Keys);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(drive::chooseItem(menu, QStringLiteral("T&hree"), drive::By::Keys));
    EXPECT_EQ(w.clicks, (QStringList{QStringLiteral("RecentMenu.One"), QStringLiteral("RecentMenu.Three"),
                                     QStringLiteral("EditMenu.Copy"), QStringLiteral("EditMenu.Three")}));
}

} // namespace
