// The host under a window manager that offers a minimise button on every
// window (openbox): a dialog a plug-in waits on, minimised, comes back at
// once over the host's window and takes the user's keys; once it is
// answered the host goes on. Driven through the X server as a person does.

#include "host/tests/host_journey.h"
#include "platform/forms/application.h"
#include "platform/testsupport/window_manager.h"
#include "plugins/lumagraf/lumagraf.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace minimiseddialog {

using namespace lumagraf;

class HostUnderAWindowManager : public hostjourney::HostJourney {
protected:
    void SetUp() override
    {
        HostJourney::SetUp();
        if (IsSkipped())
            return;
        if (!testsupport::WindowManager::available() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs openbox, xprop and xdotool (scripts/deps.sh installs them)";
        ASSERT_TRUE(m_manager.start()) << "openbox did not take the screen";
    }
    // The host's shown windows, in the order of their ids.
    QStringList shown() const { return sorted(testsupport::shownWindows(hostPid())); }
    static QStringList sorted(QStringList ids)
    {
        ids.sort();
        return ids;
    }
    static QString control(int id) { return QString::number(id); }
    static QString xdotool(const QStringList& words)
    {
        return testsupport::xTool(QStringLiteral("xdotool"), words);
    }
    // The window the host shows besides `before`, once the manager has
    // framed it; empty when none came.
    QString newWindow(const QStringList& before) const
    {
        QString found;
        testsupport::waitUntil(
            [&] {
                for (const QString& id : testsupport::shownWindows(hostPid()))
                    if (!before.contains(id) &&
                        testsupport::xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")})
                            .contains(QStringLiteral("_NET_FRAME_EXTENTS("))) {
                        found = id;
                        return true;
                    }
                return false;
            },
            testsupport::kLongWaitMs, 100);
        return found;
    }

private:
    testsupport::WindowManager m_manager;
};

TEST_F(HostUnderAWindowManager, TheSaveDialogComesBackWhenMinimisedAndTheHostGoesOn)
{
    // The test's own connection to the screen, for its picture.
    forms::ensureApplication();
    QImage photo(80, 60, QImage::Format_RGB32);
    photo.fill(qRgb(40, 120, 200));
    const QString photoPath = home() + QStringLiteral("/photo.png");
    ASSERT_TRUE(photo.save(photoPath));
    ASSERT_TRUE(registrytesting::setRegistryText(registry::suiteKey(QStringLiteral("Lumagraf")),
                                                 QStringLiteral("StartPicture"), photoPath));
    startHost(std::nullopt, home());
    ASSERT_TRUE(enabled(control(IDC_CUT))) << "the start picture is shown";
    QStringList host;
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !(host = shown()).isEmpty(); }, testsupport::kLongWaitMs, 100));

    run({QStringLiteral("click ") + control(IDC_SAVE)});
    const QString dialog = newWindow(host);
    ASSERT_FALSE(dialog.isEmpty()) << "no save dialog shown";
    testsupport::WindowStates states(dialog);
    ASSERT_TRUE(states.seen("Normal")) << states.said().toStdString();
    xdotool({QStringLiteral("windowminimize"), dialog});
    ASSERT_TRUE(states.wentAndCameBack("Iconic", "Normal"))
        << "the save dialog was not minimised or stayed minimised: " << states.said().toStdString();

    // Shown again over the host's window, which stays shown, and holding
    // the keys.
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown() == sorted(QStringList(host) << dialog); },
                                       testsupport::kLongWaitMs, 100))
        << shown().join(u' ').toStdString();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return xdotool({QStringLiteral("getwindowfocus")}).trimmed() == dialog; },
        testsupport::kLongWaitMs, 100))
        << "the keys stay with window " << xdotool({QStringLiteral("getwindowfocus")}).toStdString();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        testsupport::screenshotPath(QStringLiteral("host_save_dialog_back_after_minimise")), "PNG");

    // The user names the file and presses Return: the picture is saved and
    // the dialog gone; the host then takes the next clicks.
    const QString saved = home() + QStringLiteral("/saved.bmp");
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), saved});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(testsupport::waitUntil([&] { return fileBytes(saved).startsWith("BM"); },
                                       testsupport::kLongWaitMs, 100))
        << "the picture was not saved";
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown() == host; }, testsupport::kLongWaitMs, 100));
    run({QStringLiteral("click ") + control(IDC_CUT), QStringLiteral("click ") + control(IDC_DITHER)});
    EXPECT_TRUE(enabled(control(IDC_BRIGHTNESS))) << "the host did not take the clicks after the dialog";
    EXPECT_EQ(closeHost({6}), 0);
}

} // namespace minimiseddialog
