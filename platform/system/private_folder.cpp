#include "platform/system/private_folder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A folder itself (no link to one) of this user; private: with no rights
// for anyone else.
bool ownFolder(const QString& path, bool privateOnly)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (!privateOnly || (st.st_mode & (S_IRWXG | S_IRWXO)) == 0);
}

} // namespace

bool isPrivateFolder(const QString& path)
{
    return ownFolder(path, true);
}

PrivateFolder::PrivateFolder(QString prefix)
    : m_prefix(std::move(prefix))
{
}

PrivateFolder::~PrivateFolder()
{
    giveUp();
}

void PrivateFolder::giveUp()
{
    // Only a folder of this user is emptied (its own links are removed, not
    // followed): removing through a link planted in its place would remove
    // the files the link points to.
    if (!m_path.isEmpty() && ownFolder(m_path, false))
        QDir(m_path).removeRecursively();
    m_path.clear();
}

std::optional<QString> PrivateFolder::path()
{
    if (!m_path.isEmpty() && !isPrivateFolder(m_path))
        giveUp();
    if (m_path.isEmpty()) {
        // Empty when the temporary folder named is missing: never the root.
        const QString root = QDir::tempPath();
        if (root.isEmpty())
            return std::nullopt;
        // mkdtemp makes a new folder of mode 0700 and never takes one that
        // is there already, nor follows a link in its place.
        QByteArray name = QFile::encodeName(root + u'/' + m_prefix + QStringLiteral("-XXXXXX"));
        if (!::mkdtemp(name.data()))
            return std::nullopt;
        m_path = QFile::decodeName(name);
        if (!isPrivateFolder(m_path)) {
            // Made, yet not as asked (a file system without owners or modes):
            // not used.
            ::rmdir(name.constData());
            m_path.clear();
            return std::nullopt;
        }
    }
    return m_path + u'/';
}

} // namespace platform
