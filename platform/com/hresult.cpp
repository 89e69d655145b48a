/*
 * Gives results their names, their system texts and their VB errors. The names sit in one table
 * for the whole process, which is filled on first use, can be extended by registerResultName and
 * is searched in both directions under a shared lock. raise does not use the names: it maps the
 * result to an error number, takes the first description that is not empty from a chain of
 * sources, and throws vb::Error.
 */
#include "platform/com/hresult.h"

#include "platform/com/errorinfo.h"
#include "platform/com/phone_results.h"
#include "platform/errors/vberror.h"

#include <QHash>

#include <mutex>
#include <shared_mutex>

namespace com {

namespace {

struct NameTable {
    // Guards names: lookups hold it shared, registration holds it exclusively. The constructor
    // needs no lock, since a function's static is initialised by one thread while others wait.
    std::shared_mutex lock;
    QHash<HRESULT, QString> names;

    NameTable()
    {
        const struct {
            HRESULT code;
            const char* name;
        } builtIn[] = {
            {S_OK, "S_OK"},
            {S_FALSE, "S_FALSE"},
            {E_NOTIMPL, "E_NOTIMPL"},
            {E_NOINTERFACE, "E_NOINTERFACE"},
            {E_POINTER, "E_POINTER"},
            {E_FAIL, "E_FAIL"},
            {E_UNEXPECTED, "E_UNEXPECTED"},
            {E_ACCESSDENIED, "E_ACCESSDENIED"},
            {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
            {E_INVALIDARG, "E_INVALIDARG"},
            {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED"},
            {RPC_E_WRONG_THREAD, "RPC_E_WRONG_THREAD"},
            {RPC_S_SERVER_UNAVAILABLE, "RPC_S_SERVER_UNAVAILABLE"},
            {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
            {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
            {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
            {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
            {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
            {HRESULT_FILE_NOT_FOUND, "HRESULT_FILE_NOT_FOUND"},
        };
        for (const auto& entry : builtIn)
            names.insert(entry.code, QString::fromLatin1(entry.name));
        // insert replaces the value of an existing key, so a name from this list wins over a
        // built-in one for the same code.
        for (const NamedResult& entry : phoneResults())
            names.insert(entry.code, QString::fromLatin1(entry.name));
    }
};

NameTable& nameTable()
{
    static NameTable table;
    return table;
}

QString hexDigits(HRESULT r, int width)
{
    // The cast to unsigned keeps a failure, which is negative, from printing with a minus sign.
    // E_FAIL gives "80004005", and S_FALSE at width 8 gives "00000001".
    return QStringLiteral("%1").arg(static_cast<uint32_t>(r), width, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString resultName(HRESULT r)
{
    auto& table = nameTable();
    {
        // The name is copied into the return value while the lock is still held, so a later
        // registration cannot change it under the caller.
        std::shared_lock guard(table.lock);
        const auto it = table.names.constFind(r);
        if (it != table.names.constEnd())
            return *it;
    }
    return QStringLiteral("0x") + hexDigits(r, 8);
}

// A name registered for a known code replaces the earlier one, built-in names included.
void registerResultName(HRESULT r, const QString& name)
{
    auto& table = nameTable();
    std::unique_lock guard(table.lock);
    table.names.insert(r, name);
}

std::optional<HRESULT> resultFromName(const QString& name)
{
    auto& table = nameTable();
    std::shared_lock guard(table.lock);
    // The table is keyed by code, so finding a name means walking through it. The "0x" form that
    // resultName gives for an unnamed code is not parsed back.
    for (auto it = table.names.constBegin(); it != table.names.constEnd(); ++it)
        if (it.value().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return std::nullopt;
}

// An empty string means there is no text for the result; ErrorMessage and raise both rely on that
// to move on to their next choice.
QString systemMessage(HRESULT r)
{
    switch (r) {
    case S_OK: return QStringLiteral("The operation completed successfully.");
    case E_FAIL: return QStringLiteral("Unspecified error");
    case E_INVALIDARG: return QStringLiteral("The parameter is incorrect.");
    case E_OUTOFMEMORY: return QStringLiteral("Not enough memory is available to complete this operation.");
    case HRESULT_FILE_NOT_FOUND: return QStringLiteral("The system cannot find the file specified.");
    case E_POINTER: return QStringLiteral("Invalid pointer");
    case E_NOINTERFACE: return QStringLiteral("No such interface supported");
    case E_NOTIMPL: return QStringLiteral("Not implemented");
    case E_ACCESSDENIED: return QStringLiteral("Access is denied.");
    case RPC_E_WRONG_THREAD:
        return QStringLiteral(
            "The application called an interface that was marshalled for a different thread.");
    case RPC_S_SERVER_UNAVAILABLE: return QStringLiteral("The RPC server is unavailable.");
    case REGDB_E_CLASSNOTREG: return QStringLiteral("Class not registered");
    default: return {};
    }
}

int32_t vbErrorNumber(HRESULT r)
{
    switch (r) {
    case RPC_S_SERVER_UNAVAILABLE:
    case RPC_E_DISCONNECTED: return vb::err::RemoteServerGone;
    case REGDB_E_CLASSNOTREG:
    case CO_E_CLASSSTRING: return vb::err::CantCreateObject;
    case E_NOINTERFACE: return vb::err::NoSuchInterface;
    // A result without a VB number of its own passes through unchanged, which raise recognises by
    // comparing the two.
    default: return r;
    }
}

void raise(HRESULT r, const QString& source)
{
    const int32_t number = vbErrorNumber(r);
    QString description;
    // Reading the information also clears it for this thread. Only its description is used; the
    // source of the error is the caller's argument.
    if (const auto info = GetErrorInfo())
        description = info->description;
    // Only mapped results take the standard VB text. For E_FAIL the number equals the result, so
    // without error information the description becomes "Unspecified error" from systemMessage.
    if (description.isEmpty() && number != r)
        description = vb::standardDescription(number);
    if (description.isEmpty())
        description = systemMessage(r);
    if (description.isEmpty())
        description = QStringLiteral("Automation error");
    throw vb::Error(number, description, source);
}

} // namespace com
