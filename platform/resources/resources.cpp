/*
 * Turns string-table files into libraries with Windows-like handles and serves their texts by
 * number. LoadLibrary maps the path, parses the whole file into a hash and enters it in a shared
 * registry under a new handle; loadString finds a text there, and FreeLibrary drops the table. One
 * mutex guards the registry, while the last error is kept per thread and written only on failure,
 * so it means something just after a failed call. writeStringTable produces the format that
 * parseStringTable reads.
 */
#include "platform/resources/resources.h"

#include "platform/system/cp1252.h"
#include "platform/system/paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <vector>

namespace resources {

namespace {

thread_local uint32_t lastError = 0;

// next only counts up, so the load after a free does not get the freed handle back. Its start
// keeps handles apart from 0, the answer of a failed load. open and next are touched only with the
// mutex held.
struct Libraries {
    std::mutex mutex;
    QHash<HMODULE, QHash<uint32_t, QString>> open;
    HMODULE next = 0x10000;
};

Libraries& libraries()
{
    static Libraries l;
    return l;
}

bool unescape(QStringView text, QString& out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape and makes the whole text invalid.
        if (++i == text.size())
            return false;
        switch (text[i].unicode()) {
        case u'r': out += u'\r'; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'\\': out += u'\\'; break;
        default: return false;
        }
    }
    return true;
}

// The text of `id`, or null when the module or the id is unknown.
const QString* find(HMODULE module, uint32_t id)
{
    // The caller must hold the mutex for as long as it uses the result: the pointer leads into the
    // hash, which a load or free on another thread may change.
    auto& libs = libraries();
    auto lib = libs.open.constFind(module);
    if (lib == libs.open.constEnd())
        return nullptr;
    auto it = lib->constFind(id);
    return it == lib->constEnd() ? nullptr : &*it;
}

QString upToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

bool parseStringTable(const QByteArray& utf8, QHash<uint32_t, QString>& out)
{
    out.clear();
    const QString text = QString::fromUtf8(utf8);
    // Bad bytes become replacement characters, which encode to other bytes than the input had, so
    // the round trip exposes them.
    if (text.toUtf8() != utf8)
        return false; // not UTF-8: nothing is read with replacements
    QList<QStringView> lines = QStringView(text).split(u'\n');
    for (QStringView& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Empty lines at the end are line ends, not entries.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QStringView line : std::as_const(lines)) {
        const qsizetype tab = line.indexOf(u'\t');
        const QStringView idText = line.left(tab);
        const QStringView rest = line.mid(tab + 1);
        // tab is -1 without a TAB and 0 without an id, and five digits are enough for 65535. The
        // test against 0x80 is needed because isDigit also accepts the digits of other scripts.
        if (tab <= 0 || tab > 5 || !std::all_of(idText.begin(), idText.end(), [](QChar c) {
                return c.isDigit() && c.unicode() < 0x80;
            }))
            return false;
        // Five digits can still be too large, as 70000 is, and a leading zero makes no new id:
        // "05" after "5" is a duplicate.
        const uint id = idText.toUInt();
        QString value;
        // A raw TAB or CR in the text is not what the writer leaves.
        if (id > 0xFFFF || out.contains(id) || rest.contains(u'\t') || rest.contains(u'\r') ||
            !unescape(rest, value))
            return false;
        out.insert(id, value);
    }
    return true;
}

QByteArray writeStringTable(const QHash<uint32_t, QString>& table)
{
    std::vector<uint32_t> ids(table.keyBegin(), table.keyEnd());
    // A QHash has no dependable order; sorting gives equal tables equal bytes.
    std::sort(ids.begin(), ids.end());
    QString out;
    for (uint32_t id : ids) {
        QString t = table.value(id);
        // Backslashes must be doubled first. Done last, the step would also double the one in a
        // TAB's "\t", which would then read back as a backslash and a "t".
        t.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'\r', QStringLiteral("\\r"))
            .replace(u'\n', QStringLiteral("\\n"))
            .replace(u'\t', QStringLiteral("\\t"));
        out += QString::number(id) + u'\t' + t + u'\n';
    }
    return out.toUtf8();
}

HMODULE LoadLibrary(const QString& path)
{
    const QString local = path.isEmpty() ? QString() : platform::mapPath(path);
    QFile file(local);
    if (local.isEmpty() || !QFileInfo(local).isFile() || !file.open(QIODevice::ReadOnly)) {
        lastError = ERROR_MOD_NOT_FOUND;
        return 0;
    }
    QHash<uint32_t, QString> table;
    if (!parseStringTable(file.readAll(), table)) {
        lastError = ERROR_BAD_EXE_FORMAT;
        return 0;
    }
    auto& libs = libraries();
    // The file is read and parsed before the lock is taken, so a slow file does not hold up other
    // threads. Loading one path twice gives two handles, each with its own table.
    std::lock_guard guard(libs.mutex);
    const HMODULE h = libs.next++;
    libs.open.insert(h, std::move(table));
    return h;
}

HMODULE LoadLibraryEx(const QString& path, uint32_t)
{
    return LoadLibrary(path);
}

namespace {

// The copy both forms make: the text up to its first NUL in the buffer's
// form, at most size - 1 units of it; the answer is what was delivered.
template <class Buffer, class Convert>
int loadString(HMODULE module, uint32_t id, Buffer* buffer, int bufferSize, Convert convert)
{
    // Held to the end, since text points into the registry. The conversion below comes before the
    // cut, so the limit counts units of the buffer's own form.
    std::lock_guard guard(libraries().mutex);
    const QString* text = find(module, id);
    if (!buffer || bufferSize <= 0 || !text) {
        lastError = ERROR_RESOURCE_NAME_NOT_FOUND;
        if (buffer)
            buffer->clear();
        return 0;
    }
    *buffer = convert(upToNul(*text)).left(bufferSize - 1);
    // With size 1 there is room for no text, so even a text that was found ends here with 0 and an
    // error.
    if (buffer->isEmpty())
        lastError = ERROR_RESOURCE_NAME_NOT_FOUND;
    return static_cast<int>(buffer->size());
}

} // namespace

int LoadStringW(HMODULE module, uint32_t id, QString* buffer, int bufferSize)
{
    return loadString(module, id, buffer, bufferSize, [](const QString& t) { return t; });
}

int LoadStringA(HMODULE module, uint32_t id, QByteArray* buffer, int bufferSize)
{
    // A character without a Windows-1252 form, a surrogate pair too, is one "?".
    return loadString(module, id, buffer, bufferSize, [](const QString& t) { return platform::toCp1252(t); });
}

bool FreeLibrary(HMODULE module)
{
    auto& libs = libraries();
    std::lock_guard guard(libs.mutex);
    if (libs.open.remove(module))
        return true;
    lastError = 6; // invalid handle
    return false;
}

uint32_t GetLastError()
{
    return lastError;
}

} // namespace resources
