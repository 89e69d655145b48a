#pragma once
// A window manager on the test's X server for the test's time: openbox,
// started and waited for until it manages the screen (the root window names
// its check window, and that window is there), ended with the test.

#include "platform/testsupport/waiting.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager()
    {
        if (m_manager.state() == QProcess::NotRunning)
            return;
        m_manager.terminate();
        m_manager.waitForFinished(testsupport::kLongWaitMs);
    }

    // Whether openbox and xprop are there to start.
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty();
    }

    // True once openbox manages the screen.
    bool start()
    {
        m_manager.start(QStringLiteral("openbox"), {});
        if (!m_manager.waitForStarted(testsupport::kLongWaitMs))
            return false;
        return testsupport::waitUntil(
            [] {
                const QRegularExpression check(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
                const QString id =
                    check.match(xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})).captured(1);
                return !id.isEmpty() && xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")})
                                            .contains(QStringLiteral("Openbox"));
            },
            testsupport::kLongWaitMs, 100);
    }

    // What xprop prints for the words.
    static QString xprop(const QStringList& words)
    {
        QProcess tool;
        tool.start(QStringLiteral("xprop"), words);
        tool.waitForFinished(testsupport::kLongWaitMs);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

private:
    QProcess m_manager;
};
