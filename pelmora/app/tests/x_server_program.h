#pragma once
// The program on a real X server (the xvfb run of the window journeys;
// skipped offscreen), driven through the server as a person drives it:
// xdotool moves the pointer, clicks and types, and the events reach the
// shown windows as a user's do; with a window manager (openbox) for the
// tests that need one.

#include "running_program.h"

#include "pelmora/smallwindows/find.h"
#include "platform/testsupport/waiting.h"
#include "platform/testsupport/window_manager.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// The desktop's HOME for the test's time, so that a print proposed in the
// user's documents lands in the test's folder.
class UserHome {
public:
    explicit UserHome(const QString& path) : m_old(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        QDir().mkpath(path);
        qputenv("HOME", path.toLocal8Bit());
        // No user-dirs file of the real user names the documents folder.
        qputenv("XDG_CONFIG_HOME", (path + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~UserHome()
    {
        qputenv("HOME", m_old);
        if (m_oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

private:
    QByteArray m_old;
    QByteArray m_oldConfig;
};

class OnTheXServer : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs an X server (the xcb platform) and xdotool";
    }

    // Runs xdotool to its end while this program goes on taking its events,
    // then has the events it sent handled: the X server has them once the
    // tool has ended, and a round trip to it brings them in.
    static void xdotool(const QStringList& words)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), words);
        ASSERT_TRUE(tool.waitForStarted(testsupport::kLongWaitMs));
        testsupport::waitUntil([&] { return tool.state() == QProcess::NotRunning; });
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        QGuiApplication::sync();
    }
    static void key(const char* keys) { xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}); }
    static void type(const QString& text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}); }
    // The window that holds the X server's keyboard focus: xdotool's keys
    // go there.
    static WId xFocus()
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        testsupport::waitUntil([&] { return tool.state() == QProcess::NotRunning; });
        return tool.readAllStandardOutput().trimmed().toULongLong();
    }
    // `window` active and holding the X server's keyboard focus: keys typed
    // now reach it. The program can see itself active before the server has
    // done with an earlier change of focus.
    static void waitForKeys(QWidget* window)
    {
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kLongWaitMs));
        ASSERT_TRUE(testsupport::waitUntil([&] { return xFocus() == window->winId(); }))
            << "the X server's keyboard focus stays on window " << xFocus();
    }
    // The main window active, as after the user's click on it (the
    // fixture's helpers call the form of the fixture a test runs in).
    virtual void activate()
    {
        main().window()->activateWindow();
        waitForKeys(main().window());
    }
    // A click of the pointer on the middle of a cell (rows and columns from 1).
    static void clickCell(forms::Grid& grid, int row, int col)
    {
        grid.MakeRowVisible(row, col);
        QTableView* view = grid.view();
        const QModelIndex index = view->model()->index(row - 1, col - 1);
        const auto inView = [&] { return view->viewport()->rect().contains(view->visualRect(index).center()); };
        ASSERT_TRUE(testsupport::waitUntil(inView)) << "the cell did not come into view";
        const QPoint at = view->viewport()->mapToGlobal(view->visualRect(index).center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    // A second click on the same cell, after the double-click time: the
    // view takes it for a click on the selected cell, which opens it once
    // the double-click time has passed again (when editing is allowed).
    static void clickSelectedCell(forms::Grid& grid, int row, int col)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        clickCell(grid, row, col);
        testsupport::letTimersRun(QApplication::doubleClickInterval());
    }
    // The cell editor open in the grid, null when none is.
    static QLineEdit* editor(forms::Grid& grid)
    {
        auto* open = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return open && grid.view()->isAncestorOf(open) ? open : nullptr;
    }
    static QString cell(forms::Grid& grid, int row, int col)
    {
        return grid.view()->model()->index(row - 1, col - 1).data().toString();
    }
    static int queued() { return rows(prog().CalendarPendingRecordset) + rows(prog().ContactPendingRecordset); }
    // Starts the program with both sides of both views read, the main
    // window active.
    void startWithBothViewsRead()
    {
        start();
        run("PLMReadMobileCal");
        run("PLMReadOrganizerCal");
        run("vCardView");
        run("PLMReadMobileCard");
        run("PLMReadOrganizerCard");
        run("vCalView");
        activate();
    }
    // The started program with the store's calendar read, its search window
    // opened from the active main window and holding the keys.
    Find& startAndSearch()
    {
        start();
        run("PLMReadOrganizerCal");
        activate();
        run("PLMFindEntry");
        Find& search = Find::instance();
        EXPECT_TRUE(search.Visible());
        waitForKeys(search.window());
        return search;
    }
};

// The same under a window manager (openbox): it frames the windows, keeps
// some above others and minimises them from their title bars.
class UnderAWindowManager : public OnTheXServer {
protected:
    void SetUp() override
    {
        OnTheXServer::SetUp();
        if (IsSkipped())
            return;
        if (!testsupport::WindowManager::available())
            GTEST_SKIP() << "needs openbox (scripts/deps.sh installs it)";
        ASSERT_TRUE(m_manager.start()) << "openbox did not take the screen";
    }
    // The main window active, as after the user's click on it: the window
    // manager is asked as a task bar asks it, since it may pass over the
    // program's own request when no input of the user came before it. Asked
    // again until the window is active: a manager still taking the window in
    // (a loaded machine) drops a request that came too soon.
    void activate() override
    {
        QWidget* window = main().window();
        const bool active = testsupport::waitUntil(
            [&] {
                if (window->isActiveWindow())
                    return true;
                window->activateWindow();
                xdotool({QStringLiteral("windowactivate"), QString::number(window->winId())});
                return window->isActiveWindow();
            },
            testsupport::kLongWaitMs, 500);
        ASSERT_TRUE(active) << "the window manager did not make the main window active";
        waitForKeys(window);
    }
    // The X server's state of a window (Normal, Iconic) as the manager set it.
    static QString xState(QWidget* window)
    {
        const QString said = testsupport::xprop(
            {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_STATE")});
        const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
        return state.match(said).captured(1);
    }
    // The managed windows from the bottom to the top.
    static QStringList stacking()
    {
        const QString said =
            testsupport::xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QStringList ids;
        for (const QString& id : said.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
            ids << QString::number(id.trimmed().toULongLong(nullptr, 16));
        return ids;
    }
    // The whole screen as the user sees it.
    static void screenPicture(const QString& name)
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(testsupport::screenshotPath(name), "PNG");
    }
    // Minimises `window` as its title bar's button does: whether the window
    // manager minimised it (`minimised`) and whether it came back, shown as
    // before with the main window that went along (`back`). The screen as
    // the user sees it then is the picture `picture`.
    static void minimiseAndLookBack(QWidget* window, const QString& picture, bool& minimised, bool& back)
    {
        minimised = false;
        struct Seen : QObject {
            bool* minimised;
            explicit Seen(bool* m) : minimised(m) {}
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::WindowStateChange && static_cast<QWidget*>(o)->isMinimized())
                    *minimised = true;
                return false;
            }
        } seen(&minimised);
        window->installEventFilter(&seen);
        xdotool({QStringLiteral("windowminimize"), QString::number(window->winId())});
        testsupport::waitUntil([&] { return minimised; });
        back = testsupport::waitUntil([&] {
            return window->isVisible() && !window->isMinimized() && xState(window) == QLatin1String("Normal") &&
                   xState(main().window()) == QLatin1String("Normal");
        });
        window->removeEventFilter(&seen);
        // Drawn again, as the user sees them: the grid too, no longer black.
        for (QWidget* shown : {main().window(), window}) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shown, testsupport::kLongWaitMs));
            shown->repaint();
        }
        QWidget* grid = main().GridEXCal.view()->viewport();
        const QPoint inGrid = grid->mapToGlobal(QPoint(grid->width() - 5, grid->height() - 5));
        testsupport::waitUntil([&] {
            return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixel(inGrid) != qRgb(0, 0, 0);
        });
        screenPicture(picture);
    }

private:
    testsupport::WindowManager m_manager;
};
