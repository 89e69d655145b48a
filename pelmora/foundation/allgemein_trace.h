#pragma once
// The trace hooks of the module Allgemein: values handed to an outside trace
// server, reached only while it is already running. A missing server, or a
// failure on either side, makes a hook do nothing.

#include <QString>

#include <memory>

namespace Allgemein {

// The trace server as the hooks call it: a method by name with four texts.
class TraceServer {
public:
    virtual ~TraceServer() = default;
    virtual void invoke(const QString& method, const QString& a, const QString& b, const QString& c,
                        const QString& d) = 0;
};

// The ProgID under which the trace server registers itself.
inline const QString TraceServerProgID = QStringLiteral("Tarvex.Server");

// Running objects by ProgID: a running server registers itself (a test does
// so for it); the look-up answers null for anything not running.
void registerRunningObject(const QString& progId, std::shared_ptr<TraceServer> server);
void revokeRunningObject(const QString& progId);
std::shared_ptr<TraceServer> getRunningObject(const QString& progId);

void TraceDumpItem(const QString& a, const QString& b, const QString& c, const QString& d) noexcept;
void TraceErrorItem(const QString& modul, const QString& proc, const QString& number,
                    const QString& text) noexcept;
void TraceVarItem(const QString& name, const QString& value, const QString& modul,
                  const QString& proc) noexcept;

} // namespace Allgemein
