/*
 * Keeps one process-wide table of registered classes and creates objects from it. Registering,
 * revoking and looking up each take the table's single lock for their own duration; creation holds
 * it just long enough to copy the factory out. A second map leads from ProgID to class id and has
 * to change together with the first. The initialisation count is separate: it belongs to the
 * calling thread, and creation does not consult it.
 */
#include "platform/com/object.h"

#include <QHash>

#include <map>
#include <mutex>
#include <new>

namespace com {

namespace {

struct ClassEntry {
    QString progId;
    ClassFactory factory;
    QString serverPath;
};

// Both maps are guarded by lock. A key in byProgId leads to a class that is in classes, so an
// entry leaving classes must give up its key first.
struct ClassTable {
    std::mutex lock;
    std::map<CLSID, ClassEntry> classes;
    QHash<QString, CLSID> byProgId; // case-folded ProgID

    // Call with lock held. The key goes only while it still leads to this class: if A and then B
    // register "X", the key leads to B, and revoking A must leave it there.
    void forgetProgId(const CLSID& clsid)
    {
        const auto it = classes.find(clsid);
        if (it == classes.end() || it->second.progId.isEmpty())
            return;
        const QString key = it->second.progId.toCaseFolded();
        const auto found = byProgId.constFind(key);
        if (found != byProgId.constEnd() && *found == clsid)
            byProgId.remove(key);
    }
};

ClassTable& classTable()
{
    static ClassTable table;
    return table;
}

thread_local int initialiseCount = 0;

} // namespace

void RegisterClassObject(const CLSID& clsid, const QString& progId, ClassFactory factory,
                         const QString& serverPath)
{
    auto& table = classTable();
    std::lock_guard guard(table.lock);
    // Runs before the entry is overwritten, because the old ProgID is read from it; afterwards the
    // old name would go on leading to this class.
    table.forgetProgId(clsid);
    table.classes[clsid] = ClassEntry{progId, std::move(factory), serverPath};
    if (!progId.isEmpty())
        table.byProgId.insert(progId.toCaseFolded(), clsid);
}

void RevokeClassObject(const CLSID& clsid)
{
    auto& table = classTable();
    std::lock_guard guard(table.lock);
    table.forgetProgId(clsid);
    table.classes.erase(clsid);
}

bool IsClassRegistered(const CLSID& clsid)
{
    auto& table = classTable();
    std::lock_guard guard(table.lock);
    return table.classes.count(clsid) != 0;
}

ClassTableSnapshot SnapshotClassTable(const std::vector<CLSID>& clsids)
{
    auto& table = classTable();
    std::lock_guard guard(table.lock);
    ClassTableSnapshot snapshot;
    for (const CLSID& clsid : clsids) {
        const auto it = table.classes.find(clsid);
        if (it == table.classes.end())
            snapshot.entries.emplace_back(clsid, std::nullopt);
        else
            snapshot.entries.emplace_back(
                clsid, ClassRegistration{it->second.progId, it->second.factory, it->second.serverPath});
    }
    return snapshot;
}

void RestoreClassTable(const ClassTableSnapshot& snapshot)
{
    // The lock is taken anew for each entry, since the calls below lock it themselves and
    // std::mutex is not recursive. Other threads can therefore see a half-restored table.
    for (const auto& [clsid, registration] : snapshot.entries) {
        if (registration)
            RegisterClassObject(clsid, registration->progId, registration->factory, registration->serverPath);
        else
            RevokeClassObject(clsid);
    }
}

namespace {

// A text of a class's entry; none when the class is not registered.
std::optional<QString> entryText(const CLSID& clsid, QString ClassEntry::*member)
{
    auto& table = classTable();
    std::lock_guard guard(table.lock);
    const auto it = table.classes.find(clsid);
    if (it == table.classes.end())
        return std::nullopt;
    return it->second.*member;
}

} // namespace

std::optional<QString> RegisteredProgId(const CLSID& clsid)
{
    return entryText(clsid, &ClassEntry::progId);
}

std::optional<QString> RegisteredServerPath(const CLSID& clsid)
{
    return entryText(clsid, &ClassEntry::serverPath);
}

HRESULT CoInitialize()
{
    return ++initialiseCount == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (initialiseCount > 0)
        --initialiseCount;
}

HRESULT CLSIDFromProgID(const QString& progId, CLSID* out)
{
    if (!out)
        return E_INVALIDARG;
    auto& table = classTable();
    std::lock_guard guard(table.lock);
    const auto it = table.byProgId.constFind(progId.toCaseFolded());
    if (progId.isEmpty() || it == table.byProgId.constEnd())
        return CO_E_CLASSSTRING;
    *out = *it;
    return S_OK;
}

HRESULT CoCreateInstance(const CLSID& clsid, const IUnknown* outer, uint32_t clsContext,
                         ComPtr<IUnknown>* out)
{
    (void)clsContext; // every registered class is reachable in every context
    if (!out)
        return E_POINTER;
    // Cleared before the remaining checks, so that no failure leaves the caller with the object it
    // passed in.
    out->reset();
    if (outer)
        return CLASS_E_NOAGGREGATION;
    ClassFactory factory;
    {
        auto& table = classTable();
        std::lock_guard guard(table.lock);
        const auto it = table.classes.find(clsid);
        if (it == table.classes.end())
            return REGDB_E_CLASSNOTREG;
        // A copy, so that the factory stays alive if another thread revokes the class while it
        // runs.
        factory = it->second.factory;
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    // The factory runs unlocked: it may itself create objects.
    HRESULT r = E_FAIL;
    try {
        r = factory(out);
    } catch (const std::bad_alloc&) {
        r = E_OUTOFMEMORY;
    }
    if (Failed(r)) {
        out->reset();
        return r;
    }
    // Success without an object becomes E_FAIL; otherwise the factory's own success code is kept.
    return *out ? r : E_FAIL;
}

HRESULT OleRun(const ComPtr<IUnknown>& object)
{
    return object ? S_OK : E_POINTER;
}

} // namespace com
