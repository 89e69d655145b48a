#include "platform/registry/registry.h"

#include "platform/registry/registry_format.h"
#include "platform/registry/registry_lock.h"
#include "platform/system/paths.h"
#include "platform/system/regular_file.h"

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
constexpr qsizetype kPieceBytes = 1 << 20; // how much of the file is read or written at once

struct Value {
    QString name;
    uint32_t type = REG_NONE;
    QByteArray data;
};

// A key is its position in Store::keys; the roots come first, in the order
// of kRoots. Positions hold until the file is read again.
using KeyId = size_t;
constexpr KeyId kNoKey = SIZE_MAX;

const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};

struct KeyNode {
    QString name;      // last path segment as created; the root's name for a root
    QString lowerName; // the name its parent finds it by; empty for a root
    KeyId parent = kNoKey;
    QString className;
    Access access = Access::Full;
    std::vector<Value> values;
    QHash<QString, size_t> valueIndex; // lower-case name -> position
    std::vector<KeyId> children;       // in creation order
    QHash<QString, KeyId> childIndex;  // lower-case name -> child
    qsizetype depth = 0;               // levels below the root
    bool isRoot() const { return parent == kNoKey; }
};

// A handle names its key by path, so that it outlives a reload of the file;
// where the path led is kept until the next reload.
struct Handle {
    HKEY root = 0;
    QStringList path; // lower-case names below the root
    uint32_t rights = 0;
    KeyId key = kNoKey;
    quint64 generation = 0;
};

using platform::FileIdentity;

struct Fault {
    Operation operation;
    int32_t code;
    int skip;
};

KeyId rootKey(HKEY root)
{
    return static_cast<KeyId>(std::find(std::begin(kRoots), std::end(kRoots), root) - std::begin(kRoots));
}

// The path of the key visited last in a walk that visits parents first: each
// key appends its name to its parent's path, so a key costs its name only.
template <class Text> class PathText {
public:
    const Text& enter(const KeyNode& k, const Text& name)
    {
        const auto level = static_cast<size_t>(k.depth);
        m_text.truncate(level == 0 ? 0 : m_ends[level - 1]);
        if (level > 0)
            m_text += '\\';
        m_text += name;
        m_ends.resize(level);
        m_ends.push_back(m_text.size());
        return m_text;
    }

private:
    Text m_text;
    std::vector<qsizetype> m_ends; // where each level's path ends
};

struct Store {
    std::mutex mutex;
    QString path;
    FileIdentity identity;
    std::vector<KeyNode> keys;
    quint64 generation = 0; // counts the loads: handles look their key up again after one
    QHash<HKEY, Handle> handles;
    HKEY nextHandle = 0x100;
    std::vector<Fault> faults;
    QString damage;  // why the file could not be read whole; empty when it could
    QString problem; // why the last call failed for the file; empty otherwise
    std::chrono::milliseconds lockWait = kLockWait;

    void clear()
    {
        keys.clear();
        ++generation;
        for (HKEY root : kRoots) {
            KeyNode k;
            k.name = rootName(root);
            keys.push_back(k);
        }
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
        if (platform::fileIdentity(path) != identity)
            load();
    }

    void load()
    {
        clear();
        damage.clear();
        identity = platform::fileIdentity(path);
        if (!identity.exists)
            return;
        KeyId last = kNoKey;
        format::Parser parser([&](format::FileKey& fk) {
            last = ensure(fk.belowPrevious ? last : rootKey(fk.root), fk.segments);
            KeyNode& k = keys[last];
            k.className = fk.className;
            k.access = fk.access;
            for (format::FileValue& v : fk.values)
                setValue(k, v.name, v.type, v.data);
        });
        QString why;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            QByteArray piece(kPieceBytes, Qt::Uninitialized);
            qint64 got = 0;
            while ((got = file.read(piece.data(), piece.size())) > 0)
                parser.add(QByteArrayView(piece.constData(), got));
            if (got == 0 && !parser.finish())
                why = QStringLiteral("it is damaged, %1").arg(parser.problem());
        }
        if (file.error() != QFileDevice::NoError)
            why = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        if (!why.isEmpty()) {
            // Nothing of a file read in part: no call works on it, so no
            // save can replace it with the part that was read.
            clear();
            damage = QStringLiteral("registry file %1 is left untouched: %2").arg(path, why);
        }
    }

    // Writes the whole state; on failure the state of the file is read back,
    // so that memory never holds a change the file lacks.
    int32_t save()
    {
        int32_t code = ERROR_WRITE_FAULT;
        // The file goes out in pieces: the whole of a large one is never held.
        const auto produce = [&](const platform::PieceWriter& write) {
            QByteArray out = format::begin();
            PathText<QByteArray> encodedPath;
            forEachKey([&](const KeyNode& k) {
                const QByteArray& fullPath = encodedPath.enter(k, format::encodeText(k.name));
                if (!shown(k))
                    return;
                format::appendKey(out, fullPath, k.className, k.access);
                for (const Value& v : k.values)
                    format::appendValue(out, v.name, v.type, v.data);
                if (out.size() >= kPieceBytes) {
                    write(out);
                    out.truncate(0);
                }
            });
            format::end(out);
            write(out);
        };
        QString why;
        if (faulted(Operation::Save, code) || !platform::writeFileAtomically(path, produce, &why)) {
            problem = QStringLiteral("registry file %1 was not written: %2")
                          .arg(path, why.isEmpty() ? QStringLiteral("error %1").arg(code) : why);
            load(); // the file still holds the old state
            return code;
        }
        identity = platform::fileIdentity(path);
        return ERROR_SUCCESS;
    }

    // The keys that the file and the listing show: all below the roots, and
    // a root with values.
    static bool shown(const KeyNode& k) { return !k.isRoot() || !k.values.empty(); }

    // Visits every key, roots included, depth first in creation order.
    // Iterative, so that no depth can exhaust the stack.
    template <class F> void forEachKey(F&& visit) const
    {
        std::vector<KeyId> stack;
        for (auto it = std::rbegin(kRoots); it != std::rend(kRoots); ++it)
            stack.push_back(rootKey(*it));
        while (!stack.empty()) {
            const KeyNode& k = keys[stack.back()];
            stack.pop_back();
            visit(k);
            stack.insert(stack.end(), k.children.rbegin(), k.children.rend());
        }
    }

    static QStringList segments(const QString& path) { return path.split(u'\\', Qt::SkipEmptyParts); }

    static QStringList lowered(const QStringList& segs)
    {
        QStringList out;
        out.reserve(segs.size());
        for (const QString& seg : segs)
            out.append(seg.toLower());
        return out;
    }

    // The deepest existing key on the path `lower` below `from`; `matched`
    // receives how many of its names lead there.
    KeyId find(KeyId from, const QStringList& lower, qsizetype& matched) const
    {
        matched = 0;
        for (const QString& name : lower) {
            const auto it = keys[from].childIndex.constFind(name);
            if (it == keys[from].childIndex.constEnd())
                break;
            from = *it;
            ++matched;
        }
        return from;
    }

    // The key at the path `lower` below `from`; kNoKey when it is missing.
    KeyId lookUp(KeyId from, const QStringList& lower) const
    {
        qsizetype matched = 0;
        const KeyId k = find(from, lower, matched);
        return matched == lower.size() ? k : kNoKey;
    }

    // Creates every missing key of `segs` below `base`; returns the last.
    KeyId ensure(KeyId base, const QStringList& segs, bool* created = nullptr)
    {
        const QStringList lower = lowered(segs);
        qsizetype have = 0;
        KeyId parent = find(base, lower, have);
        if (created)
            *created = have < lower.size();
        for (qsizetype i = have; i < lower.size(); ++i) {
            const KeyId next = keys.size();
            KeyNode k;
            k.name = segs[i];
            k.lowerName = lower[i];
            k.parent = parent;
            k.depth = keys[parent].depth + 1;
            keys.push_back(std::move(k));
            keys[parent].children.push_back(next);
            keys[parent].childIndex.insert(lower[i], next);
            parent = next;
        }
        return parent;
    }

    static void setValue(KeyNode& k, const QString& name, uint32_t type, const QByteArray& data)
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

    // The key behind a handle or root now; kNoKey when it is unusable.
    KeyId keyOf(HKEY key)
    {
        if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE)
            return rootKey(key);
        auto it = handles.find(key);
        if (it == handles.end())
            return kNoKey;
        if (it->generation != generation) {
            it->key = lookUp(rootKey(it->root), it->path);
            it->generation = generation;
        }
        return it->key;
    }

    // The key behind a handle; false with `code` set when it is unusable.
    bool resolve(HKEY key, KeyId& id, uint32_t& rights, int32_t& code)
    {
        if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE) {
            id = rootKey(key);
            rights = KEY_ALL_ACCESS;
            return true;
        }
        if (!handles.contains(key)) {
            code = ERROR_INVALID_HANDLE;
            return false;
        }
        id = keyOf(key);
        if (id == kNoKey) {
            code = ERROR_KEY_DELETED;
            return false;
        }
        rights = handles[key].rights;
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

    static bool allows(const KeyNode& k, uint32_t sam)
    {
        if (k.isRoot())
            return true;
        if (k.access == Access::Unreadable)
            return false;
        return !(k.access == Access::ReadOnly && (sam & kWriteRights));
    }

    HKEY newHandle(KeyId id, uint32_t rights)
    {
        Handle h{0, {}, rights, id, generation};
        std::vector<KeyId> chain;
        for (KeyId k = id; !keys[k].isRoot(); k = keys[k].parent)
            chain.push_back(k);
        h.root = kRoots[chain.empty() ? id : keys[chain.back()].parent];
        h.path.reserve(static_cast<qsizetype>(chain.size()));
        for (auto k = chain.rbegin(); k != chain.rend(); ++k)
            h.path.append(keys[*k].lowerName);
        const HKEY handle = nextHandle++;
        handles.insert(handle, h);
        return handle;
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
    KeyId id = kNoKey;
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
    const KeyId id = s.lookUp(c.id, Store::lowered(Store::segments(subKey)));
    if (id == kNoKey)
        return ERROR_FILE_NOT_FOUND;
    if (!Store::allows(s.keys[id], samDesired))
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
    const uint32_t rights = c.rights;
    const QStringList segs = Store::segments(subKey);
    if (s.keys[c.id].depth + segs.size() > format::kMaxDepth || !format::storable(className) ||
        !std::all_of(segs.begin(), segs.end(), format::validKeyName))
        return ERROR_INVALID_PARAMETER;

    // The deepest existing key on the path.
    qsizetype matched = 0;
    const KeyId existing = s.find(c.id, Store::lowered(segs), matched);
    if (matched == segs.size()) {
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
    KeyId target = kNoKey;
    const int32_t code = s.mutate([&] {
        // The file may have been read again, and another process may have
        // created the key meanwhile.
        const KeyId base = s.keyOf(key);
        if (base == kNoKey)
            return ERROR_KEY_DELETED;
        target = s.ensure(base, segs, &createdNew);
        if (createdNew)
            s.keys[target].className = className;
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
    const KeyNode& k = c.s.keys[c.id];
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
    if (!(c.rights & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if ((!data && size) || !format::storable(name))
        return ERROR_INVALID_PARAMETER;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return s.mutate([&] {
        const KeyId id = s.keyOf(key); // the file may have been read again
        if (id == kNoKey)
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
    const KeyNode& k = c.s.keys[c.id];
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
    const KeyNode& k = s.keys[c.id];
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
    const QStringList lower = Store::lowered(Store::segments(path));
    const KeyId id = s.lookUp(rootKey(root), lower);
    if (id == kNoKey || s.keys[id].isRoot())
        return false;
    return s.mutate([&] {
        const KeyId now = s.lookUp(rootKey(root), lower); // the file may have been read again
        if (now == kNoKey)
            return ERROR_FILE_NOT_FOUND;
        s.keys[now].access = access;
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
    PathText<QString> path;
    s.forEachKey([&](const KeyNode& k) {
        const QString& fullPath = path.enter(k, k.name);
        if (!Store::shown(k))
            return;
        KeyInfo info;
        info.path = QString(fullPath.constData(), fullPath.size()); // its own copy: the text goes on changing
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
