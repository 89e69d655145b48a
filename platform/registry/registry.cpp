#include "platform/registry/registry.h"

#include "platform/registry/registry_format.h"
#include "platform/registry/registry_lock.h"
#include "platform/system/paths.h"

#include <QFile>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace registry {

namespace {

constexpr uint32_t kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;
constexpr std::chrono::milliseconds kLockWait{10000};

struct Value {
    QString name;
    uint32_t type = REG_NONE;
    QByteArray data;
};

struct Key {
    QString name;   // last path segment as created; the root's name for a root
    QString parent; // id of the parent key; empty for a root
    QString className;
    Access access = Access::Full;
    std::vector<Value> values;
    QHash<QString, size_t> valueIndex; // lower-case name -> position
    std::vector<QString> children;     // ids in creation order
    qsizetype depth = 0;               // levels below the root
};

struct Handle {
    QString id;
    uint32_t rights = 0;
};

struct FileIdentity {
    bool exists = false;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 mtimeSec = 0;
    long mtimeNsec = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct Fault {
    Operation operation;
    int32_t code;
    int skip;
};

const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};

struct Store {
    std::mutex mutex;
    QString path;
    FileIdentity identity;
    QHash<QString, Key> keys;
    QHash<HKEY, Handle> handles;
    HKEY nextHandle = 0x100;
    std::vector<Fault> faults;
    QString damage;  // why the file could not be read whole; empty when it could
    QString problem; // why the last call failed for the file; empty otherwise
    std::chrono::milliseconds lockWait = kLockWait;

    QString rootId(HKEY root) const { return rootName(root); }
    const Key& key(const QString& id) const { return *keys.constFind(id); }

    void clear()
    {
        keys.clear();
        for (HKEY root : kRoots) {
            Key k;
            k.name = rootName(root);
            keys.insert(k.name, k);
        }
    }

    static FileIdentity identityOf(const QString& file)
    {
        FileIdentity id;
        struct stat st {};
        const QByteArray native = QFile::encodeName(file);
        if (::stat(native.constData(), &st) != 0)
            return id;
        id.exists = true;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.mtimeSec = st.st_mtim.tv_sec;
        id.mtimeNsec = st.st_mtim.tv_nsec;
        return id;
    }

    // Adopt a changed state folder, or re-read a file another process wrote.
    void sync()
    {
        const QString current = storePath();
        if (current != path) {
            path = current;
            handles.clear();
            faults.clear();
            identity = FileIdentity{};
            load();
            return;
        }
        if (identityOf(path) != identity)
            load();
    }

    void load()
    {
        clear();
        damage.clear();
        identity = identityOf(path);
        if (!identity.exists)
            return;
        QFile file(path);
        std::vector<format::FileKey> parsed;
        QString why;
        if (!file.open(QIODevice::ReadOnly))
            why = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        else if (!format::parse(file.readAll(), parsed, why))
            why = QStringLiteral("it is damaged, %1").arg(why);
        if (!why.isEmpty()) {
            // Nothing of a file read in part: no call works on it, so no
            // save can replace it with the part that was read.
            damage = QStringLiteral("registry file %1 is left untouched: %2").arg(path, why);
            return;
        }
        for (format::FileKey& fk : parsed) {
            const QString id = ensure(rootId(fk.root), fk.segments);
            Key& k = keys[id];
            k.className = fk.className;
            k.access = fk.access;
            for (format::FileValue& v : fk.values)
                setValue(k, v.name, v.type, v.data);
        }
    }

    // Writes the whole state; on failure the state of the file is read back,
    // so that memory never holds a change the file lacks.
    int32_t save()
    {
        int32_t code = ERROR_WRITE_FAULT;
        QByteArray out = format::begin();
        forEachKey([&](const Key& k, const QString& fullPath) {
            format::appendKey(out, fullPath, k.className, k.access);
            for (const Value& v : k.values)
                format::appendValue(out, v.name, v.type, v.data);
        });
        format::end(out);
        QString why;
        if (faulted(Operation::Save, code) || !platform::writeFileAtomically(path, out, &why)) {
            problem = QStringLiteral("registry file %1 was not written: %2")
                          .arg(path, why.isEmpty() ? QStringLiteral("error %1").arg(code) : why);
            load(); // the file still holds the old state
            return code;
        }
        identity = identityOf(path);
        return ERROR_SUCCESS;
    }

    // Visits every key that the file and the listing show (all below the
    // roots, and a root with values), depth first in creation order, with its
    // full path. Iterative, so that no depth can exhaust the stack.
    template <class F> void forEachKey(F&& visit) const
    {
        struct Item {
            QString id;
            QString path;
        };
        std::vector<Item> stack;
        for (auto it = std::rbegin(kRoots); it != std::rend(kRoots); ++it)
            stack.push_back(Item{rootId(*it), rootName(*it)});
        while (!stack.empty()) {
            const Item item = std::move(stack.back());
            stack.pop_back();
            const Key& k = key(item.id);
            if (!k.parent.isEmpty() || !k.values.empty())
                visit(k, item.path);
            for (auto c = k.children.rbegin(); c != k.children.rend(); ++c)
                stack.push_back(Item{*c, item.path + u'\\' + key(*c).name});
        }
    }

    static QStringList segments(const QString& path) { return path.split(u'\\', Qt::SkipEmptyParts); }

    // The id of the key `segs` below `base`, built in one pass; `ends`, when
    // given, receives where each level's id ends in it.
    static QString descendantId(const QString& base, const QStringList& segs,
                                std::vector<qsizetype>* ends = nullptr)
    {
        QString id = base;
        for (const QString& seg : segs) {
            id += u'\\';
            id += seg.toLower();
            if (ends)
                ends->push_back(id.size());
        }
        return id;
    }

    // Creates every missing key of `segs` below `base`; returns the id of the
    // last. The deepest existing key is searched from the end, so that a
    // file written parents first loads in time linear in its size.
    QString ensure(const QString& base, const QStringList& segs)
    {
        std::vector<qsizetype> ends;
        const QString full = descendantId(base, segs, &ends);
        size_t have = ends.size();
        while (have > 0 && !keys.contains(have == ends.size() ? full : full.left(ends[have - 1])))
            --have;
        QString parent = have == 0 ? base : full.left(ends[have - 1]);
        for (size_t i = have; i < ends.size(); ++i) {
            const QString next = i + 1 == ends.size() ? full : full.left(ends[i]);
            Key k;
            k.name = segs[static_cast<qsizetype>(i)];
            k.parent = parent;
            k.depth = keys[parent].depth + 1;
            keys.insert(next, k);
            keys[parent].children.push_back(next);
            parent = next;
        }
        return parent;
    }

    static void setValue(Key& k, const QString& name, uint32_t type, const QByteArray& data)
    {
        const QString lower = name.toLower();
        auto it = k.valueIndex.find(lower);
        if (it != k.valueIndex.end()) {
            k.values[*it].type = type;
            k.values[*it].data = data;
            return;
        }
        k.valueIndex.insert(lower, k.values.size());
        k.values.push_back(Value{name, type, data});
    }

    // The id behind a handle; false with `code` set when it is unusable.
    bool resolve(HKEY key, QString& id, uint32_t& rights, int32_t& code) const
    {
        if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE) {
            id = rootId(key);
            rights = KEY_ALL_ACCESS;
            return true;
        }
        auto it = handles.find(key);
        if (it == handles.end()) {
            code = ERROR_INVALID_HANDLE;
            return false;
        }
        if (!keys.contains(it->id)) {
            code = ERROR_KEY_DELETED;
            return false;
        }
        id = it->id;
        rights = it->rights;
        return true;
    }

    bool faulted(Operation op, int32_t& code)
    {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->operation != op)
                continue;
            if (it->skip > 0) {
                --it->skip;
                return false;
            }
            code = it->code;
            faults.erase(it);
            return true;
        }
        return false;
    }

    static bool allows(const Key& k, uint32_t sam)
    {
        if (k.parent.isEmpty())
            return true;
        if (k.access == Access::Unreadable)
            return false;
        return !(k.access == Access::ReadOnly && (sam & kWriteRights));
    }

    HKEY newHandle(const QString& id, uint32_t rights)
    {
        const HKEY h = nextHandle++;
        handles.insert(h, Handle{id, rights});
        return h;
    }

    // The start of every call: take in what another process wrote; false
    // when the file cannot be read whole.
    bool refresh()
    {
        sync();
        problem = damage;
        return damage.isEmpty();
    }

    // Runs a change under the lock file, on the newest state, and saves it.
    template <class F> int32_t mutate(F&& change)
    {
        const StoreLock lock(path + QStringLiteral(".lock"), lockWait);
        if (!lock.locked()) {
            problem = lock.problem();
            return ERROR_LOCK_VIOLATION;
        }
        if (!refresh())
            return ERROR_REGISTRY_CORRUPT;
        const int32_t code = change();
        if (code != ERROR_SUCCESS)
            return code;
        return save();
    }
};

Store& store()
{
    static Store s;
    return s;
}

// The start of every call on a handle: lock the store, take in what another
// process wrote, apply the fault plan and resolve the handle.
struct Call {
    Store& s = store();
    std::lock_guard<std::mutex> guard{s.mutex};
    int32_t code = ERROR_SUCCESS;
    QString id;
    uint32_t rights = 0;

    Call(HKEY key, std::optional<Operation> operation)
    {
        if (!s.refresh())
            code = ERROR_REGISTRY_CORRUPT;
        else if (!(operation && s.faulted(*operation, code)))
            s.resolve(key, id, rights, code);
    }
    bool failed() const { return code != ERROR_SUCCESS; }
};

// Copy a value's bytes with the size rules of the query calls.
int32_t copyData(const QByteArray& bytes, uint8_t* data, uint32_t* size)
{
    const auto needed = static_cast<uint32_t>(bytes.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, bytes.constData(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

QString storePath()
{
    return platform::stateHome() + QStringLiteral("/registry.txt");
}

HKEY rootFromName(const QString& name)
{
    const QString n = name.toUpper();
    if (n == u"HKLM" || n == u"HKEY_LOCAL_MACHINE")
        return HKEY_LOCAL_MACHINE;
    if (n == u"HKCU" || n == u"HKEY_CURRENT_USER")
        return HKEY_CURRENT_USER;
    if (n == u"HKCR" || n == u"HKEY_CLASSES_ROOT")
        return HKEY_CLASSES_ROOT;
    return 0;
}

QString rootName(HKEY root)
{
    switch (root) {
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    default: return {};
    }
}

int32_t RegOpenKeyEx(HKEY key, const QString& subKey, uint32_t, uint32_t samDesired, HKEY* result)
{
    Call c(key, Operation::Open);
    if (c.failed())
        return c.code;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    Store& s = c.s;
    const QString id = Store::descendantId(c.id, Store::segments(subKey));
    auto it = s.keys.constFind(id);
    if (it == s.keys.constEnd())
        return ERROR_FILE_NOT_FOUND;
    if (!Store::allows(*it, samDesired))
        return ERROR_ACCESS_DENIED;
    *result = s.newHandle(id, samDesired);
    return ERROR_SUCCESS;
}

int32_t RegCreateKeyEx(HKEY key, const QString& subKey, const QString& className, uint32_t,
                       uint32_t samDesired, HKEY* result, uint32_t* disposition)
{
    Call c(key, Operation::Create);
    if (c.failed())
        return c.code;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    Store& s = c.s;
    const QString base = c.id;
    const uint32_t rights = c.rights;
    int32_t code = ERROR_SUCCESS;
    const QStringList segs = Store::segments(subKey);
    if (s.keys[base].depth + segs.size() > format::kMaxDepth || !format::storable(className) ||
        !std::all_of(segs.begin(), segs.end(), format::validKeyName))
        return ERROR_INVALID_PARAMETER;

    auto findTarget = [&](QString& existing) {
        // The deepest existing key on the path; true when that is the target.
        std::vector<qsizetype> ends;
        const QString full = Store::descendantId(base, segs, &ends);
        existing = base;
        for (qsizetype end : ends) {
            QString next = full.left(end);
            if (!s.keys.contains(next))
                return false;
            existing = std::move(next);
        }
        return true;
    };

    QString existing;
    if (findTarget(existing)) {
        if (!Store::allows(s.keys[existing], samDesired))
            return ERROR_ACCESS_DENIED;
        *result = s.newHandle(existing, samDesired);
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    if (!(rights & KEY_CREATE_SUB_KEY) || !Store::allows(s.keys[existing], kWriteRights))
        return ERROR_ACCESS_DENIED;

    bool createdNew = false;
    QString target;
    code = s.mutate([&] {
        // Another process may have created it meanwhile.
        createdNew = !findTarget(target);
        if (createdNew) {
            if (!s.keys.contains(base))
                return ERROR_KEY_DELETED;
            target = s.ensure(base, segs);
            s.keys[target].className = className;
        }
        return ERROR_SUCCESS;
    });
    if (code != ERROR_SUCCESS)
        return code;
    *result = s.newHandle(target, samDesired);
    if (disposition)
        *disposition = createdNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

int32_t RegQueryValueEx(HKEY key, const QString& name, uint32_t* type, uint8_t* data, uint32_t* size)
{
    Call c(key, Operation::Query);
    if (c.failed())
        return c.code;
    if (!(c.rights & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    const Key& k = c.s.keys[c.id];
    auto it = k.valueIndex.constFind(name.toLower());
    if (it == k.valueIndex.constEnd())
        return ERROR_FILE_NOT_FOUND;
    const Value& v = k.values[*it];
    if (type)
        *type = v.type;
    return copyData(v.data, data, size);
}

int32_t RegSetValueEx(HKEY key, const QString& name, uint32_t type, const uint8_t* data, uint32_t size)
{
    Call c(key, Operation::Set);
    if (c.failed())
        return c.code;
    Store& s = c.s;
    const QString id = c.id;
    if (!(c.rights & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if ((!data && size) || !format::storable(name))
        return ERROR_INVALID_PARAMETER;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return s.mutate([&] {
        if (!s.keys.contains(id))
            return ERROR_KEY_DELETED;
        Store::setValue(s.keys[id], name, type, bytes);
        return ERROR_SUCCESS;
    });
}

int32_t RegEnumValue(HKEY key, uint32_t index, QString* name, uint32_t* nameChars, uint32_t* type,
                     uint8_t* data, uint32_t* dataSize)
{
    Call c(key, std::nullopt);
    if (c.failed())
        return c.code;
    if (!(c.rights & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!name || !nameChars)
        return ERROR_INVALID_PARAMETER;
    const Key& k = c.s.keys[c.id];
    if (index >= k.values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = k.values[index];
    if (*nameChars <= static_cast<uint32_t>(v.name.size()))
        return ERROR_MORE_DATA;
    *name = v.name;
    *nameChars = static_cast<uint32_t>(v.name.size());
    if (type)
        *type = v.type;
    return copyData(v.data, data, dataSize);
}

int32_t RegEnumKey(HKEY key, uint32_t index, QString* name)
{
    Call c(key, std::nullopt);
    if (c.failed())
        return c.code;
    if (!(c.rights & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    if (!name)
        return ERROR_INVALID_PARAMETER;
    Store& s = c.s;
    const Key& k = s.keys[c.id];
    if (index >= k.children.size())
        return ERROR_NO_MORE_ITEMS;
    *name = s.keys[k.children[index]].name;
    return ERROR_SUCCESS;
}

int32_t RegFlushKey(HKEY key)
{
    // Every change is on disk already; flushing only checks the handle.
    return Call(key, Operation::Flush).code;
}

int32_t RegCloseKey(HKEY key)
{
    Store& s = store();
    std::lock_guard guard(s.mutex);
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return s.handles.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

bool setKeyAccess(HKEY root, const QString& path, Access access)
{
    Store& s = store();
    std::lock_guard guard(s.mutex);
    if (!s.refresh() || rootName(root).isEmpty())
        return false;
    const QString id = Store::descendantId(rootName(root), Store::segments(path));
    if (!s.keys.contains(id) || s.keys[id].parent.isEmpty())
        return false;
    return s.mutate([&] {
        if (!s.keys.contains(id))
            return ERROR_FILE_NOT_FOUND;
        s.keys[id].access = access;
        return ERROR_SUCCESS;
    }) == ERROR_SUCCESS;
}

QList<KeyInfo> dump()
{
    Store& s = store();
    std::lock_guard guard(s.mutex);
    QList<KeyInfo> out;
    if (!s.refresh())
        return out;
    s.forEachKey([&](const Key& k, const QString& fullPath) {
        KeyInfo info;
        info.path = fullPath;
        info.className = k.className;
        info.access = k.access;
        for (const Value& v : k.values)
            info.values.append(ValueInfo{v.name, v.type, v.data});
        out.append(info);
    });
    return out;
}

QString lastProblem()
{
    Store& s = store();
    std::lock_guard guard(s.mutex);
    return s.problem;
}

void setLockWait(std::chrono::milliseconds wait)
{
    Store& s = store();
    std::lock_guard guard(s.mutex);
    s.lockWait = wait;
}

void failNext(Operation operation, int32_t code, int skip)
{
    Store& s = store();
    std::lock_guard guard(s.mutex);
    s.sync();
    s.faults.push_back(Fault{operation, code, skip});
}

void clearFaults()
{
    Store& s = store();
    std::lock_guard guard(s.mutex);
    s.faults.clear();
}

} // namespace registry
