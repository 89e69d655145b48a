#include "platform/registry/registry.h"

#include "platform/system/paths.h"

#include <QFile>
#include <QHash>
#include <QLockFile>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace registry {

namespace {

constexpr uint32_t kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;
const QByteArray kHeader = "CORVINA-REGISTRY 1";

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
        identity = identityOf(path);
        QFile file(path);
        if (!identity.exists || !file.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> lines = file.readAll().split('\n');
        QString current;
        for (const QByteArray& raw : lines) {
            const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 4 && f[0] == "K") {
                current = ensurePath(decodeText(f[1]), decodeText(f[2]));
                if (!current.isEmpty())
                    keys[current].access = accessFromWord(f[3]);
            } else if (f.size() == 4 && f[0] == "V" && !current.isEmpty()) {
                setValue(keys[current], decodeText(f[1]), f[2].toUInt(),
                         QByteArray::fromPercentEncoding(f[3]));
            }
        }
    }

    bool save()
    {
        QByteArray out = kHeader + '\n';
        for (HKEY root : kRoots)
            writeKey(out, rootId(root));
        if (!platform::writeFileAtomically(path, out)) {
            load(); // the file still holds the old state
            return false;
        }
        identity = identityOf(path);
        return true;
    }

    void writeKey(QByteArray& out, const QString& id) const
    {
        const Key& k = key(id);
        if (!k.parent.isEmpty() || !k.values.empty()) {
            out += "K\t" + encodeText(displayPath(id)) + '\t' + encodeText(k.className) + '\t' +
                   accessWord(k.access) + '\n';
            for (const Value& v : k.values)
                out += "V\t" + encodeText(v.name) + '\t' + QByteArray::number(v.type) + '\t' +
                       encodeBytes(v.data) + '\n';
        }
        for (const QString& child : k.children)
            writeKey(out, child);
    }

    static QByteArray encodeBytes(const QByteArray& bytes)
    {
        // Printable ASCII stays readable; "%", TAB, line ends and all other
        // bytes are escaped.
        static const QByteArray keep = " !\"#$&'()*+,/:;<=>?@[\\]^`{|}";
        return bytes.toPercentEncoding(keep);
    }
    static QByteArray encodeText(const QString& text) { return encodeBytes(text.toUtf8()); }
    static QString decodeText(const QByteArray& field)
    {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
    }
    static QByteArray accessWord(Access a)
    {
        return a == Access::ReadOnly ? "read-only" : a == Access::Unreadable ? "unreadable" : "full";
    }
    static Access accessFromWord(const QByteArray& w)
    {
        return w == "read-only" ? Access::ReadOnly : w == "unreadable" ? Access::Unreadable : Access::Full;
    }

    QString displayPath(const QString& id) const
    {
        QStringList parts;
        for (QString at = id; !at.isEmpty(); at = key(at).parent)
            parts.prepend(key(at).name);
        return parts.join(u'\\');
    }

    static QStringList segments(const QString& path) { return path.split(u'\\', Qt::SkipEmptyParts); }

    static QString childId(const QString& parent, const QString& segment)
    {
        return parent + u'\\' + segment.toLower();
    }

    // Creates every missing key of a full display path ("HKEY_...\a\b");
    // returns the id of the last, or empty when the root is unknown.
    QString ensurePath(const QString& full, const QString& className)
    {
        QStringList parts = segments(full);
        if (parts.isEmpty() || !rootFromName(parts.first()))
            return {};
        QString id = rootId(rootFromName(parts.takeFirst()));
        for (const QString& seg : parts) {
            const QString next = childId(id, seg);
            if (!keys.contains(next)) {
                Key k;
                k.name = seg;
                k.parent = id;
                keys.insert(next, k);
                keys[id].children.push_back(next);
            }
            id = next;
        }
        if (!className.isEmpty())
            keys[id].className = className;
        return id;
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

    // Runs a change under the lock file, on the newest state, and saves it.
    template <class F> int32_t mutate(F&& change)
    {
        QLockFile lock(path + QStringLiteral(".lock"));
        lock.lock();
        sync();
        const int32_t code = change();
        if (code != ERROR_SUCCESS)
            return code;
        return save() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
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
        s.sync();
        if (!(operation && s.faulted(*operation, code)))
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
    QString id = c.id;
    for (const QString& seg : Store::segments(subKey))
        id = Store::childId(id, seg);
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

    auto findTarget = [&](QString& existing) {
        // The deepest existing key on the path; true when that is the target.
        existing = base;
        for (const QString& seg : segs) {
            const QString next = Store::childId(existing, seg);
            if (!s.keys.contains(next))
                return false;
            existing = next;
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
            target = s.ensurePath(s.displayPath(base) + u'\\' + segs.join(u'\\'), {});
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
    if (!data && size)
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
    s.sync();
    QString id = rootName(root);
    if (id.isEmpty())
        return false;
    for (const QString& seg : Store::segments(path))
        id = Store::childId(id, seg);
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
    s.sync();
    QList<KeyInfo> out;
    std::vector<QString> stack;
    for (auto it = std::rbegin(kRoots); it != std::rend(kRoots); ++it)
        stack.push_back(rootName(*it));
    while (!stack.empty()) {
        const QString id = stack.back();
        stack.pop_back();
        const Key& k = s.keys[id];
        if (!k.parent.isEmpty() || !k.values.empty()) {
            KeyInfo info;
            info.path = s.displayPath(id);
            info.className = k.className;
            info.access = k.access;
            for (const Value& v : k.values)
                info.values.append(ValueInfo{v.name, v.type, v.data});
            out.append(info);
        }
        for (auto c = k.children.rbegin(); c != k.children.rend(); ++c)
            stack.push_back(*c);
    }
    return out;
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
