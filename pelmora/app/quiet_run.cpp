// The mark of a clean silent run and the test of a later run against it.

#include "pelmora/app/quiet_run.h"

#include "pelmora/foundation/program_state.h"
#include "platform/oledate/oledate.h"
#include "platform/outlook/outlook.h"
#include "platform/rlx/rlx.h"
#include "platform/system/fd.h"
#include "platform/system/paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Main_Modul {

namespace {

const char kMarkName[] = "quietrun.mark";
// The mark's first line says what it is; a file of another kind is no mark.
const QByteArray kMarkHeader = QByteArrayLiteral("pelmora quiet run 2\n");

// A file whose status last changed this long before the mark was begun is
// taken by its size and times: any later change of it gets a later time
// (times move in steps far shorter than this). A newer one is read.
constexpr qint64 kSettledNs = 100'000'000;

// What others had written to the phone and the store when the run began.
struct OthersWrites {
    std::optional<uint64_t> phone;
    uint64_t phoneByUs = 0;
    std::optional<int64_t> store;
};

struct QuietRunState {
    bool used = false;
    bool proven = false;
    bool asked = false;
    OthersWrites atStart;
};

using platform::Fd;

QuietRunState& state()
{
    static QuietRunState s;
    static const ClearOnReset clear([] { s = QuietRunState{}; });
    return s;
}

// Every piece goes in with its length, so that no two different inputs
// hash alike by their pieces running into each other.
void addPiece(QCryptographicHash& hash, QByteArrayView piece)
{
    const quint64 size = quint64(piece.size());
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    hash.addData(piece);
}

void addNumber(QCryptographicHash& hash, qint64 number)
{
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&number), sizeof number));
}

// What the walk leaves out: the lock files of programs running on the
// folder come and go with them; the run's own logs are written by every
// run and read by none.
struct Skipped {
    std::vector<QByteArray> paths; // relative to the folder walked

    bool operator()(const QByteArray& relative, bool top) const
    {
        if (top && (relative == kMarkName || relative.endsWith(".lock")))
            return true;
        return std::find(paths.begin(), paths.end(), relative) != paths.end();
    }
};

bool addFileContents(QCryptographicHash& hash, int dir, const char* name)
{
    const Fd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return false;
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        hash.addData(QByteArrayView(buffer, got));
        total += got;
        // A plain file's read comes short only at its end.
        if (got < ssize_t(sizeof buffer))
            break;
    }
    addNumber(hash, total);
    return true;
}

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A regular file: its contents, or where it has not changed for a while
// before `since`, its identity, size and times.
bool addFile(QCryptographicHash& hash, int dir, const char* name, qint64 since)
{
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || nanoseconds(st.st_ctim) >= since - kSettledNs)
        return addFileContents(hash, dir, name);
    for (const qint64 n : {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                           qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)})
        addNumber(hash, n);
    return true;
}

// The folder `dir` at `prefix` ("" or "a/b/"), its entries in the order of
// their names.
bool addFolder(QCryptographicHash& hash, int dir, const QByteArray& prefix, const Skipped& skipped, qint64 since)
{
    const int listed = ::dup(dir);
    if (listed < 0)
        return false;
    DIR* stream = ::fdopendir(listed);
    if (!stream) {
        ::close(listed);
        return false;
    }
    struct Entry {
        QByteArray name;
        unsigned char type;
    };
    std::vector<Entry> entries;
    while (const dirent* e = ::readdir(stream)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        QByteArray name(e->d_name);
        if (skipped(prefix + name, prefix.isEmpty()))
            continue;
        entries.push_back({std::move(name), e->d_type});
    }
    ::closedir(stream);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (Entry& e : entries) {
        if (e.type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dir, e.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return false;
            e.type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
        }
        addPiece(hash, e.name);
        addNumber(hash, e.type);
        if (e.type == DT_REG) {
            if (!addFile(hash, dir, e.name.constData(), since))
                return false;
        } else if (e.type == DT_DIR) {
            const Fd sub(::openat(dir, e.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub.valid() || !addFolder(hash, sub.get(), prefix + e.name + '/', skipped, since))
                return false;
        } else if (e.type == DT_LNK) {
            char target[4096];
            const ssize_t n = ::readlinkat(dir, e.name.constData(), target, sizeof target);
            if (n < 0)
                return false;
            addPiece(hash, QByteArrayView(target, n));
        }
    }
    return true;
}

// The program's own build: another build may carry entries otherwise.
// (The libraries it links are the system's; the program's code is all in
// its file.)
void addProgram(QCryptographicHash& hash)
{
    struct stat st {};
    if (::stat("/proc/self/exe", &st) == 0) {
        addNumber(hash, qint64(st.st_dev));
        addNumber(hash, qint64(st.st_ino));
        addNumber(hash, qint64(st.st_size));
        addNumber(hash, qint64(st.st_mtim.tv_sec));
        addNumber(hash, qint64(st.st_mtim.tv_nsec));
    }
    addPiece(hash, qVersion());
}

// The variables that choose the folder, the zone and the language.
void addEnvironment(QCryptographicHash& hash)
{
    QList<QByteArray> chosen;
    for (char** v = environ; v && *v; ++v) {
        const QByteArray entry(*v);
        if (entry.startsWith("CORVINA_") || entry.startsWith("PLM_") || entry.startsWith("LC_")
            || entry.startsWith("LANG") || entry.startsWith("TZ="))
            chosen << entry;
    }
    std::sort(chosen.begin(), chosen.end());
    for (const QByteArray& entry : chosen)
        addPiece(hash, entry);
}

// The day and the zone: the sync's windows are counted in days from today,
// its times are local.
void addDayAndZone(QCryptographicHash& hash)
{
    const double today = oledate::Today();
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&today), sizeof today));
    addPiece(hash, QTimeZone::systemTimeZoneId());
    const QDateTime now = QDateTime::currentDateTime();
    for (int days : {-366, -183, 0, 183, 366})
        addNumber(hash, now.addDays(days).offsetFromUtc());
}

OthersWrites othersWrites(const QString& home)
{
    OthersWrites now;
    now.phone = rlx::imageChangeCount(QDir(home).filePath(QStringLiteral("phone")));
    now.phoneByUs = rlx::imageChangesOfThisProcess();
    try {
        now.store = outlook::othersWritesMark(prog().OutlookApp);
    } catch (...) {
        now.store.reset();
    }
    return now;
}

// Whether nobody but this run wrote to the phone or the store since it
// began: a change another program made while the run went on may not have
// been seen by it, and the mark would pass it by.
bool nobodyElseWrote(const OthersWrites& before, const OthersWrites& after)
{
    return before.phone && after.phone && before.store && after.store && *before.store == *after.store
           && *after.phone - *before.phone == after.phoneByUs - before.phoneByUs;
}

// The logs a run leaves in the program's folder.
QStringList runLogs()
{
    const QString& folder = prog().HomeDir;
    return {platform::mapPath(folder + QStringLiteral("\\logFile.rtf")),
            platform::mapPath(folder + QStringLiteral("\\PLMDebug.txt"))};
}

} // namespace

QString quietRunMarkFile(const QString& home)
{
    return QDir(home).filePath(QString::fromLatin1(kMarkName));
}

QByteArray quietRunMark(const QString& home, const QStringList& logs, std::optional<qint64> since)
{
    if (!since) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        since = nanoseconds(now);
    }
    Skipped skipped;
    const QDir folder(home);
    for (const QString& log : logs) {
        const QString relative = folder.relativeFilePath(log);
        if (!relative.isEmpty() && !relative.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(relative))
            skipped.paths.push_back(QFile::encodeName(relative));
    }
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    addPiece(hash, kMarkHeader);
    for (const QString& word : QCoreApplication::arguments().mid(1))
        addPiece(hash, word.toUtf8());
    addEnvironment(hash);
    addDayAndZone(hash);
    addProgram(hash);
    addNumber(hash, *since);
    const Fd root(::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid() || !addFolder(hash, root.get(), QByteArray(), skipped, *since))
        return {};
    return kMarkHeader + "since " + QByteArray::number(*since) + '\n' + hash.result().toHex() + '\n';
}

std::optional<qint64> quietRunMarkSince(const QByteArray& mark)
{
    if (!mark.startsWith(kMarkHeader + "since "))
        return std::nullopt;
    const qsizetype from = kMarkHeader.size() + 6;
    const qsizetype end = mark.indexOf('\n', from);
    bool ok = false;
    const qint64 since = end < 0 ? 0 : mark.mid(from, end - from).toLongLong(&ok);
    return ok ? std::optional(since) : std::nullopt;
}

void setQuietRunMarks(bool used)
{
    state().used = used;
}

bool quietRunMarksUsed()
{
    return state().used;
}

bool quietRunProven()
{
    QuietRunState& s = state();
    s.asked = true;
    s.proven = false;
    if (!s.used)
        return false;
    const QString home = platform::stateHome();
    s.atStart = othersWrites(home);
    // A traced run shows every step.
    if (prog().GlobalCommandDebug != 0)
        return false;
    QFile file(quietRunMarkFile(home));
    QByteArray left;
    if (file.open(QIODevice::ReadOnly))
        left = file.read(4096);
    // The files are taken as the mark took them: by the same time.
    const std::optional<qint64> since = quietRunMarkSince(left);
    if (!since)
        return false;
    const QByteArray now = quietRunMark(home, runLogs(), since);
    s.proven = !now.isEmpty() && now == left;
    return s.proven;
}

bool quietRunTaken()
{
    return state().proven;
}

void leaveQuietRunMark(bool clean)
{
    QuietRunState& s = state();
    if (!s.used || s.proven)
        return;
    const QString home = platform::stateHome();
    const QString path = quietRunMarkFile(home);
    QByteArray mark = clean && s.asked ? quietRunMark(home, runLogs()) : QByteArray();
    // Asked after the mark is made: a write while it is made counts too.
    if (!mark.isEmpty() && !nobodyElseWrote(s.atStart, othersWrites(home)))
        mark.clear();
    if (mark.isEmpty()) {
        // A mark that no longer says what the folder holds must not stay.
        ::unlink(QFile::encodeName(path).constData());
        return;
    }
    platform::writeFileAtomically(path, mark);
}

} // namespace Main_Modul
