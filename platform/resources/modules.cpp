/*
 * Serves string tables, icons, bitmaps and versions stored as Qt resources through calls modelled
 * on the Windows resource functions. GetModuleHandle turns a file name into a handle.
 * FindResourceEx turns that handle back into a folder, tries the languages in order, builds the
 * bytes from the first file that fits and keeps them. String, chain and version lookups all go
 * through it. The shared state sits behind one mutex that is not recursive, so a function must
 * release it before calling another that locks it.
 */
#include "platform/resources/modules.h"

#include "platform/locale/localeinfo.h"
#include "platform/system/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QResource>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace resources {

namespace {

const QString kRoot = QStringLiteral(":/modules");
// Handles count up from here, so 0 stays free to mean "no module".
constexpr HMODULE kFirstModule = 0x400000;

// The two maps mirror each other and are filled together in GetModuleHandle. Nothing is removed
// from them, so a name keeps its handle for the life of the process.
struct ModuleState {
    std::mutex mutex;
    QString programName;
    QHash<QString, HMODULE> handles; // lower-case file name
    QHash<HMODULE, QString> names;
    HMODULE next = kFirstModule;
    // Zero means not set, and threadLanguage() then falls back to the user's locale.
    uint16_t threadLanguage = 0;
    // Built resources, keyed by the module's folder, the resource and the
    // address of the data it was built from: a library loaded again gets
    // new entries, and pointers already given out stay valid.
    std::map<std::tuple<QString, uint32_t, uint32_t, uint16_t, const void*>, std::unique_ptr<QByteArray>>
        built;
};

ModuleState& state()
{
    static ModuleState s;
    return s;
}

// The name must already be in lower case, because Qt resource paths are case-sensitive.
QString folderOf(const QString& lowerName)
{
    return kRoot + u'/' + lowerName;
}

QString langText(uint16_t lang)
{
    // Pads to four digits in capitals, as the files are named: 0x409 gives "0409" and 0xC0A gives
    // "0C0A".
    return QStringLiteral("%1").arg(lang, 4, 16, QLatin1Char('0')).toUpper();
}

// The languages that have a string table in the module folder.
std::vector<uint16_t> languagesOf(const QString& folder)
{
    std::vector<uint16_t> langs;
    // Sorting by name fixes the order in which the last-resort languages are tried.
    const QStringList files = QDir(folder + QStringLiteral("/strings")).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (!file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const uint value = file.left(file.size() - 4).toUInt(&ok, 16);
        // Eight characters are four hex digits and ".txt". A name such as "409.txt" is passed
        // over, since sourceFile only ever asks for four digits.
        if (ok && file.size() == 8 && value <= 0xFFFF)
            langs.push_back(static_cast<uint16_t>(value));
    }
    return langs;
}

// The first file of `stem` with one of the extensions, or empty.
QString firstExisting(const QString& stem, std::initializer_list<const char*> extensions)
{
    // The order of the list is the preference: a .png hides an .ico or .bmp of the same id.
    for (const char* ext : extensions) {
        const QString path = stem + QLatin1String(ext);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// The file that holds a resource of one exact language (language-neutral
// kinds ignore it), or empty.
QString sourceFile(const QString& folder, uint32_t type, uint32_t id, uint16_t lang)
{
    switch (type) {
    case RT_STRING: return folder + QStringLiteral("/strings/") + langText(lang) + QStringLiteral(".txt");
    // Points at the string table's own file, so a marker exists exactly where a table does. Its
    // content is not read for the marker.
    case RT_LANGUAGE_MARKER:
        return id == 1 ? folder + QStringLiteral("/strings/") + langText(lang) + QStringLiteral(".txt")
                       : QString();
    case RT_GROUP_ICON:
        return firstExisting(folder + QStringLiteral("/icons/") + QString::number(id), {".png", ".ico"});
    case RT_BITMAP:
        return firstExisting(folder + QStringLiteral("/bitmaps/") + QString::number(id), {".png", ".bmp"});
    case RT_VERSION: return id == 1 ? folder + QStringLiteral("/version.txt") : QString();
    // An empty path makes FindResourceEx pass over the request.
    default: return {};
    }
}

// One RT_STRING block from a table: entries id & 15 of the block's 16 ids.
std::optional<QByteArray> stringBlock(const QHash<uint32_t, QString>& table, uint32_t block)
{
    // Blocks are numbered from 1. Block 0 would make the subtraction below wrap around.
    if (block == 0)
        return std::nullopt;
    // Block 7, for example, starts at id 96 and ends at 111.
    const uint32_t first = (block - 1) << 4;
    bool any = false;
    QByteArray out;
    for (uint32_t k = 0; k < 16; ++k) {
        const auto it = table.constFind(first + k);
        const QString text = it == table.constEnd() ? QString() : *it;
        // Counts an id that is in the table even when its text is empty.
        any = any || it != table.constEnd();
        // The length has to fit its 16-bit field, so longer text is cut at 65535 units.
        const qsizetype n = std::min<qsizetype>(text.size(), 0xFFFF);
        const uint16_t length = static_cast<uint16_t>(n);
        // Low byte first, written byte by byte so the result does not depend on the machine.
        // stringFromBlock reads it the same way.
        out.append(static_cast<char>(length & 0xFF)).append(static_cast<char>(length >> 8));
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t unit = text[i].unicode();
            out.append(static_cast<char>(unit & 0xFF)).append(static_cast<char>(unit >> 8));
        }
    }
    // Reporting the block as absent, not as 16 empty strings, lets the search go on to the next
    // language.
    if (!any)
        return std::nullopt;
    return out;
}

// The resource made from its file's bytes.
std::optional<QByteArray> build(const QByteArray& bytes, uint32_t type, uint32_t id, uint16_t lang)
{
    switch (type) {
    case RT_STRING: {
        // For this type id is the block number, not a string id. The whole table is parsed
        // although one block is kept.
        QHash<uint32_t, QString> table;
        if (!parseStringTable(bytes, table))
            return std::nullopt;
        return stringBlock(table, id);
    }
    case RT_LANGUAGE_MARKER: {
        // Language 0x0409 becomes the bytes 09 04 00 00.
        QByteArray marker(4, '\0');
        marker[0] = static_cast<char>(lang & 0xFF);
        marker[1] = static_cast<char>(lang >> 8);
        return marker;
    }
    case RT_VERSION: return bytes.trimmed();
    default: return bytes;
    }
}

bool languageNeutralType(uint32_t type)
{
    return type == RT_GROUP_ICON || type == RT_BITMAP || type == RT_VERSION;
}

// The languages to try, in order, for a request in `lang`.
std::vector<uint16_t> searchOrder(const QString& folder, uint16_t lang, uint16_t threadLang)
{
    // A language asked for by number gets no fallback.
    if (lang != 0)
        return {lang};
    // The low ten bits are the primary language and 0x400 selects its default form: 0x0C07 leads
    // to 0x0407. Repeated entries do no harm, as a language that had nothing fails again.
    std::vector<uint16_t> order{threadLang, static_cast<uint16_t>((threadLang & 0x3FF) | 0x400), 0x0409};
    for (uint16_t available : languagesOf(folder))
        order.push_back(available);
    return order;
}

} // namespace

HMODULE GetModuleHandle(const QString& fileName)
{
    QString name = fileName.isEmpty() ? programModuleName() : fileName;
    // Without a separator both searches give -1, and adding 1 keeps the whole name.
    name = name.mid(std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/')) + 1).toLower();
    // An empty name has to be refused here, because it would lead to the root folder, which is no
    // module. The folder is looked up on each call, so a library that has gone yields 0 even if it
    // once had a handle.
    if (name.isEmpty() || !QFileInfo(folderOf(name)).isDir())
        return 0;
    auto& s = state();
    std::lock_guard guard(s.mutex);
    auto it = s.handles.constFind(name);
    if (it != s.handles.constEnd())
        return *it;
    const HMODULE h = s.next++;
    s.handles.insert(name, h);
    s.names.insert(h, name);
    return h;
}

void setProgramModuleName(const QString& fileName)
{
    std::lock_guard guard(state().mutex);
    state().programName = fileName;
}

QString programModuleName()
{
    {
        std::lock_guard guard(state().mutex);
        if (!state().programName.isEmpty())
            return state().programName;
    }
    // Reached only when no name was set, and after the lock is released.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString moduleFileName(HMODULE module)
{
    std::lock_guard guard(state().mutex);
    return state().names.value(module);
}

void setThreadLanguage(uint16_t langId)
{
    std::lock_guard guard(state().mutex);
    state().threadLanguage = langId;
}

uint16_t threadLanguage()
{
    {
        std::lock_guard guard(state().mutex);
        if (state().threadLanguage != 0)
            return state().threadLanguage;
    }
    // The low 16 bits of a locale identifier are its language identifier.
    return static_cast<uint16_t>(locale::GetUserDefaultLCID() & 0xFFFF);
}

std::optional<ResourceData> FindResourceEx(HMODULE module, uint32_t type, uint32_t id, uint16_t langId)
{
    const QString name = moduleFileName(module);
    if (name.isEmpty())
        return std::nullopt;
    const QString folder = folderOf(name);
    // Neutral kinds are tried once, under language 0, so they share one cache entry whatever
    // language was asked for.
    const std::vector<uint16_t> order =
        languageNeutralType(type) ? std::vector<uint16_t>{0} : searchOrder(folder, langId, threadLanguage());
    auto& s = state();
    for (uint16_t lang : order) {
        const QString path = sourceFile(folder, type, id, lang);
        const QResource resource(path);
        if (path.isEmpty() || !resource.isValid())
            continue;
        const auto key = std::make_tuple(name, type, id, lang, static_cast<const void*>(resource.data()));
        {
            std::lock_guard guard(s.mutex);
            const auto it = s.built.find(key);
            if (it != s.built.end()) {
                // An empty slot records that building from this data gave nothing, which saves
                // parsing the table again.
                if (!it->second)
                    continue; // looked at before: nothing of this id there
                return ResourceData{reinterpret_cast<const uint8_t*>(it->second->constData()),
                                    static_cast<uint32_t>(it->second->size())};
            }
        }
        // Runs without the lock, so a long parse does not hold up other callers. Two threads may
        // build the same resource at once.
        std::optional<QByteArray> bytes = build(resource.uncompressedData(), type, id, lang);
        std::lock_guard guard(s.mutex);
        auto& slot = s.built[key];
        // The first result stays. Replacing it would free bytes another thread may already have a
        // pointer to. When the build failed, the slot stays empty as the record of that.
        if (!slot && bytes)
            slot = std::make_unique<QByteArray>(std::move(*bytes));
        if (!slot)
            continue;
        // The pointer lasts because entries are neither erased nor changed once filled.
        return ResourceData{reinterpret_cast<const uint8_t*>(slot->constData()),
                            static_cast<uint32_t>(slot->size())};
    }
    return std::nullopt;
}

QString stringFromBlock(const ResourceData& block, int entry)
{
    // Entry k follows entries 0 to k-1, each a length unit and that many
    // units; every step stays inside the block.
    const uint32_t units = block.size / 2;
    const auto unit = [&](uint32_t at) {
        return static_cast<char16_t>(block.data[2 * at] | block.data[2 * at + 1] << 8);
    };
    uint32_t at = 0;
    for (int k = 0; k < entry; ++k) {
        if (at >= units)
            return {};
        // Steps over one length unit and its text. With lengths 2, 0 and 3, entry 2 starts at unit
        // 4.
        at += 1 + unit(at);
    }
    // A negative entry skips the loop and is caught here.
    if (entry < 0 || at >= units)
        return {};
    const uint32_t length = unit(at);
    // Written as a subtraction, which cannot wrap because at is known to be below units.
    if (length > units - at - 1)
        return {};
    QString text;
    text.reserve(static_cast<qsizetype>(length));
    for (uint32_t i = 1; i <= length; ++i)
        text += QChar(unit(at + i));
    return text;
}

QString LoadModuleString(HMODULE module, int id, uint16_t langId)
{
    if (id < 0 || id > 0xFFFF)
        return {};
    // Id 100 lies in block 7 as entry 4: 100 >> 4 is 6, plus 1, and 100 & 15 is 4.
    const auto block = FindResourceEx(module, RT_STRING, (static_cast<uint32_t>(id) >> 4) + 1, langId);
    return block ? stringFromBlock(*block, id & 15) : QString();
}

QStringList resourceChain()
{
    const QString program = programModuleName().toLower();
    QStringList others = QDir(kRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QStringList chain;
    // Removing the program's name also tells whether it has a folder. Without one it is left out
    // of the chain.
    if (others.removeAll(program) > 0)
        chain << program;
    chain << others;
    return chain;
}

HMODULE FindResourceHandle(uint32_t type, uint32_t id)
{
    for (const QString& name : resourceChain()) {
        const HMODULE module = GetModuleHandle(name);
        // Language 0 lets a string block count in whatever language it is found.
        if (module && FindResourceEx(module, type, id, 0))
            return module;
    }
    return 0;
}

std::optional<std::array<uint16_t, 4>> GetFileVersion(const QString& path)
{
    const QString local = platform::mapPath(path);
    // The file only has to exist. Its version comes from the module of the same name, not from its
    // content.
    if (local.isEmpty() || !QFileInfo(local).isFile())
        return std::nullopt;
    const HMODULE module = GetModuleHandle(QFileInfo(local).fileName());
    const auto data = module ? FindResourceEx(module, RT_VERSION, 1, 0) : std::nullopt;
    if (!data)
        return std::nullopt;
    // The size is passed along because the resource is a counted run of bytes.
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data->data), static_cast<qsizetype>(data->size)).split('.');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<uint16_t, 4> version{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return std::nullopt;
        version[static_cast<size_t>(i)] = static_cast<uint16_t>(value);
    }
    return version;
}

} // namespace resources
