#pragma once
// A window manager on the test's X server for the test's time: openbox,
// started and waited for until it manages the screen (the root window names
// its check window, and that window is there), ended with the test. And
// what the server tells of the windows of a program under test: those it
// shows, their properties and the states the manager sets on them.

#include "platform/testsupport/waiting.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace testsupport {

// What an X tool (xprop, xdotool) prints for the words.
inline QString xTool(const QString& program, const QStringList& words)
{
    QProcess tool;
    tool.start(program, words);
    tool.waitForFinished(kLongWaitMs);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}
inline QString xprop(const QStringList& words)
{
    return xTool(QStringLiteral("xprop"), words);
}

// The windows the process `pid` shows on the screen whose name matches
// `name` (any name when empty; the match ignores case).
inline QStringList shownWindows(qint64 pid, const QString& name = {})
{
    QStringList words{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(pid)};
    if (!name.isEmpty())
        words << QStringLiteral("--all") << QStringLiteral("--name") << name;
    QStringList ids;
    for (const QString& line : xTool(QStringLiteral("xdotool"), words).split(u'\n', Qt::SkipEmptyParts))
        ids << line.trimmed();
    return ids;
}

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
        m_manager.waitForFinished(kLongWaitMs);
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
        if (!m_manager.waitForStarted(kLongWaitMs))
            return false;
        return waitUntil(
            [] {
                const QRegularExpression check(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
                const QString id =
                    check.match(xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}))
                        .captured(1);
                return !id.isEmpty() && xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")})
                                            .contains(QStringLiteral("Openbox"));
            },
            kLongWaitMs, 100);
    }

private:
    QProcess m_manager;
};

// Each state (Normal, Iconic) the window manager sets on a window from now
// on, in order, the one it has now first. xprop prints a line for each
// setting but reads the state as it prints it, so a state replaced at once
// prints as the one that replaced it.
class WindowStates {
public:
    explicit WindowStates(const QString& window)
    {
        // Line by line: into a pipe xprop would keep its lines until it ends.
        m_spy.start(QStringLiteral("stdbuf"),
                    {QStringLiteral("-oL"), QStringLiteral("xprop"), QStringLiteral("-spy"),
                     QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
    }
    WindowStates(const WindowStates&) = delete;
    WindowStates& operator=(const WindowStates&) = delete;
    ~WindowStates()
    {
        m_spy.kill();
        m_spy.waitForFinished(kLongWaitMs);
    }

    // Waits for the state `state` set after the one seen last; whether it
    // came.
    bool seen(const char* state)
    {
        const QString line = QStringLiteral("window state: ") + QLatin1String(state);
        return waitUntil(
            [&] {
                m_spy.waitForReadyRead(0);
                m_states += QString::fromLatin1(m_spy.readAllStandardOutput());
                const qsizetype at = m_states.indexOf(line, m_from);
                if (at < 0)
                    return false;
                m_from = at + line.size();
                return true;
            },
            kLongWaitMs, 20);
    }
    // Waits for the window to go to `away` and come back to `back`, after
    // the state seen last: `away` then `back`, or, when it came back before
    // xprop read it, `back` twice.
    bool wentAndCameBack(const char* away, const char* back)
    {
        const QString left = QStringLiteral("window state: ") + QLatin1String(away);
        const QString again = QStringLiteral("window state: ") + QLatin1String(back);
        return waitUntil(
            [&] {
                m_spy.waitForReadyRead(0);
                m_states += QString::fromLatin1(m_spy.readAllStandardOutput());
                qsizetype at = m_states.indexOf(left, m_from);
                at = at < 0 ? m_states.indexOf(again, m_from) : at;
                if (at < 0)
                    return false;
                const qsizetype end = m_states.indexOf(again, at + 1);
                if (end < 0)
                    return false;
                m_from = end + again.size();
                return true;
            },
            kLongWaitMs, 20);
    }
    // Every state set so far, as xprop printed them.
    const QString& said() const { return m_states; }

private:
    QProcess m_spy;
    QString m_states;
    qsizetype m_from = 0;
};

} // namespace testsupport
