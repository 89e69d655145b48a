// The files a silent run keeps in its state folder (the log, the contact
// snapshot, the DEBUG trace), run as a process as a scheduler runs it: a
// link planted in the place of one is never written through, and a state
// folder that other users may write into is not used at all.

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using programs::Ran;

class PlantedLinks : public programs::StateFolderTest {
protected:
    QString path(const QString& name) const { return m_home.filePath(name); }
    Ran pelmora(const QStringList& words)
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, m_home.path(), 60000);
    }
    static void setMode(const QString& folder, mode_t mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0) << folder.toStdString();
    }
};

TEST_F(PlantedLinks, StayAsTheyWereWithTheFilesTheyPointTo)
{
    QTemporaryDir elsewhere; // another user's files, say
    ASSERT_TRUE(elsewhere.isValid());
    const QStringList planted = {QStringLiteral("drive_c/logFile.rtf"), QStringLiteral("drive_c/MobFile.txt"),
                                 QStringLiteral("drive_c/PLMDebug.txt")};
    const QString home = m_home.path();
    struct Case {
        const char* name;
        QString openedToOthers; // a folder others may write into; none when empty
        int status;
        QString said; // on the error output
    };
    const Case cases[] = {
        {"the folder is its owner's alone", {}, Main_Modul::RunErrors,
         QStringLiteral("%1/drive_c/MobFile.txt is a link, which is left as it is").arg(home)},
        {"others may write into the state folder", home, Main_Modul::InitFailed,
         QStringLiteral("The state folder %1 is not safe to use: other users may write into %1 (its mode is 0777)")
             .arg(home)},
        {"others may write into its drive c:", home + QStringLiteral("/drive_c"), Main_Modul::InitFailed,
         QStringLiteral("The state folder %1 is not safe to use: other users may write into %1/drive_c (its mode "
                        "is 0777)")
             .arg(home)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(home).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(home));
        setMode(home, 0700);
        Main_Modul::ensureDemoData(home, QDate::currentDate());
        // A first run leaves the files, as a user's first day.
        const Ran first = pelmora({QStringLiteral("BOTH"), QStringLiteral("DEBUG")});
        ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
        for (const QString& name : planted) {
            const QString victim = elsewhere.filePath(QFileInfo(name).fileName());
            programs::write(victim, "precious " + name.toUtf8());
            ASSERT_TRUE(QFile::remove(path(name))) << name.toStdString();
            ASSERT_TRUE(QFile::link(victim, path(name))) << name.toStdString();
        }
        if (!c.openedToOthers.isEmpty())
            setMode(c.openedToOthers, 0777);
        const auto before = programs::files(home);

        const Ran ran = pelmora({QStringLiteral("BOTH"), QStringLiteral("DEBUG")});
        if (!c.openedToOthers.isEmpty())
            setMode(c.openedToOthers, 0700);
        EXPECT_EQ(ran.status, c.status) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(c.said)) << ran.err.toStdString();
        for (const QString& name : planted) {
            const QString victim = elsewhere.filePath(QFileInfo(name).fileName());
            EXPECT_EQ(QFileInfo(path(name)).symLinkTarget(), victim) << name.toStdString();
            EXPECT_EQ(QString::fromUtf8(programs::bytes(victim)), QStringLiteral("precious ") + name);
        }
        // A folder refused is left as it was, to the last file.
        if (c.status == Main_Modul::InitFailed) {
            EXPECT_EQ(programs::files(home), before);
        }
    }
}

} // namespace
