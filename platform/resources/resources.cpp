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
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() && n == lines.size() - 1)
            break; // the final line end
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            return false;
        bool ok = false;
        const uint id = line.left(tab).toUInt(&ok);
        QString value;
        if (!ok || id > 0xFFFF || out.contains(id) || !unescape(line.mid(tab + 1), value))
            return false;
        out.insert(id, value);
    }
    return true;
}

QByteArray writeStringTable(const QHash<uint32_t, QString>& table)
{
    std::vector<uint32_t> ids(table.keyBegin(), table.keyEnd());
    std::sort(ids.begin(), ids.end());
    QString out;
    for (uint32_t id : ids) {
        QString t = table.value(id);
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
    std::lock_guard guard(libs.mutex);
    const HMODULE h = libs.next++;
    libs.open.insert(h, std::move(table));
    return h;
}

HMODULE LoadLibraryEx(const QString& path, uint32_t)
{
    return LoadLibrary(path);
}

int LoadStringW(HMODULE module, uint32_t id, QString* buffer, int bufferSize)
{
    std::lock_guard guard(libraries().mutex);
    const QString* text = find(module, id);
    if (!buffer || bufferSize <= 0 || !text) {
        lastError = ERROR_RESOURCE_NAME_NOT_FOUND;
        if (buffer)
            buffer->clear();
        return 0;
    }
    *buffer = upToNul(*text).left(bufferSize - 1);
    if (buffer->isEmpty())
        lastError = ERROR_RESOURCE_NAME_NOT_FOUND;
    return static_cast<int>(buffer->size());
}

int LoadStringA(HMODULE module, uint32_t id, QByteArray* buffer, int bufferSize)
{
    // One UTF-16 unit becomes one byte, so the count is the same.
    QString wide;
    const int n = LoadStringW(module, id, buffer ? &wide : nullptr, bufferSize);
    if (buffer)
        *buffer = platform::toCp1252(wide);
    return n;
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
