// Files inside the phone image without following links, and staged writes.

#include "platform/rlx/imagefs_p.h"

#include "platform/rlx/writebatch_p.h"
#include "platform/system/controlchars.h"

#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace rlx::detail {

namespace {

// A name made in the image: one like "5.VCF" is told.
void madeName(QByteArrayView name)
{
    if (name.size() >= 4 && name.last(4).compare(".vcf", Qt::CaseInsensitive) == 0 && !name.endsWith(".vcf"))
        otherCaseCardNameMade();
}

// A single name inside a folder: never a path, "." or "..".
bool plainName(QByteArrayView name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    // One pass for both bytes: every file the phone reads is checked.
    for (const char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

// What the entry `name` (ending in a NUL) of `dir` is, seen without
// following it.
FsStatus kindOf(int dir, const char* name, struct stat* st)
{
    if (::fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FsStatus::Missing : FsStatus::Failed;
    if (S_ISLNK(st->st_mode))
        return FsStatus::Link;
    return S_ISREG(st->st_mode) ? FsStatus::Ok : FsStatus::NotAFile;
}

FsStatus kindOf(int dir, const QByteArray& name, struct stat* st)
{
    return kindOf(dir, name.constData(), st);
}

// A name as fsName makes it, ending in a NUL, held on the stack where it
// is short ASCII, as the names of the phone's files are: a read or a look
// at one file then allocates nothing for its name.
class FsNameBytes {
public:
    explicit FsNameBytes(QStringView name)
    {
        const qsizetype size = name.size();
        if (size > 0 && size < qsizetype(sizeof m_small)) {
            const QChar* from = name.constData();
            unsigned seen = 0;
            bool separator = false;
            for (qsizetype i = 0; i < size; ++i) {
                const char16_t u = from[i].unicode();
                seen |= u;
                separator = separator || u == u'/' || u == 0;
                m_small[i] = static_cast<char>(u);
            }
            if (seen < 0x80) {
                m_small[size] = '\0';
                m_view = QByteArrayView(m_small, size);
                // plainName, told in the same pass.
                const bool dots = m_small[0] == '.' && (size == 1 || (size == 2 && m_small[1] == '.'));
                m_plain = !separator && !dots;
                return;
            }
        }
        m_heap = fsName(name.toString());
        m_view = QByteArrayView(m_heap.constData(), m_heap.size());
        m_plain = plainName(m_view);
    }
    FsNameBytes(const FsNameBytes&) = delete;
    FsNameBytes& operator=(const FsNameBytes&) = delete;

    // A single name inside a folder (plainName).
    bool plain() const { return m_plain; }
    QByteArrayView view() const { return m_view; }
    const char* data() const { return m_view.data(); }

private:
    char m_small[64];
    QByteArray m_heap;
    QByteArrayView m_view;
    bool m_plain = false;
};

// A relative path of plain names between single slashes ("telecom/pb/1.vcf").
bool plainPath(QByteArrayView path)
{
    for (qsizetype from = 0;;) {
        const qsizetype slash = path.indexOf('/', from);
        if (!plainName(path.sliced(from, (slash < 0 ? path.size() : slash) - from)))
            return false;
        if (slash < 0)
            return true;
        from = slash + 1;
    }
}

// The entry `path` ("telecom/pb") below `dir`, opened with `flags` in one
// step that follows no link on the way; an invalid Fd where that fails or
// the system can't. `missing` tells that it failed as a step of the path is
// not there (a link on the way fails otherwise).
Fd openBeneath(int dir, const QByteArray& path, int flags, bool* missing = nullptr)
{
    static std::atomic<bool> unsupported = false;
    if (missing)
        *missing = false;
    if (path.isEmpty() || unsupported.load(std::memory_order_relaxed))
        return Fd();
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, dir, path.constData(), &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM))
        unsupported = true;
    if (fd < 0 && missing)
        *missing = errno == ENOENT;
    return Fd(fd < 0 ? -1 : static_cast<int>(fd));
}

// Why opening `name` (ending in a NUL) of `dir` failed with `error`.
FsStatus openFailure(int dir, const char* name, int error)
{
    if (error == ENOENT)
        return FsStatus::Missing;
    struct stat st {};
    const FsStatus kind = kindOf(dir, name, &st);
    if (kind == FsStatus::Link || kind == FsStatus::Missing)
        return kind;
    if (error == ENOTDIR || error == EISDIR)
        return FsStatus::NotAFile;
    return FsStatus::Failed;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Every entry name of the folder open as `owned` (closed here) but "." and
// "..", with whether it is a regular file.
template <class Visit> bool forEachEntryOf(int owned, Visit visit)
{
    if (owned < 0)
        return false;
    DIR* stream = ::fdopendir(owned);
    if (!stream) {
        ::close(owned);
        return false;
    }
    while (const dirent* entry = ::readdir(stream)) {
        // A view of the entry's own name: nothing copied for the many
        // entries a caller only looks at.
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = kindOf(::dirfd(stream), name.toByteArray(), &st) == FsStatus::Ok;
        }
        visit(name, regular);
    }
    ::closedir(stream);
    return true;
}

template <class Visit> bool forEachEntry(int dir, Visit visit)
{
    return forEachEntryOf(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), visit);
}

} // namespace

QByteArray fsName(const QString& name)
{
    // An ASCII name, as nearly every one is, is its bytes: copied in one pass.
    if (!name.isEmpty()) {
        QByteArray bytes(name.size(), Qt::Uninitialized);
        char* to = bytes.data();
        unsigned seen = 0;
        for (const QChar c : name) {
            seen |= c.unicode();
            *to++ = static_cast<char>(c.unicode());
        }
        if (seen < 0x80)
            return bytes;
    } else {
        return name.toLatin1();
    }
    QByteArray out;
    out.reserve(name.size() * 3);
    qsizetype done = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!platform::standsForByte(name, i))
            continue;
        out += QStringView(name).sliced(done, i - done).toUtf8();
        out += static_cast<char>(name[i].unicode() - 0xDC00);
        done = i + 1;
    }
    out += QStringView(name).sliced(done).toUtf8();
    return out;
}

QString nameOf(QByteArrayView encoded)
{
    bool ascii = true;
    for (const char c : encoded)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(encoded);
    if (QUtf8StringView(encoded.data(), encoded.size()).isValidUtf8())
        return QString::fromUtf8(encoded);
    // Each run of UTF-8 as its text, each other byte as its stand-in.
    QString out;
    qsizetype i = 0;
    while (i < encoded.size()) {
        const auto lead = static_cast<unsigned char>(encoded[i]);
        const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        const QByteArrayView sequence = length > 0 && i + length <= encoded.size()
                                            ? QByteArrayView(encoded).sliced(i, length)
                                            : QByteArrayView();
        if (!sequence.isEmpty() && QUtf8StringView(sequence.data(), sequence.size()).isValidUtf8()) {
            out += QString::fromUtf8(sequence);
            i += length;
        } else {
            out += QChar(char16_t(0xDC00 + lead));
            ++i;
        }
    }
    return out;
}

Fd openPlainFolder(int root, const QByteArray& encoded, FsStatus* status, bool create)
{
    // A folder that is there opens in one step; anything else takes the
    // steps below, which make missing folders and tell why one can't open.
    const auto fail = [&](FsStatus s) {
        *status = s;
        return Fd();
    };
    constexpr int kWholeFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    bool missing = false;
    if (Fd whole = openBeneath(root, encoded, kWholeFlags, &missing); whole.valid()) {
        *status = FsStatus::Ok;
        return whole;
    }
    // A folder not there is missing step by step too: only one to be
    // made takes the steps.
    if (missing && !create)
        return fail(FsStatus::Missing);
    // Plain names between single slashes: the path's own bytes name each
    // step, ended where its slash was.
    QByteArray steps = encoded;
    char* const at = steps.data();
    const qsizetype size = steps.size();
    Fd current;
    for (qsizetype from = 0; from < size;) {
        qsizetype end = from;
        while (end < size && at[end] != '/')
            ++end;
        at[end] = '\0';
        const char* const name = at + from;
        from = end + 1;
        const int base = current.valid() ? current.get() : root;
        int fd = ::openat(base, name, kWholeFlags);
        if (fd < 0 && errno == ENOENT && create) {
            noteImageChange();
            madeName(QByteArrayView(name));
            if (::mkdirat(base, name, 0777) != 0 && errno != EEXIST)
                return fail(FsStatus::Failed);
            fd = ::openat(base, name, kWholeFlags);
        }
        if (fd < 0) {
            const int error = errno;
            return fail(openFailure(base, name, error));
        }
        current = Fd(fd);
    }
    *status = FsStatus::Ok;
    return current;
}

Fd openFolder(int root, const QString& relative, FsStatus* status, bool create)
{
    const auto fail = [&](FsStatus s) {
        *status = s;
        return Fd();
    };
    constexpr int kWholeFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const QByteArray encoded = fsName(relative);
    if (plainPath(encoded))
        return openPlainFolder(root, encoded, status, create);
    QList<QByteArray> names;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        names << fsName(part);
        if (!plainName(names.last()))
            return fail(FsStatus::Failed);
    }
    if (!plainPath(encoded)) {
        if (Fd whole = openBeneath(root, names.join('/'), kWholeFlags); whole.valid()) {
            *status = FsStatus::Ok;
            return whole;
        }
    }
    Fd current;
    for (const QByteArray& name : names) {
        const int base = current.valid() ? current.get() : root;
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(base, name.constData(), kFlags);
        if (fd < 0 && errno == ENOENT && create) {
            noteImageChange();
            madeName(name);
            if (::mkdirat(base, name.constData(), 0777) != 0 && errno != EEXIST)
                return fail(FsStatus::Failed);
            fd = ::openat(base, name.constData(), kFlags);
        }
        if (fd < 0)
            return fail(openFailure(base, name.constData(), errno));
        current = Fd(fd);
    }
    if (!current.valid())
        current = Fd(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid())
        return fail(FsStatus::Failed);
    *status = FsStatus::Ok;
    return current;
}

FsStatus checkFileAt(int dir, const QString& name, int64_t* size)
{
    const FsNameBytes encoded(name);
    if (!encoded.plain())
        return FsStatus::Failed;
    struct stat st {};
    const FsStatus kind = kindOf(dir, encoded.data(), &st);
    if (kind == FsStatus::Ok && size)
        *size = st.st_size;
    return kind;
}

namespace {

// Non-blocking, so that a pipe placed in the image does not hang the open.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The bytes of the entry open as `fd`, when it is a regular file, read
// straight into `bytes`: its allocation is used again where nothing else
// shares it, so that a walk reading file after file into one array does not
// allocate for each. Emptied where the read fails.
FsStatus readOpened(const Fd& fd, QByteArray* bytes)
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return FsStatus::Failed;
    if (!S_ISREG(st.st_mode))
        return FsStatus::NotAFile;
    // Room for one byte more than the size seen: a regular file reads short
    // only at its end, so the read that fills the size ends the file without
    // an empty one after it.
    const auto seen = static_cast<qsizetype>(st.st_size);
    // Shared bytes are let go, not copied into an array of their own; so is
    // a large array a much smaller file would leave mostly unused.
    if (!bytes->isDetached() || (bytes->capacity() > 65536 && bytes->capacity() / 2 > seen))
        *bytes = QByteArray();
    bytes->resize(seen + 1);
    qsizetype have = 0;
    for (;;) {
        // A file that grew since its size was seen is read on to its end.
        if (have == bytes->size())
            bytes->resize(have + 65536);
        const ssize_t n = ::read(fd.get(), bytes->data() + have, static_cast<size_t>(bytes->size() - have));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes->clear();
            return FsStatus::Failed;
        }
        if (n == 0)
            break;
        have += n;
        if (have < bytes->size() && have >= seen)
            break;
    }
    bytes->resize(have);
    return FsStatus::Ok;
}

} // namespace

namespace {

// readNamedAt of a plain name that ends in a NUL.
// A read leaves the file's access time alone where the file system lets it
// (a file of the user's own): otherwise each run's read of every card would
// write every card's inode once a day. Asked of a file of someone else's,
// the open is refused; the process then opens files as others do.
std::atomic<bool> readsKeepAccessTimes{true};

FsStatus readPlainNamed(int dir, const char* encoded, QByteArray* bytes)
{
    int fd = -1;
    if (readsKeepAccessTimes.load(std::memory_order_relaxed)) {
        fd = ::openat(dir, encoded, kReadFlags | O_NOATIME);
        if (fd < 0 && errno == EPERM)
            readsKeepAccessTimes.store(false, std::memory_order_relaxed);
    }
    if (fd < 0 && !readsKeepAccessTimes.load(std::memory_order_relaxed))
        fd = ::openat(dir, encoded, kReadFlags);
    if (fd < 0)
        return openFailure(dir, encoded, errno);
    return readOpened(Fd(fd), bytes);
}

} // namespace

FsStatus readAt(int dir, QStringView name, QByteArray* bytes)
{
    const FsNameBytes encoded(name);
    return encoded.plain() ? readPlainNamed(dir, encoded.data(), bytes) : FsStatus::Failed;
}

FsStatus readNamedAt(int dir, const QByteArray& encoded, QByteArray* bytes)
{
    return plainName(encoded) ? readPlainNamed(dir, encoded.constData(), bytes) : FsStatus::Failed;
}

bool readDirectly(int root, const QString& relative, QByteArray* bytes)
{
    const QByteArray path = fsName(relative);
    if (!plainPath(path))
        return false;
    const Fd whole = openBeneath(root, path, kReadFlags);
    return whole.valid() && readOpened(whole, bytes) == FsStatus::Ok;
}

FsStatus removeAt(int dir, const QString& name)
{
    const QByteArray encoded = fsName(name);
    if (!plainName(encoded))
        return FsStatus::Failed;
    struct stat st {};
    if (const FsStatus kind = kindOf(dir, encoded, &st); kind != FsStatus::Ok)
        return kind;
    noteImageChange();
    return ::unlinkat(dir, encoded.constData(), 0) == 0 ? FsStatus::Ok : FsStatus::Failed;
}

QStringList filesAt(int dir, bool sorted, bool everyKind)
{
    QStringList names;
    forEachEntry(dir, [&](QByteArrayView name, bool regular) {
        if ((regular || everyKind) && !name.startsWith('.'))
            names << nameOf(name);
    });
    if (sorted)
        sortNaturally(names);
    return names;
}

bool entryNamesAt(int dir, QList<QByteArray>* names)
{
    return forEachEntry(dir, [&](QByteArrayView name, bool) { names->append(name.toByteArray()); });
}

QString matchNameAt(int dir, const QString& name)
{
    const QByteArray encoded = fsName(name);
    struct stat st {};
    if (!plainName(encoded) || kindOf(dir, encoded, &st) != FsStatus::Missing)
        return name;
    QString found = name;
    bool matched = false;
    forEachEntry(dir, [&](QByteArrayView entry, bool) {
        const QString decoded = nameOf(entry);
        if (!matched && decoded.compare(name, Qt::CaseInsensitive) == 0) {
            found = decoded;
            matched = true;
        }
    });
    return found;
}

// ---- staging ----------------------------------------------------------------

int Staging::folder(bool create)
{
    // One look per session: a folder that was not there is only made when a
    // file is staged.
    // Its name is plain, and already the file system's bytes: no conversion
    // per session.
    static const QByteArray name = QByteArray::fromRawData(kStagingFolderName, sizeof kStagingFolderName - 1);
    FsStatus status = FsStatus::Failed;
    if (!m_folder.valid() && !m_looked) {
        m_folder = openPlainFolder(m_root, name, &status);
        m_looked = true;
    }
    if (!m_folder.valid() && create)
        m_folder = openPlainFolder(m_root, name, &status, true);
    return m_folder.get();
}

QString Staging::stage(const QByteArray& bytes)
{
    const int dir = folder(true);
    if (dir < 0)
        return {};
    noteImageChange();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = "w" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        const Fd fd(
            ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        m_used = true;
        if (!writeAll(fd.get(), bytes)) {
            ::unlinkat(dir, name.constData(), 0);
            return {};
        }
        m_staged << nameOf(name);
        // Starts the bytes on their way to the disk (without waiting for
        // them), so that the file system has them before the rename that
        // names them.
        ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        return nameOf(name);
    }
    return {};
}

FsStatus Staging::place(const QString& staged, int dir, const QString& name)
{
    const QByteArray encoded = fsName(name);
    const int from = folder(false);
    if (from < 0 || !plainName(encoded))
        return FsStatus::Failed;
    struct stat st {};
    const FsStatus kind = kindOf(dir, encoded, &st);
    if (kind == FsStatus::Link || kind == FsStatus::NotAFile || kind == FsStatus::Failed)
        return kind;
    madeName(encoded);
    if (::renameat(from, fsName(staged).constData(), dir, encoded.constData()) != 0)
        return FsStatus::Failed;
    m_staged.removeOne(staged);
    return FsStatus::Ok;
}

void Staging::discard(const QString& staged)
{
    const int dir = folder(false);
    if (dir < 0 || staged.isEmpty())
        return;
    noteImageChange();
    if (::unlinkat(dir, fsName(staged).constData(), 0) == 0)
        m_staged.removeOne(staged);
}

QStringList Staging::leftovers()
{
    // The folder stays open for the files this session stages.
    QStringList names;
    const int dir = folder(false);
    if (dir < 0)
        return names;
    forEachEntry(dir, [&](QByteArrayView name, bool) {
        const QString decoded = nameOf(name);
        if (!name.startsWith(kMarkerLetter)) {
            names << decoded;
        } else if (!heldMarker(dir, decoded)) {
            names << decoded;
            noteDeadWriter(dir, name.toByteArray());
        }
    });
    return names;
}

void Staging::noteDeadWriter(int dir, const QByteArray& name)
{
    QByteArray bytes;
    if (readAt(dir, nameOf(name), &bytes) != FsStatus::Ok)
        return;
    const std::vector<CoveredFile> files = coveredFilesOf(bytes);
    m_deadWritersFiles.insert(m_deadWritersFiles.end(), files.begin(), files.end());
}

bool Staging::holdMarker(const QString& dir, ImageId id)
{
    if (!bookMarkerHeld(dir, id)) {
        const int staging = folder(true);
        if (staging < 0 || !holdBookMarker(dir, id, m_root, staging))
            return false;
    }
    m_used = true;
    return true;
}

Fd Staging::coveredNewFile(const QString& dir, ImageId id)
{
    return holdMarker(dir, id) ? detail::coveredNewFile(dir, id) : Fd();
}

namespace {

enum class Created { Whole, There, Unavailable };

// A new file `name` of `dir` made whole in one step: a file without a name
// (`covered` where given) gets the bytes and is then linked under the name,
// which it never holds half written. A name already there is left alone
// (There); a system without such files (Unavailable) has the caller stage
// the file instead.
Created createWhole(int dir, const QByteArray& name, const QByteArray& bytes, Fd covered)
{
    const bool isCovered = covered.valid();
    const Fd fd = isCovered ? std::move(covered) : Fd(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.valid())
        return Created::Unavailable;
    if (!writeAll(fd.get(), bytes))
        return Created::Unavailable;
    // As for a staged file: the bytes are on their way before the name is,
    // unless a marker covers the file (a power cut then leaves it empty at
    // worst, and the session that finds the marker takes it away).
    if (!isCovered)
        ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    madeName(name);
    // The file itself is linked where the system lets its opener do so;
    // else through its name in /proc.
    static std::atomic<bool> byPathOnly = false;
    if (!byPathOnly.load(std::memory_order_relaxed)) {
        if (::linkat(fd.get(), "", dir, name.constData(), AT_EMPTY_PATH) == 0)
            return Created::Whole;
        if (errno == EEXIST)
            return Created::There;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return Created::Unavailable;
        byPathOnly = true;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
    if (::linkat(AT_FDCWD, self.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return Created::Whole;
    return errno == EEXIST ? Created::There : Created::Unavailable;
}

} // namespace

FsStatus writeAt(Staging& staging, int dir, const QString& name, const QByteArray& bytes, bool missing, Fd covered)
{
    const QByteArray encoded = fsName(name);
    if (!plainName(encoded))
        return FsStatus::Failed;
    noteImageChange();
    if (missing) {
        staging.wroteElsewhere();
        if (createWhole(dir, encoded, bytes, std::move(covered)) == Created::Whole)
            return FsStatus::Ok;
    }
    // A link or a folder in the way is refused when the file is placed.
    const QString staged = staging.stage(bytes);
    if (staged.isEmpty())
        return FsStatus::Failed;
    const FsStatus placed = staging.place(staged, dir, name);
    if (placed != FsStatus::Ok)
        staging.discard(staged);
    return placed;
}

FsStatus rewriteOpened(int fd, const QByteArray& bytes)
{
    noteImageChange();
    const char* data = bytes.constData();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, data + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FsStatus::Failed;
        done += n;
    }
    return ::ftruncate(fd, bytes.size()) == 0 ? FsStatus::Ok : FsStatus::Failed;
}

FsStatus rewriteAt(int dir, const QString& name, const QByteArray& bytes, Fd* kept)
{
    const QByteArray encoded = fsName(name);
    if (!plainName(encoded))
        return FsStatus::Failed;
    noteImageChange();
    madeName(encoded);
    // Non-blocking, so that a pipe placed in the image does not hang the open.
    Fd fd(::openat(dir, encoded.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid())
        return openFailure(dir, encoded.constData(), errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return FsStatus::Failed;
    if (!S_ISREG(st.st_mode))
        return FsStatus::NotAFile;
    const FsStatus written = rewriteOpened(fd.get(), bytes);
    if (kept && written == FsStatus::Ok)
        *kept = std::move(fd);
    return written;
}

} // namespace rlx::detail
