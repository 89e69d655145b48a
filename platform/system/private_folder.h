#pragma once
// A temporary folder of one owner (a file object, a dialog, a device layer)
// for files no other user may read or change: made under the system's
// temporary folder when first asked for, with a fresh name and rights for
// this user alone (0700), and removed with its files when the owner goes.
//
// "No folder" is a value: when none can be made (the temporary folder is
// missing, is no folder, may not be written) the caller gets nothing and
// must not fall back to another place such as the working folder.
//
// A process killed before its owners went leaves their folders behind. Each
// folder holds a mark its process keeps locked while it lives (the system
// drops the lock when the process ends, however it ends, so a new process
// that happens to get the same number is never taken for it). The folders
// of this user with the same prefix whose mark is free are removed when an
// owner is made and whenever it makes a folder; one without a mark counts
// as left once it is an hour old.

#include <QString>

#include <optional>

namespace platform {

class PrivateFolder {
public:
    // The folder's name starts with `prefix` followed by "-" and six random
    // characters.
    explicit PrivateFolder(QString prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The folder's path with its closing "/"; the same path while the folder
    // stays as it was made. A folder that went, or whose place now holds a
    // link, another user's folder or one others may enter, is given up (and
    // never emptied through a link) and a new one is made.
    [[nodiscard]] std::optional<QString> path();
    // A folder was made and not given up since (nothing is made here).
    bool made() const { return !m_path.isEmpty(); }
    // Removes the folder with what it holds; the next path() makes a new one.
    void giveUp();

    // The name of the owner's mark in each folder.
    static QString markName();

private:
    QString m_prefix;
    QString m_path; // without the closing "/"; empty while there is none
    int m_mark = -1; // the mark, locked while the folder is this process's
};

// `path` is a folder itself (no link to one) owned by this user, which no
// one else may read, write or enter.
bool isPrivateFolder(const QString& path);

// Why other users could change what `path` holds, a folder in which this
// user's program keeps its own files: it belongs to another user (root
// aside), or others may write into it (a group counts unless it is the
// owner's own private group). Empty when neither holds or there is
// no folder at `path`; a link to a folder counts as the folder it leads to.
QString openToOthers(const QString& path);

} // namespace platform
