#include "host/app/script.h"

#include "host/app/scriptinput.h"
#include "platform/host/services.h"

#include <QThread>
#include <QTimer>

#include <cstdio>

namespace hostapp {

Script::Script(HostWindow& window, ScriptBoxes& boxes, QStringList lines)
    : m_window(window), m_boxes(boxes), m_lines(std::move(lines))
{
}

void Script::start()
{
    schedule(0);
}

void Script::append(const QStringList& lines)
{
    m_lines += lines;
    if (!m_scheduled)
        schedule(0);
}

void Script::schedule(int delay)
{
    m_scheduled = true;
    QTimer::singleShot(delay, &m_window, [this] {
        m_scheduled = false;
        step();
    });
}

void Script::step()
{
    // A command that lets the program run (a picture, a click) does not run
    // the next one inside it; only a dialog's own event loop does.
    QThread* thread = QThread::currentThread();
    if (m_running && thread->loopLevel() <= m_runningLevel) {
        schedule(10);
        return;
    }
    while (m_next < m_lines.size()) {
        const QString line = m_lines[m_next++].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype blank = line.indexOf(u' ');
        const QString command = line.left(blank < 0 ? line.size() : blank);
        const QString argument = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        // The next command is due before this one runs: one that opens a
        // modal dialog returns only when the dialog closes, and the commands
        // after it are what closes it.
        schedule(command == u"wait" ? argument.toInt() : 0);
        const bool outerRunning = m_running;
        const int outerLevel = m_runningLevel;
        m_running = true;
        m_runningLevel = thread->loopLevel();
        run(line, command, argument);
        m_running = outerRunning;
        m_runningLevel = outerLevel;
        return;
    }
}

void Script::run(const QString& line, const QString& command, const QString& argument)
{
    if (command == u"phone") {
        m_window.choosePhone(argument);
    } else if (command == u"nophone") {
        m_window.noPhone();
    } else if (command == u"answer") {
        m_boxes.answers.push_back(argument.toInt());
    } else if (command == u"close") {
        // The window may refuse; the script goes on either way.
        m_window.close();
    } else if (command == u"grab") {
        host::processMessages();
        shownWindow(&m_window)->grab().save(argument, "PNG");
    } else if (command == u"wait") {
    } else if (command == u"print") {
        std::printf("%s\n", qPrintable(argument));
        std::fflush(stdout);
    } else if (isInputCommand(command)) {
        const QString failed = runInputCommand(
            command, argument.split(u' ', Qt::SkipEmptyParts),
            {m_window.currentPage(), m_window.tabBar()});
        if (!failed.isEmpty()) {
            std::printf("script: %s: %s\n", qPrintable(line), qPrintable(failed));
            std::fflush(stdout);
        }
    } else {
        std::printf("unknown script command: %s\n", qPrintable(line));
        std::fflush(stdout);
    }
}

} // namespace hostapp
