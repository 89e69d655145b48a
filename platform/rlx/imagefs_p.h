#pragma once
// Files inside the phone image, reached only through the image's own
// folders: every step opens the next folder or file without following a
// link, so a link placed in the image never leads outside it. Writes are
// staged in the image's ".tmp" folder and renamed into place.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace rlx::detail {

// A file descriptor closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd();
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

enum class FsStatus {
    Ok,
    Missing,  // no such entry
    NotAFile, // a folder where a file is wanted, or a file where a folder is
    Link,     // a link: never followed
    Failed,   // any other failure
};

// The folder `relative` ("telecom/pb") below the folder `root`; with
// `create`, missing folders are made on the way.
Fd openFolder(int root, const QString& relative, FsStatus* status, bool create = false);
// The entry `name` of the folder `dir` is a regular file (Ok, with its size).
FsStatus checkFileAt(int dir, const QString& name, int64_t* size = nullptr);
FsStatus readAt(int dir, const QString& name, QByteArray* bytes);
// The file `relative` ("telecom/pb/1.vcf") below the folder `root` when it
// is plainly there: a regular file opened in one step that follows no link.
// False for anything else, where the steps through its folder tell why.
bool readDirectly(int root, const QString& relative, QByteArray* bytes);
FsStatus removeAt(int dir, const QString& name);
// The regular files of a folder, without hidden ones (".name"); sorted in
// natural order when asked.
QStringList filesAt(int dir, bool sorted = true);
// The entry of `dir` whose name equals `name` ignoring case (the name itself
// first), else `name`.
QString matchNameAt(int dir, const QString& name);

// Compares names the way a person sorts them: "2.vcf" before "10.vcf".
bool naturalLess(const QString& a, const QString& b);

// The staging folder ".tmp" of an image: a write puts its bytes into a file
// there first and then renames it into place, so a write cut off leaves at
// most a file in ".tmp", where no listing of the image looks.
class Staging {
public:
    explicit Staging(int root) : m_root(root) {}

    // The staged file's name, empty when the bytes can't be written. A
    // durable file is on the disk before it can be placed: a system crash
    // after the rename finds its whole new text; without, only a process
    // cut off is covered (the rename still never shows a half file to
    // another process).
    QString stage(const QByteArray& bytes, bool durable = true);
    // Renames a staged file to `name` in `dir`; an entry that is a link or a
    // folder is not replaced.
    FsStatus place(const QString& staged, int dir, const QString& name);
    void discard(const QString& staged);
    // The files left behind by operations that were cut off.
    QStringList leftovers();
    // Takes the staging folder away when this object used it and it is
    // empty now, so that a look for leftovers mostly finds no folder at all.
    void removeIfEmpty();

private:
    int folder(bool create);

    int m_root;
    Fd m_folder;
};

// Writes bytes to `name` in `dir` through the staging folder.
FsStatus writeAt(Staging& staging, int dir, const QString& name, const QByteArray& bytes);

} // namespace rlx::detail
