#pragma once
// Files inside the phone image, reached only through the image's own
// folders: every step opens the next folder or file without following a
// link, so a link placed in the image never leads outside it. Writes are
// staged in the image's ".tmp" folder and renamed into place.

#include "platform/system/fd.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace rlx::detail {

// The image's staging folder.
inline constexpr char kStagingFolderName[] = ".tmp";

// Which folder an image is: the same path may later lead to another.
struct ImageId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const ImageId&) const = default;
};

// A new entry's file as a book marker covers it (writebatch_p.h): its
// inode and the generation the file system gave it (a number that changes
// when an inode is used again).
struct CoveredFile {
    ino_t inode = 0;
    uint32_t generation = 0;
};

using platform::Fd;

enum class FsStatus {
    Ok,
    Missing,  // no such entry
    NotAFile, // a folder where a file is wanted, or a file where a folder is
    Link,     // a link: never followed
    Failed,   // any other failure
};

// A name or path as the file system takes it, and back: in UTF-8, with
// ASCII (nearly every name of the image) converted on its own. A byte of a
// name that is not UTF-8 stands as U+DC80 to U+DCFF, so that every name
// read from a folder differs from every other and opens by the text it was
// read as.
QByteArray fsName(const QString& name);
QString nameOf(QByteArrayView encoded);

// Every change of an image's files goes through the functions here, which
// tell the session holding the image's lock first (imagelock_p.h), and tell
// of a name ending in ".vcf" in another letter case (".VCF") that they make
// (booknames.cpp): such a name takes a card number as "<n>.vcf" does.
void noteImageChange();
void otherCaseCardNameMade();

// The folder `relative` ("telecom/pb") below the folder `root`; with
// `create`, missing folders are made on the way.
Fd openFolder(int root, const QString& relative, FsStatus* status, bool create = false);
// The same for a path already in the file system's bytes, made of plain
// names between single slashes.
Fd openPlainFolder(int root, const QByteArray& encoded, FsStatus* status, bool create = false);
// The entry `name` of the folder `dir` is a regular file (Ok, with its size).
FsStatus checkFileAt(int dir, const QString& name, int64_t* size = nullptr);
// The bytes of the file `name` of `dir`, read into `bytes`, whose allocation
// is used again where nothing else shares it; emptied where the file opens
// but its read fails.
FsStatus readAt(int dir, QStringView name, QByteArray* bytes);
// The same for a name already in the file system's bytes.
FsStatus readNamedAt(int dir, const QByteArray& encoded, QByteArray* bytes);
// The file `relative` ("telecom/pb/1.vcf") below the folder `root` when it
// is plainly there: a regular file opened in one step that follows no link.
// False for anything else, where the steps through its folder tell why.
bool readDirectly(int root, const QString& relative, QByteArray* bytes);
FsStatus removeAt(int dir, const QString& name);
// The regular files of a folder, without hidden ones (".name"); sorted in
// natural order when asked; with `everyKind` its links, folders and other
// entries that are no file too.
QStringList filesAt(int dir, bool sorted = true, bool everyKind = false);
// The names of every entry of a folder (files, folders, links), as the file
// system holds them; false when it can't be read.
bool entryNamesAt(int dir, QList<QByteArray>* names);
// The entry of `dir` whose name equals `name` ignoring case (the name itself
// first), else `name`.
QString matchNameAt(int dir, const QString& name);

// Compares names the way a person sorts them: "2.vcf" before "10.vcf".
bool naturalLess(const QString& a, const QString& b);
// Sorts names in that order (naturalorder.cpp).
void sortNaturally(QStringList& names);

// The staging folder ".tmp" of an image: a write puts its bytes into a file
// there first and then renames it into place, so a write cut off leaves at
// most a file in ".tmp", where no listing of the image looks.
//
// Nothing waits for the disk here (writebatch_p.h): a process cut off leaves
// every placed file whole, and for a system crash a file's bytes are sent to
// the disk before it is renamed, so that a file system that writes a file's
// bytes before the names that lead to them never keeps the name without the
// bytes.
class Staging {
public:
    explicit Staging(int root) : m_root(root) {}

    // The staged file's name, empty when the bytes can't be written.
    QString stage(const QByteArray& bytes);
    // Renames a staged file to `name` in `dir`; an entry that is a link or a
    // folder is not replaced.
    FsStatus place(const QString& staged, int dir, const QString& name);
    void discard(const QString& staged);
    // The files left behind by operations that were cut off (a marker whose
    // process is gone among them, see writebatch_p.h).
    QStringList leftovers();
    // The new entries that the markers among the leftovers whose process is
    // gone cover (writebatch_p.h).
    const std::vector<CoveredFile>& coveredByDeadWriters() const { return m_deadWritersFiles; }
    // This process holds a marker here for its changes to the book of the
    // image `dir` (see writebatch_p.h).
    bool holdMarker(const QString& dir, ImageId id);
    // An unnamed new file for a new entry, covered by this process's marker
    // for the image `dir`; invalid where it can't be (writebatch_p.h).
    Fd coveredNewFile(const QString& dir, ImageId id);
    // A file was written (staged, or made in place) or a marker held
    // through this object.
    bool used() const { return m_used; }
    void wroteElsewhere() { m_used = true; }
    // Files staged here and neither placed nor discarded.
    bool outstanding() const { return !m_staged.isEmpty(); }

private:
    int folder(bool create);
    void noteDeadWriter(int dir, const QByteArray& name);

    int m_root;
    Fd m_folder;
    bool m_looked = false; // m_folder is the folder when there is one
    bool m_used = false;
    QStringList m_staged;
    std::vector<CoveredFile> m_deadWritersFiles;
};

// Writes bytes to `name` in `dir` through the staging folder. A name known
// to be `missing` gets its file made whole in place where the system can,
// of the unnamed file `covered` where one is given: a marker of this process
// covers it (writebatch_p.h), so its bytes need not be on their way to the
// disk before its name is.
FsStatus writeAt(Staging& staging, int dir, const QString& name, const QByteArray& bytes, bool missing = false,
                 Fd covered = Fd());
// Writes bytes over the file `name` in `dir` in place (made when missing): no
// new file, so a write cut off can leave a mix of old and new bytes. A link or
// anything but a regular file is not written. With `kept`, the file stays
// open there, to be written over again with rewriteOpened.
FsStatus rewriteAt(int dir, const QString& name, const QByteArray& bytes, Fd* kept = nullptr);
FsStatus rewriteOpened(int fd, const QByteArray& bytes);

} // namespace rlx::detail
