#pragma once
// What the command-line tools share: their exit codes, their output on
// stdout and stderr, a command refused for the error it raises, and their
// arguments as texts.

#include "platform/errors/vberror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace toolcli {

constexpr int kUsage = 2;   // the command line is wrong
constexpr int kRefused = 1; // the command was refused

// The text on stdout, as UTF-8 (all of it, NUL characters too).
inline void out(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

// The text as a line on stderr; answers the status.
inline int fail(int status, const QString& text)
{
    std::fputs((text + u'\n').toUtf8().constData(), stderr);
    return status;
}

// The usage text on stderr; answers kUsage.
inline int usage(const char* text)
{
    std::fputs(text, stderr);
    return kUsage;
}

// Runs a command (`run` answers its status); an error it raises refuses
// the command with the error's description.
template <class Run> int refusingErrors(Run&& run)
{
    try {
        return run();
    } catch (const vb::Error& e) {
        return fail(kRefused, e.Description);
    }
}

// The program's arguments without its name.
inline QStringList arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace toolcli
