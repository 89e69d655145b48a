// A sync run with nothing to do, as a user runs it: `pelmora BOTH` on a
// phone and a store synced a moment ago leaves every file whose bytes it
// would not change as it found it, the contact snapshot among them: none is
// written anew or replaced by a copy of itself.

#include "program_processes.h"

#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"

#include <QDirIterator>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

class RerunFiles : public programs::StateFolderTest {
protected:
    QString path(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }
    Ran pelmora(const QStringList& words)
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, m_home.path());
    }

    // Every file of the state folder with its bytes and the file it is
    // (device and inode): a file written anew through a copy beside it is
    // another file, however alike its bytes.
    struct Held {
        QByteArray bytes;
        dev_t device = 0;
        ino_t inode = 0;
    };
    QMap<QString, Held> state() const
    {
        QMap<QString, Held> all;
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            struct stat st {};
            if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
                continue;
            all.insert(QDir(m_home.path()).relativeFilePath(file), {programs::bytes(file), st.st_dev, st.st_ino});
        }
        return all;
    }
};

TEST_F(RerunFiles, ARunWithNothingToDoWritesNoFileAgain)
{
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), path("phone")}, m_home.path()).status, 0);
    programs::write(path("cards.vcf"), "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Card;One\r\nTEL;CELL:+4911\r\nEND:VCARD\r\n");
    programs::write(path("card2.vcf"), "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Card;Two\r\nTEL;HOME:+4922\r\nEND:VCARD\r\n");
    ASSERT_EQ(programs::phoneimage({QStringLiteral("add-card"), path("phone"), path("cards.vcf"), path("card2.vcf")},
                                   m_home.path())
                  .status,
              0);
    ASSERT_EQ(programs::pimstore({QStringLiteral("create"), path("pim.sqlite")}, m_home.path()).status, 0);
    programs::write(path("mine.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Alpha;Ann;;;\r\nFN:Ann Alpha\r\n"
                                      "TEL;TYPE=HOME:+491111\r\nEND:VCARD\r\n");
    ASSERT_EQ(programs::pimstore({QStringLiteral("import-vcf"), path("pim.sqlite"), path("mine.vcf")}, m_home.path())
                  .status,
              0);
    namespace reg = Registry_funktions;
    ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
    ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                   reg::RegVariant(int32_t(4))));

    const Ran first = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    const auto before = state();
    ASSERT_TRUE(before.contains(QStringLiteral("drive_c/MobFile.txt"))) << "the first run wrote no contact snapshot";

    const Ran again = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
    const auto after = state();
    for (auto it = before.begin(); it != before.end(); ++it) {
        const auto now = after.find(it.key());
        if (now == after.end() || now->bytes != it->bytes)
            continue;
        EXPECT_TRUE(now->device == it->device && now->inode == it->inode)
            << it.key().toStdString() << " was written again with the bytes it held";
    }
}

} // namespace
