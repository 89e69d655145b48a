// The phone image's files: the lock, info.log, the calendar and phone-book
// writes shared by the server objects and the tool.

#include "platform/rlx/image_p.h"
#include "platform/com/errorinfo.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/writebatch_p.h"
#include "platform/system/cp1252.h"
#include "platform/system/regular_file.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace rlx::detail {

namespace {

const QString kPhoneIni = QStringLiteral("phone.ini");
const QString kInfoFile = kBookFolder + u'/' + kInfoName;


// Control characters the calendar refuses; CR, LF and TAB are text.
bool isRefusedControl(QChar c)
{
    if (c == u'\r' || c == u'\n' || c == u'\t')
        return false;
    return c.category() == QChar::Other_Control;
}

// A number of info.log: decimal digits only, at most `limit`.
std::optional<int32_t> infoNumber(QByteArrayView text, int32_t limit)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > limit)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Reads info.log's lines ("KEY:VALUE", split at the first colon, CR LF or
// LF; keys without regard to case). True when its counts can be trusted:
// TOTAL-RECORDS and LAST-USED-INDEX each once with a number in range, and no
// line that is not "KEY:VALUE". Read as bytes: the keys are ASCII, and no
// other character of the phone's code page is an ASCII letter in upper case.
bool parseBookInfo(const QByteArray& bytes, BookInfo* info)
{
    bool trusted = true;
    int totals = 0;
    int lasts = 0;
    const QByteArrayView all(bytes);
    for (qsizetype from = 0; from < all.size();) {
        qsizetype end = all.indexOf('\n', from);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(from, end - from);
        from = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            trusted = false;
            continue;
        }
        const QByteArrayView key = line.first(colon);
        const QByteArrayView value = line.sliced(colon + 1);
        const auto is = [&](const char* name) { return key.compare(name, Qt::CaseInsensitive) == 0; };
        if (is("MANU")) {
            info->manufacturer = platform::fromCp1252(value.toByteArray());
        } else if (is("MOD")) {
            info->model = platform::fromCp1252(value.toByteArray());
        } else if (is("MAXIMUM-RECORDS")) {
            if (const auto n = infoNumber(value, std::numeric_limits<int32_t>::max()))
                info->maximum = *n;
        } else if (is("TOTAL-RECORDS")) {
            ++totals;
            const auto n = infoNumber(value, std::numeric_limits<int32_t>::max() - 1);
            trusted = trusted && n;
            info->total = n.value_or(0);
        } else if (is("LAST-USED-INDEX")) {
            ++lasts;
            const auto n = infoNumber(value, kLastFileNumber);
            trusted = trusted && n;
            info->lastUsed = n.value_or(0);
        }
    }
    return trusted && totals == 1 && lasts == 1;
}

QByteArray bookInfoBytes(const BookInfo& info)
{
    QByteArray out;
    out.reserve(96 + info.manufacturer.size() + info.model.size());
    out += "MANU:";
    out += platform::toCp1252(info.manufacturer);
    out += "\r\nMOD:";
    out += platform::toCp1252(info.model);
    out += "\r\nMAXIMUM-RECORDS:";
    out += QByteArray::number(info.maximum);
    out += "\r\nTOTAL-RECORDS:";
    out += QByteArray::number(info.total);
    out += "\r\nLAST-USED-INDEX:";
    out += QByteArray::number(info.lastUsed);
    out += "\r\n";
    return out;
}

// The folder part and the name of a path in the image.
std::pair<QString, QString> splitPath(const QString& relative)
{
    const qsizetype slash = relative.lastIndexOf(u'/');
    if (slash < 0)
        return {QString(), relative};
    return {relative.left(slash), relative.mid(slash + 1)};
}

} // namespace

com::HRESULT resultOf(FsStatus status, com::HRESULT missing)
{
    switch (status) {
    case FsStatus::Ok: return com::S_OK;
    case FsStatus::Missing:
    case FsStatus::NotAFile: return missing;
    case FsStatus::Link: return com::E_ACCESSDENIED;
    case FsStatus::Failed: break;
    }
    return code::PHONEFAILURE;
}

bool wildcardMatch(const QString& mask, const QString& name)
{
    // Greedy match with one backtracking point for the last "*". A listing
    // matches every name of a folder: ASCII is folded by hand.
    const auto folded = [](QChar c) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
        return c.toCaseFolded().unicode();
    };
    // A listing's usual mask, "*" and an ending without wildcards ("*.vcf"),
    // matches the names that end so: compared from the end, no backtracking.
    if (mask.size() > 1 && mask.front() == u'*') {
        const QChar* ending = mask.constData() + 1;
        const qsizetype length = mask.size() - 1;
        bool plain = true;
        for (qsizetype i = 0; i < length && plain; ++i)
            plain = ending[i] != u'*' && ending[i] != u'?';
        if (plain) {
            if (name.size() < length)
                return false;
            const QChar* tail = name.constData() + (name.size() - length);
            for (qsizetype i = 0; i < length; ++i)
                if (folded(ending[i]) != folded(tail[i]))
                    return false;
            return true;
        }
    }
    qsizetype m = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == u'?' || folded(mask[m]) == folded(name[n]))) {
            ++m;
            ++n;
        } else if (star >= 0) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

// ---- the session ------------------------------------------------------------

uint64_t ImageSession::changeCount() const
{
    return m_locked ? readChangeCount(m_lock.lock()) : 0;
}

ImageSession::ImageSession(QString dir, bool mayRunAgain)
    : m_dir(std::move(dir)), m_lock(m_dir, !sessionOpenOnThisThread(), mayRunAgain), m_root(m_lock.root()),
      m_locked(m_lock.locked()), m_staging(m_root)
{
    if (!m_locked)
        return;
    // phone.ini is read as the lock is taken: reading it tells whether it is
    // there, and nearly every session wants its settings. Small, it is read
    // anew each time, so that a change made without the lock is seen too.
    KeptInHold& kept = m_lock.kept();
    FsStatus found = FsStatus::Ok;
    if (!kept.phoneIni) {
        QByteArray ini;
        // Its name in the file system's bytes, made once.
        static const QByteArray name = fsName(kPhoneIni);
        found = readNamedAt(m_root, name, &ini);
        if (found == FsStatus::Ok)
            kept.phoneIni = std::move(ini);
    }
    m_foundAtStart = found == FsStatus::Failed ? exists() : found == FsStatus::Ok;
    m_stagingClean = kept.stagingClean;
    if (*m_foundAtStart && !m_stagingClean)
        recover();
}

ImageSession::~ImageSession()
{
    if (!m_locked)
        return;
    if (m_staging.used())
        syncImageLater(m_dir, m_lock.id(), m_root);
    m_lock.kept().stagingClean = m_stagingClean && !m_staging.outstanding();
}

bool ImageSession::exists() const
{
    return m_root >= 0 && checkFileAt(m_root, kPhoneIni) == FsStatus::Ok;
}

com::HRESULT ImageSession::ready()
{
    if (!(m_foundAtStart ? *m_foundAtStart : exists())) {
        com::SetErrorInfo(com::ErrorInfo{QStringLiteral("No mobile is connected to the PC."), QStringLiteral("RLX")});
        return code::NOCONNECTION;
    }
    if (!m_locked) {
        com::SetErrorInfo(com::ErrorInfo{lockProblem(), QStringLiteral("RLX.ATCPhone")});
        return code::PHONEFAILURE;
    }
    // Asked by every call: the settings' own description, not a copy of it.
    if (!currentSettings().description()) {
        // The user can mend the file: its name and the value go with the
        // failure.
        com::SetErrorInfo(com::ErrorInfo{QStringLiteral("The phone's settings in %1 cannot be used: %2.")
                                             .arg(m_dir + QStringLiteral("/phone.ini"),
                                                  currentSettings().descriptionProblem()),
                                         QStringLiteral("RLX.ATCPhone")});
        return code::PHONEFAILURE;
    }
    return com::S_OK;
}

QString ImageSession::lockProblem() const
{
    const QString lock = m_dir + QStringLiteral("/.lock");
    if (m_lock.gaveUp())
        return QStringLiteral("Another program has kept the phone %1 (its lock file %2) for longer than %3 seconds: "
                              "end it, or wait until it has ended, then try again.")
            .arg(m_dir, lock)
            .arg(std::chrono::duration_cast<std::chrono::seconds>(imageWaits().limit).count());
    if (m_root < 0)
        return QStringLiteral("The phone image %1 cannot be opened.").arg(m_dir);
    struct stat st {};
    if (::fstatat(m_root, ".lock", &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return QStringLiteral("%1 is %2, not the phone's lock file: remove it, and the next use of the phone makes "
                              "its lock file anew.")
            .arg(lock, S_ISLNK(st.st_mode) ? QStringLiteral("a link") : QStringLiteral("no plain file"));
    const Fd tried(::openat(m_root, ".lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!tried.valid())
        return QStringLiteral("The phone's lock file %1 cannot be written (%2), and every use of the phone, a "
                              "look at it too, takes that lock: let this user write the phone image's folder "
                              "and its files, or use a copy of it.")
            .arg(lock, QString::fromLocal8Bit(std::strerror(errno)));
    return QStringLiteral("The phone image %1 cannot be locked.").arg(m_dir);
}

const Settings& ImageSession::currentSettings()
{
    if (m_settings || !m_locked)
        return settings();
    KeptInHold& kept = m_lock.kept();
    if (!kept.phoneIni)
        return settings();
    if (!kept.iniSettings)
        kept.iniSettings = Settings::parse(*kept.phoneIni);
    return *kept.iniSettings;
}

Settings& ImageSession::settings()
{
    if (!m_settings) {
        // phone.ini as the lock's hold read it; read here when it was not there then.
        KeptInHold& kept = m_lock.kept();
        if (m_locked && kept.phoneIni) {
            if (!kept.iniSettings)
                kept.iniSettings = Settings::parse(*kept.phoneIni);
            m_settings = *kept.iniSettings;
        } else {
            QByteArray bytes;
            read(kPhoneIni, &bytes);
            m_settings = Settings::parse(bytes);
        }
    }
    return *m_settings;
}

int32_t ImageSession::generation()
{
    // Asked by every call: worked out once per hold of the lock while the
    // session has no settings of its own.
    static const QString kGenerationKey = QStringLiteral("generation");
    if (m_settings || !m_locked || !m_lock.kept().phoneIni)
        return settings().number(kGenerationKey, 0);
    KeptInHold& kept = m_lock.kept();
    if (!kept.iniGeneration)
        kept.iniGeneration = currentSettings().number(kGenerationKey, 0);
    return *kept.iniGeneration;
}

bool ImageSession::saveSettings()
{
    const QByteArray bytes = settings().serialize();
    const bool saved = write(kPhoneIni, bytes) == FsStatus::Ok;
    KeptInHold& kept = m_lock.kept();
    kept.phoneIni = saved ? std::optional(bytes) : std::nullopt;
    kept.iniSettings.reset();
    kept.iniGeneration.reset();
    return saved;
}

PhoneDescription ImageSession::description()
{
    return descriptionFrom(currentSettings()).value_or(PhoneDescription{});
}

Fd ImageSession::folder(const QString& relative, FsStatus* status, bool create) const
{
    if (m_root < 0) {
        *status = FsStatus::Missing;
        return Fd();
    }
    return openFolder(m_root, relative, status, create);
}

int ImageSession::readingFolder(const QString& relative, FsStatus* status)
{
    if (!m_locked) {
        *status = FsStatus::Failed;
        return -1;
    }
    std::vector<std::pair<QString, Fd>>& folders = m_lock.kept().folders;
    for (const auto& [path, fd] : folders)
        if (path == relative) {
            *status = FsStatus::Ok;
            return fd.get();
        }
    Fd opened = folder(relative, status);
    if (*status != FsStatus::Ok)
        return -1;
    folders.emplace_back(relative, std::move(opened));
    return folders.back().second.get();
}

template <class Op> FsStatus ImageSession::inFolderOf(const QString& relative, bool create, Op op) const
{
    const auto [where, name] = splitPath(relative);
    if (where.isEmpty())
        return m_root >= 0 ? op(m_root, name) : FsStatus::Missing;
    FsStatus status = FsStatus::Failed;
    const Fd dir = folder(where, &status, create);
    return status == FsStatus::Ok ? op(dir.get(), name) : status;
}

FsStatus ImageSession::read(const QString& relative, QByteArray* bytes) const
{
    if (readPlainFile(relative, bytes))
        return FsStatus::Ok;
    return inFolderOf(relative, false,
                      [&](int dir, const QString& name) { return readAt(dir, name, bytes); });
}

bool ImageSession::readPlainFile(const QString& relative, QByteArray* bytes) const
{
    if (m_root < 0)
        return false;
    // info.log is read by nearly every change of the book: kept for the hold.
    std::optional<QByteArray>& info = m_lock.kept().info;
    const bool isInfo = relative == kInfoFile;
    if (isInfo && info) {
        *bytes = *info;
        return true;
    }
    if (!readDirectly(m_root, relative, bytes))
        return false;
    if (isInfo)
        info = *bytes;
    return true;
}

FsStatus ImageSession::write(const QString& relative, const QByteArray& bytes)
{
    return inFolderOf(relative, true, [&](int dir, const QString& name) {
        return detail::writeAt(m_staging, dir, name, bytes);
    });
}

FsStatus ImageSession::writeAt(int dir, const QString& name, const QByteArray& bytes, bool missing)
{
    return detail::writeAt(m_staging, dir, name, bytes, missing);
}

FsStatus ImageSession::writeNewEntry(int dir, const QString& name, const QByteArray& bytes)
{
    // A file of one block is on the disk whole or not at all once a power
    // cut has come; a longer one could be cut after its first blocks, so
    // its bytes are started on their way before its name is. An empty one
    // has nothing to lose, and is no file a power cut emptied.
    constexpr qsizetype kOneBlock = 4096;
    Fd covered;
    if (!bytes.isEmpty() && bytes.size() <= kOneBlock)
        covered = m_staging.coveredNewFile(m_dir, m_lock.id());
    return detail::writeAt(m_staging, dir, name, bytes, true, std::move(covered));
}

FsStatus ImageSession::remove(const QString& relative)
{
    return inFolderOf(relative, false, [](int dir, const QString& name) { return removeAt(dir, name); });
}

FsStatus ImageSession::check(const QString& relative) const
{
    return inFolderOf(relative, false, [](int dir, const QString& name) { return checkFileAt(dir, name); });
}

QString ImageSession::calendarFile(int32_t index)
{
    return kCalendarFolder + QStringLiteral("/%1.vcs").arg(index);
}

FsStatus ImageSession::countCards(BookInfo* info) const
{
    info->total = 0;
    info->lastUsed = 0;
    FsStatus status = FsStatus::Failed;
    const Fd book = folder(kBookFolder, &status);
    if (status == FsStatus::Missing)
        return FsStatus::Ok;
    if (status != FsStatus::Ok)
        return status;
    for (const QString& name : filesAt(book.get(), false)) {
        if (!wildcardMatch(QStringLiteral("*.vcf"), name))
            continue;
        ++info->total;
        bool ok = false;
        const int32_t n = name.chopped(4).toInt(&ok);
        if (ok && n > info->lastUsed && n <= kLastFileNumber)
            info->lastUsed = n;
    }
    return FsStatus::Ok;
}

FsStatus ImageSession::readBookInfo(BookInfo* info)
{
    const PhoneDescription d = description();
    BookInfo out{d.manufacturer, d.model, d.phonebookCapacity, 0, 0};
    QByteArray bytes;
    const FsStatus status = read(kInfoFile, &bytes);
    if (status != FsStatus::Ok && status != FsStatus::Missing)
        return status;
    // Without its info file, or with counts it can't trust, the phone counts
    // its files again.
    if (status == FsStatus::Missing || !parseBookInfo(bytes, &out))
        if (const FsStatus counted = countCards(&out); counted != FsStatus::Ok)
            return counted;
    *info = out;
    return FsStatus::Ok;
}

bool ImageSession::writeBookInfo(const BookInfo& info)
{
    const QByteArray bytes = bookInfoBytes(info);
    const bool written = write(kInfoFile, bytes) == FsStatus::Ok;
    KeptInHold& kept = m_lock.kept();
    kept.info = written ? std::optional(bytes) : std::nullopt;
    kept.infoFile = Fd();
    return written;
}

void ImageSession::recover()
{
    const QStringList left = m_staging.leftovers();
    m_stagingClean = true;
    if (left.isEmpty())
        return;
    if (!m_staging.coveredByDeadWriters().empty())
        removeEmptyEntries(m_staging.coveredByDeadWriters());
    BookInfo info;
    FsStatus status = readBookInfo(&info);
    if (status == FsStatus::Ok) {
        status = countCards(&info);
        if (status == FsStatus::Ok && !writeBookInfo(info))
            status = FsStatus::Failed;
    }
    // A book that can't be counted now is counted when info.log can be
    // read again; only a failure that may pass keeps the files for next time.
    if (status == FsStatus::Failed) {
        m_stagingClean = false;
        return;
    }
    for (const QString& name : left)
        m_staging.discard(name);
}

void ImageSession::removeEmptyEntries(const std::vector<CoveredFile>& covered)
{
    std::unordered_map<ino_t, std::vector<uint32_t>> generations;
    for (const CoveredFile& file : covered)
        generations[file.inode].push_back(file.generation);
    // Only a file the dead writer made: its inode with the generation it had.
    const auto madeByDeadWriter = [&](int dir, const QString& name, const struct stat& st) {
        const auto it = generations.find(st.st_ino);
        if (it == generations.end())
            return false;
        const Fd file(::openat(dir, fsName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        const auto generation = file.valid() && ::fstat(file.get(), &opened) == 0 && opened.st_ino == st.st_ino
                                    ? generationOf(file.get())
                                    : std::nullopt;
        return generation && std::find(it->second.begin(), it->second.end(), *generation) != it->second.end();
    };
    for (const auto& [where, mask] : {std::pair{kBookFolder, QStringLiteral("*.vcf")},
                                      std::pair{kCalendarFolder, QStringLiteral("*.vcs")}}) {
        FsStatus status = FsStatus::Failed;
        const Fd dir = folder(where, &status);
        if (status != FsStatus::Ok)
            continue;
        for (const QString& name : filesAt(dir.get(), false)) {
            struct stat st {};
            if (!wildcardMatch(mask, name)
                || ::fstatat(dir.get(), fsName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
                || !S_ISREG(st.st_mode) || st.st_size != 0 || !madeByDeadWriter(dir.get(), name, st))
                continue;
            removeAt(dir.get(), name);
        }
    }
}

com::HRESULT ImageSession::changeBook(int book, const BookInfo& info, const std::function<com::HRESULT()>& change,
                                      const std::function<void()>& undo)
{
    // info.log is rewritten in place: a change cut off before it is counted
    // again by whoever finds this process's marker without its holder.
    if (!m_staging.holdMarker(m_dir, m_lock.id()))
        return code::PHONEFAILURE;
    if (const com::HRESULT r = change(); r != com::S_OK)
        return r;
    // info.log is written over through the file kept open for the hold.
    const QByteArray text = bookInfoBytes(info);
    KeptInHold& kept = m_lock.kept();
    const FsStatus written =
        kept.infoFile.valid() ? rewriteOpened(kept.infoFile.get(), text) : rewriteAt(book, kInfoName, text, &kept.infoFile);
    kept.info = written == FsStatus::Ok ? std::optional(text) : std::nullopt;
    if (written != FsStatus::Ok) {
        kept.infoFile = Fd();
        undo();
        // info.log may hold part of its new text: a file left in the
        // staging folder has the next session count the book again.
        m_staging.stage(QByteArray());
        return resultOf(written, code::PHONEFAILURE);
    }
    return com::S_OK;
}

com::HRESULT ImageSession::writeCalendar(int32_t index, const QString& text)
{
    const PhoneDescription d = description();
    if (index < d.calendarFirst || index > d.calendarLast)
        return code::INVALIDINDEX;
    if (text.size() > d.calendarTextLimit)
        return code::TEXTTOOLONG;
    for (const QChar c : text)
        if (platform::cp1252Byte(c) < 0 || isRefusedControl(c))
            return code::INVCHARINTEXT;
    const auto [where, name] = splitPath(calendarFile(index));
    FsStatus status = FsStatus::Failed;
    const Fd calendar = folder(where, &status, true);
    if (status != FsStatus::Ok)
        return resultOf(status, code::PHONEFAILURE);
    const FsStatus there = checkFileAt(calendar.get(), name);
    if (d.strict) {
        if (there == FsStatus::Ok)
            return code::MEMORYFAILURE;
        if (there == FsStatus::Link)
            return com::E_ACCESSDENIED;
    }
    const QByteArray bytes = platform::toCp1252(text);
    return resultOf(there == FsStatus::Missing ? writeNewEntry(calendar.get(), name, bytes)
                                               : writeAt(calendar.get(), name, bytes),
                    code::PHONEFAILURE);
}

com::HRESULT ImageSession::writePicture(const std::optional<QByteArray>& bmp)
{
    if (!bmp) {
        const FsStatus removed = remove(pictureFile());
        return removed == FsStatus::Missing ? com::S_OK : resultOf(removed, code::PHONEFAILURE);
    }
    if (!bmp->startsWith("BM"))
        return com::E_INVALIDARG;
    return resultOf(write(pictureFile(), *bmp), code::PHONEFAILURE);
}

com::HRESULT ImageSession::writeMelody(int32_t slot, const QByteArray& midi)
{
    const PhoneDescription d = description();
    if (slot < d.melodyFirst || slot > d.melodyLast)
        return code::INVALIDINDEX;
    if (!midi.startsWith("MThd"))
        return com::E_INVALIDARG;
    return resultOf(write(QStringLiteral("melody/%1.mid").arg(slot), midi), code::PHONEFAILURE);
}

com::HRESULT ImageSession::storeNewCard(const QByteArray& bytes, QString* storedName, int book)
{
    BookInfo info;
    if (const FsStatus status = readBookInfo(&info); status != FsStatus::Ok)
        return resultOf(status, code::PHONEFAILURE);
    if (info.total >= info.maximum)
        return code::MEMORYFULL;
    Fd opened;
    if (book < 0) {
        FsStatus status = FsStatus::Failed;
        opened = folder(kBookFolder, &status);
        if (status != FsStatus::Ok)
            return resultOf(status, code::PHONEFAILURE);
        book = opened.get();
    }
    // The next number after the last one used, skipping names in use; after
    // the largest number the phone starts again at 1.
    int32_t n = info.lastUsed;
    for (int32_t tries = 0;; ++tries) {
        if (tries >= kLastFileNumber)
            return code::MEMORYFULL;
        n = n >= kLastFileNumber || n < 0 ? 1 : n + 1;
        if (!cardNumberInUse(book, n))
            break;
    }
    const QString name = QStringLiteral("%1.vcf").arg(n);
    info.lastUsed = n;
    info.total += 1;
    const com::HRESULT r = changeBook(
        book, info, [&] { return resultOf(writeNewEntry(book, name, bytes), code::PHONEFAILURE); },
        [&] { removeAt(book, name); });
    if (r == com::S_OK && storedName)
        *storedName = name;
    return r;
}

} // namespace rlx::detail

namespace rlx {

std::optional<uint64_t> imageChangeCount(const QString& dir)
{
    const detail::ImageSession session(dir);
    if (!session.locked())
        return std::nullopt;
    return session.changeCount();
}

} // namespace rlx
