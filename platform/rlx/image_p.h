#pragma once
// Inside the phone image: the lock, phone.ini, info.log and the operations
// that the server objects and PhoneImage share. Everything here expects the
// caller to hold the image's lock (an ImageSession).

#include "platform/com/hresult.h"
#include "platform/rlx/imagefs_p.h"
#include "platform/rlx/imagelock_p.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/settings_p.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rlx::detail {

// The phone book's folder in the image and its info file's name there.
inline const QString kBookFolder = QStringLiteral("telecom/pb");
// The calendar's folder.
inline const QString kCalendarFolder = QStringLiteral("telecom/cal");
// The largest file number the phone uses: info.log's numbers are read as
// 16-bit values by the phone's clients.
inline constexpr int32_t kLastFileNumber = kLargestPhoneCount;
inline const QString kInfoName = QStringLiteral("info.log");

// The phone book's info.log.
struct BookInfo {
    QString manufacturer;
    QString model;
    int32_t maximum = 0;
    int32_t total = 0;
    int32_t lastUsed = 0;
};

// The exclusive lock of one operation on an image, and access to its files.
// A session that finds files of an operation cut off in the middle
// (".tmp") counts the phone book again before anything else. What a session
// wrote is made durable with the process's other pending writes, and the
// emptied ".tmp" is taken away then.
class ImageSession {
public:
    // `mayRunAgain`: see ImageLock (the caller catches LockFileReplaced and
    // runs the session again).
    explicit ImageSession(QString dir, bool mayRunAgain = false);
    ~ImageSession();
    ImageSession(const ImageSession&) = delete;
    ImageSession& operator=(const ImageSession&) = delete;

    const QString& dir() const { return m_dir; }
    // phone.ini is there.
    bool exists() const;
    bool locked() const { return m_locked; }
    // Why the image could not be locked, with what to do, in words a user
    // can act on ("... .lock is a link, not the phone's lock file: ...").
    QString lockProblem() const;
    // S_OK when the image can be used: NOCONNECTION without an image,
    // PHONEFAILURE when it can't be locked or its phone.ini does not hold a
    // valid description (the reason set as the thread's error information).
    // Asked at the session's start (phone.ini as the locked session found
    // it).
    com::HRESULT ready();

    // Whether faults.txt is there, as a session of this hold of the lock
    // found it (none when not known).
    std::optional<bool>& planFileThere() { return m_lock.kept().planFile; }

    // phone.ini, read on first use within this session.
    Settings& settings();
    bool saveSettings();
    int32_t generation();
    // The description of phone.ini (the defaults where ready() would fail).
    PhoneDescription description();

    // Files by their path in the image ("telecom/cal/3.vcs"), never through
    // a link.
    FsStatus read(const QString& relative, QByteArray* bytes) const;
    // Reads a regular file that is plainly there in one step; false for
    // anything else (see read for why).
    bool readPlainFile(const QString& relative, QByteArray* bytes) const;
    FsStatus write(const QString& relative, const QByteArray& bytes);
    FsStatus remove(const QString& relative);
    FsStatus check(const QString& relative) const;
    Fd folder(const QString& relative, FsStatus* status, bool create = false) const;
    // The folder `relative` opened to read files of it: opened once while
    // the lock stays taken, as phone.ini and info.log are read once. -1
    // (with the reason in `status`) where it can't be opened.
    int readingFolder(const QString& relative, FsStatus* status);
    // info.log's bytes as read while the lock stays taken; none before.
    std::optional<QByteArray>& keptInfo() { return m_lock.kept().info; }
    // `missing`: the name is known not to be there.
    FsStatus writeAt(int dir, const QString& name, const QByteArray& bytes, bool missing = false);
    // A new card or calendar entry `name` of `dir` (the phone book's or the
    // calendar's folder), known not to be there. It reaches the disk with
    // the process's other writes, under this process's marker: a power cut
    // before that leaves the file whole or empty, and the session that
    // finds the marker without its holder takes an empty one away (only a
    // file the marker covers, writebatch_p.h).
    FsStatus writeNewEntry(int dir, const QString& name, const QByteArray& bytes);

    static QString calendarFile(int32_t index);

    // info.log; a count it can't be trusted with is taken from the folder.
    FsStatus readBookInfo(BookInfo* info);
    bool writeBookInfo(const BookInfo& info);
    // A change of the cards of the phone book open as `book`, together with
    // info.log: `change` runs, then info.log is rewritten; when that fails,
    // `undo` runs. A change cut off between the two is counted again by the
    // next session (writebatch_p.h).
    com::HRESULT changeBook(int book, const BookInfo& info, const std::function<com::HRESULT()>& change,
                            const std::function<void()>& undo);

    // The checks and effects of a calendar write.
    com::HRESULT writeCalendar(int32_t index, const QString& text);
    // Stores a new phone-book file under the next free number; storedName
    // gets "<n>.vcf". `book`: the phone book's folder where the caller has
    // it open already.
    com::HRESULT storeNewCard(const QByteArray& bytes, QString* storedName, int book = -1);
    // The phone's picture: BMP bytes store it, no bytes delete it.
    static QString pictureFile() { return QStringLiteral("picture.bmp"); }
    com::HRESULT writePicture(const std::optional<QByteArray>& bmp);
    // A melody (a whole MIDI file) into a tone slot.
    com::HRESULT writeMelody(int32_t slot, const QByteArray& midi);

    // How many sessions of any process have changed the image, as counted
    // in its lock file (imagelock_p.h).
    uint64_t changeCount() const;

private:
    // The settings as they stand in this session: phone.ini as the lock's
    // hold read it, until the session asks for its own copy (settings()).
    const Settings& currentSettings();
    // op(folder, name) on the folder of a path in the image.
    template <class Op> FsStatus inFolderOf(const QString& relative, bool create, Op op) const;
    FsStatus countCards(BookInfo* info) const;
    // The number n is taken in the phone book open as `book` (booknames.cpp).
    bool cardNumberInUse(int book, int32_t n);
    void recover();
    // Takes away the empty entries a power cut may have left of new cards
    // and calendar entries made of the `covered` files.
    void removeEmptyEntries(const std::vector<CoveredFile>& covered);

    QString m_dir;
    ImageLock m_lock;
    int m_root = -1;
    bool m_locked = false;
    std::optional<bool> m_foundAtStart; // phone.ini there when the lock was taken
    bool m_stagingClean = false;        // no leftovers in the staging folder at the start
    Staging m_staging;
    std::optional<Settings> m_settings;
};

// The result a file failure answers where the file is missing or not a
// file: a link is refused with E_ACCESSDENIED, anything else PHONEFAILURE.
com::HRESULT resultOf(FsStatus status, com::HRESULT missing);

// Windows wildcard match (* and ?), ignoring letter case.
bool wildcardMatch(const QString& mask, const QString& name);

} // namespace rlx::detail
