#pragma once
// A temporary folder of one owner (a file object, a dialog, a device layer)
// for files no other user may read or change: made under the system's
// temporary folder when first asked for, with a fresh name and rights for
// this user alone (0700), and removed with its files when the owner goes.
//
// "No folder" is a value: when none can be made (the temporary folder is
// missing, is no folder, may not be written) the caller gets nothing and
// must not fall back to another place such as the working folder.

#include <QString>

#include <optional>

namespace platform {

class PrivateFolder {
public:
    // The folder's name starts with `prefix` followed by "-" and random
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

private:

    QString m_prefix;
    QString m_path; // without the closing "/"; empty while there is none
};

// `path` is a folder itself (no link to one) owned by this user, which no
// one else may read, write or enter.
bool isPrivateFolder(const QString& path);

} // namespace platform
