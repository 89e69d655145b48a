#pragma once
// Runs the dde_send client in a process of its own while this process keeps
// serving its events (the source answers from the event loop). Its exit status.

#include "platform/testsupport/waiting.h"

#include <QProcess>
#include <QString>

namespace dde::testing {

inline int sendFromOtherProcess(const QString& program, const QString& address, const QString& command)
{
    QProcess p;
    p.start(program, {address, command});
    if (!p.waitForStarted(testsupport::kLongWaitMs))
        return -1;
    if (!testsupport::waitUntil([&] { return p.state() == QProcess::NotRunning; }))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace dde::testing
