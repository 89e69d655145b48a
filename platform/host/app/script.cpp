/*
 * Feeds text commands to the host window from the event loop. start() queues the first step();
 * each step() runs at most one command and queues the next while lines remain, so the window can
 * handle its events in between.
 */
#include "platform/host/app/script.h"

#include "platform/host/services.h"

#include <QTimer>

#include <cstdio>

namespace hostapp {

Script::Script(HostWindow& window, ScriptBoxes& boxes, QStringList lines)
    : m_window(window), m_boxes(boxes), m_lines(std::move(lines))
{
}

void Script::start()
{
    QTimer::singleShot(0, &m_window, [this] { step(); });
}

void Script::step()
{
    int delay = 0;
    while (m_next < m_lines.size()) {
        const QString line = m_lines[m_next++].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first blank splits the line: "print a b" gives the command "print" and the
        // argument "a b".
        const qsizetype blank = line.indexOf(u' ');
        const QString command = line.left(blank < 0 ? line.size() : blank);
        const QString argument = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (command == u"phone") {
            m_window.choosePhone(argument);
        } else if (command == u"nophone") {
            m_window.noPhone();
        } else if (command == u"answer") {
            // toInt() gives 0 for text that is not a number, and that 0 is queued as the answer.
            m_boxes.answers.push_back(argument.toInt());
        } else if (command == u"close") {
            // The window may refuse; the script goes on either way.
            m_window.close();
        } else if (command == u"grab") {
            host::processMessages();
            m_window.grab().save(argument, "PNG");
        } else if (command == u"wait") {
            delay = argument.toInt();
        } else if (command == u"print") {
            std::printf("%s\n", qPrintable(argument));
            std::fflush(stdout);
        } else {
            std::printf("unknown script command: %s\n", qPrintable(line));
            std::fflush(stdout);
        }
        break;
    }
    // The window is the context object, so Qt drops a pending step once the window is destroyed.
    if (m_next < m_lines.size())
        QTimer::singleShot(delay, &m_window, [this] { step(); });
}

} // namespace hostapp
