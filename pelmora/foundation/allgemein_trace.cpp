#include "pelmora/foundation/allgemein_trace.h"

#include <QHash>

namespace Allgemein {

namespace {

QHash<QString, std::shared_ptr<TraceServer>>& runningObjects()
{
    static QHash<QString, std::shared_ptr<TraceServer>> table;
    return table;
}

// Looked up anew on every call; no reference outlives the call.
void traceCall(const QString& method, const QString& a, const QString& b, const QString& c,
               const QString& d) noexcept
{
    try {
        if (const auto server = getRunningObject(TraceServerProgID))
            server->invoke(method, a, b, c, d);
    } catch (...) {
    }
}

} // namespace

void registerRunningObject(const QString& progId, std::shared_ptr<TraceServer> server)
{
    runningObjects().insert(progId.toLower(), std::move(server));
}

void revokeRunningObject(const QString& progId)
{
    runningObjects().remove(progId.toLower());
}

std::shared_ptr<TraceServer> getRunningObject(const QString& progId)
{
    // Nearly always none runs: the hooks of a read of every entry then cost
    // no folded copy of the name.
    const auto& table = runningObjects();
    if (table.isEmpty())
        return nullptr;
    return table.value(progId.toLower());
}

void TraceDumpItem(const QString& a, const QString& b, const QString& c, const QString& d) noexcept
{
    traceCall(QStringLiteral("setDumpItem"), a, b, c, d);
}

void TraceErrorItem(const QString& modul, const QString& proc, const QString& number,
                    const QString& text) noexcept
{
    traceCall(QStringLiteral("setErrorItem"), modul, proc, number, text);
}

void TraceVarItem(const QString& name, const QString& value, const QString& modul,
                  const QString& proc) noexcept
{
    traceCall(QStringLiteral("setVarItem"), name, value, modul, proc);
}

} // namespace Allgemein
