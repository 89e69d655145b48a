#include "phoneclient/common/tracefile.h"

#include "platform/com/object.h"
#include "platform/registry/registry.h"
#include "platform/resources/modules.h"
#include "platform/system/clock.h"
#include "platform/system/cp1252.h"
#include "platform/system/osversion.h"
#include "platform/system/paths.h"
#include "platform/registry/key.h"

#include <QDir>
#include <QFile>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <tuple>
#include <vector>

using namespace registry;

namespace {

constexpr int64_t kUnitsPerSecond = 10'000'000; // 100 ns
// 1601-01-01 to 1970-01-01 in milliseconds.
constexpr int64_t kFileTimeEpochMs = 11'644'473'600'000;
constexpr int kLevels = 28;

const char kRule[] =
    "******************************************Trace RLX***************************************************";

// count * per / frequency without the product overflowing.
int64_t scaled(int64_t count, int64_t per, int64_t frequency)
{
    return static_cast<int64_t>(static_cast<__int128>(count) * per / frequency);
}

QByteArray format(const char* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    return QByteArray(buffer.data(), n);
}

QByteArray formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
QByteArray formatted(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    QByteArray out = format(fmt, args);
    va_end(args);
    return out;
}

QString fileName(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
}

} // namespace

CTraceFile::TimeSource::~TimeSource() = default;

std::optional<int64_t> CTraceFile::TimeSource::frequency() const
{
    return std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
}

int64_t CTraceFile::TimeSource::counter() const
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

QDateTime CTraceFile::TimeSource::localNow() const
{
    return platform::Clock::now();
}

int64_t CTraceFile::TimeSource::timeAdjustment() const
{
    return 156250; // 15.625 ms, the usual tick
}

int64_t CTraceFile::localFileTime(const QDateTime& local)
{
    // The local wall time counted as if it were UTC: what local file times are.
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    return (wall.toMSecsSinceEpoch() + kFileTimeEpochMs) * 10'000;
}

QDateTime CTraceFile::fromLocalFileTime(int64_t fileTime)
{
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(fileTime / 10'000 - kFileTimeEpochMs, Qt::UTC);
    return QDateTime(wall.date(), wall.time());
}

namespace {

// The library's trace objects: the one in use, and those it replaced, kept
// while the library lives, as another thread may still be writing to one.
struct LibraryTraces {
    std::mutex mutex;
    std::vector<std::unique_ptr<CTraceFile>> made;
    std::atomic<CTraceFile*> current{nullptr};
};

LibraryTraces& libraryTraces()
{
    static LibraryTraces traces;
    return traces;
}

} // namespace

CTraceFile& libraryTrace()
{
    LibraryTraces& t = libraryTraces();
    if (CTraceFile* file = t.current.load(std::memory_order_acquire))
        return *file;
    const std::lock_guard lock(t.mutex);
    if (!t.current.load(std::memory_order_relaxed)) {
        t.made.push_back(std::make_unique<CTraceFile>());
        t.current.store(t.made.back().get(), std::memory_order_release);
    }
    return *t.current.load(std::memory_order_relaxed);
}

void renewLibraryTrace()
{
    LibraryTraces& t = libraryTraces();
    const std::lock_guard lock(t.mutex);
    CTraceFile* file = t.current.load(std::memory_order_relaxed);
    const auto [flags, path] = CTraceFile::settings();
    if (file && flags == file->Flags() && (flags == 0 || platform::mapPath(path) == file->FileName()))
        return;
    t.made.push_back(std::make_unique<CTraceFile>());
    t.current.store(t.made.back().get(), std::memory_order_release);
}

std::pair<uint32_t, QString> CTraceFile::settings()
{
    const registry::Key key(HKEY_LOCAL_MACHINE, QString::fromLatin1(registry::kSuiteKey) + QStringLiteral("\\QZT"),
                            KEY_QUERY_VALUE);
    const auto flags = static_cast<uint32_t>(key.number(QStringLiteral("Flags")).value_or(0));
    if (flags == 0)
        return {0, QString()};
    return {flags, key.text(QStringLiteral("FileName"), 260).value_or(QStringLiteral("Trace.txt"))};
}

CTraceFile::CTraceFile(std::shared_ptr<const TimeSource> time)
    : m_time(time ? std::move(time) : std::make_shared<const TimeSource>())
{
    QString path;
    std::tie(m_dwFlags, path) = settings();
    if (m_dwFlags == 0)
        return;
    // One folder level is made for the file; more are not.
    const qsizetype separator = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (separator > 0)
        QDir().mkdir(platform::mapPath(path.left(separator)));
    m_fileName = platform::mapPath(path);
    WriteTraceHeader();
}

CTraceFile::~CTraceFile() = default;

bool CTraceFile::levelOn(int level) const
{
    if (level < 1 || level > kLevels)
        return false;
    const uint32_t mask = 1u << (level - 1);
    return (m_dwFlags & mask) == mask;
}

void CTraceFile::Trace(int level, const char* fmt, ...)
{
    if (!levelOn(level) || !fmt)
        return;
    va_list args;
    va_start(args, fmt);
    const QByteArray message = format(fmt, args);
    va_end(args);
    std::lock_guard guard(m_csFile);
    const QByteArray line = FormatTraceTime() + ' ' + QByteArray::number(level) + ' ' + message + '\n';
    QFile file;
    if (platform::openLogFile(file, m_fileName, false))
        file.write(line);
}

QByteArray CTraceFile::FormatTraceTime()
{
    QDateTime when;
    int64_t fraction = 0;
    if (m_llTimeBase != 0) {
        const int64_t t = scaled(m_time->counter(), kUnitsPerSecond, m_llFrequency) + m_llTimeBase;
        when = fromLocalFileTime(t);
        if (when.isValid())
            fraction = m_bMicroseconds ? (t / 10) % 1'000'000 : (t / 10'000) % 1000;
        else
            m_llTimeBase = 0; // for good
    }
    if (m_llTimeBase == 0) {
        when = m_time->localNow();
        // Without the counter the clock has milliseconds only.
        fraction = when.time().msec() * (m_bMicroseconds ? 1000 : 1);
    }
    const QTime t = when.time();
    return m_bMicroseconds
               ? formatted("%2.2d:%2.2d:%2.2d:%6.6d", t.hour(), t.minute(), t.second(), int(fraction))
               : formatted("%2.2d:%2.2d:%2.2d:%3.3d", t.hour(), t.minute(), t.second(), int(fraction));
}

void CTraceFile::WriteTraceHeader()
{
    QByteArray generated;
    const std::optional<int64_t> frequency = m_time->frequency();
    if (frequency && *frequency > 0) {
        const int64_t counter = m_time->counter();
        const int64_t local = localFileTime(m_time->localNow());
        m_llFrequency = *frequency;
        m_llTimeBase = local - scaled(counter, kUnitsPerSecond, *frequency);
        const QDateTime at = fromLocalFileTime(local);
        generated = formatted(
            "************************Generated: %2.2d:%2.2d:%4.4d %2.2d:%2.2d:%2.2d:%6.6d ******* %s  "
            "%.2f us ***************\n",
            at.date().day(), at.date().month(), at.date().year(), at.time().hour(), at.time().minute(),
            at.time().second(), int((local / 10) % 1'000'000), "HR", 1'000'000.0 / double(*frequency));
    } else {
        const QDateTime now = m_time->localNow();
        generated = formatted(
            "\n\n************************Generated: %2.2d:%2.2d:%4.4d %2.2d:%2.2d:%2.2d:%3.3d ******* %s  "
            "%.2f us ****************\n",
            now.date().day(), now.date().month(), now.date().year(), now.time().hour(), now.time().minute(),
            now.time().second(), now.time().msec(), "ST", double(m_time->timeAdjustment() / 10));
    }
    m_bMicroseconds = (m_dwFlags & 0x10000000u) ? 1 : 0;
    QByteArray header = QByteArray("\n\n") + kRule + '\n' + generated;
    if (m_dwFlags & 0x80000000u)
        WriteOsVersion(header);
    if (m_dwFlags & 0x40000000u)
        writeComponents(header);
    header += QByteArray(kRule) + "\n\n";
    QFile file;
    if (platform::openLogFile(file, m_fileName, (m_dwFlags & 0x20000000u) != 0))
        file.write(header);
}

bool CTraceFile::WriteOsVersion(QByteArray& out)
{
    platform::OsVersionInfo v;
    const bool extended = platform::GetVersionEx(&v, true);
    if (!extended && !platform::GetVersionEx(&v, false))
        return false;
    out += "*  ";
    switch (v.platformId) {
    case platform::VER_PLATFORM_WIN32s: out += "Microsoft Win32s\t "; break;
    case platform::VER_PLATFORM_WIN32_WINDOWS:
        out += (v.majorVersion > 4 || (v.majorVersion == 4 && v.minorVersion > 0)) ? "Microsoft Windows 98\t"
                                                                                   : "Microsoft Windows 95\t";
        break;
    case platform::VER_PLATFORM_WIN32_NT: out += "Microsoft Windows NT\t"; break;
    default: break;
    }
    out += formatted("Version %d.%d (Build %d)   ", int(v.majorVersion), int(v.minorVersion),
                     int(v.buildNumber & 0xFFFF));
    out += extended ? formatted("Service Pack %.2d.%.2d ", v.servicePackMajor, v.servicePackMinor)
                    : QByteArray(18, ' ');
    out += "\t\n";
    return true;
}

void CTraceFile::writeComponents(QByteArray& out)
{
    // The components' registrations (LocalServer32, InProcServer32) are their
    // classes' entries in the class table.
    static const com::CLSID server{QStringLiteral("{D73D7EA8-AD8A-11D3-A271-00105A3B325A}")};
    static const com::CLSID shellExtension{QStringLiteral("{ED65AB22-B24F-11d3-BA80-00C0CA16AA37}")};
    const auto versionLine = [&](const char* fmt, const QString& path) {
        if (const auto v = resources::GetFileVersion(path))
            out += formatted(fmt, (*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    };
    // A program path of more than 260 characters is not read.
    const auto programOf = [](const QString& path) { return path.size() <= 260 ? path : QString(); };
    if (const auto program = com::RegisteredServerPath(server))
        versionLine("*  RLXServer.exe\t\t FileVersion %d , %d , %d , %d\t\t\t\t\t\t\t\t\t\t\t\n",
                    programOf(*program));
    else
        out += "*  RLXServer.exe\tnot registred.\n";
    const auto library = com::RegisteredServerPath(shellExtension);
    if (!library) {
        out += "*  RLXShellExt.dll\tnot registred.\n";
        return;
    }
    const QString dll = programOf(*library);
    const QString folder = dll.left(dll.size() - fileName(dll).size());
    versionLine("*  RLXShellExt.dll\t\t FileVersion %d , %d , %d , %d\t\t\t\t\t\t\t\t\t\t\n", dll);
    versionLine("*  RLXSearchExt.exe\t          FileVersion %d , %d , %d , %d\t\t\t\t\t\t\t\t\t\t\n",
                folder + QStringLiteral("RLXSearchApp.exe"));
}
