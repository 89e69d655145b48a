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
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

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

// Without CORVINA_HOME the state folder lies in the home folder HOME names:
// where HOME is not set or names no folder, a run makes nothing anywhere
// (neither "/.local" nor the folder HOME names) and says why.
TEST_F(PlantedLinks, WithoutAHomeARunSaysSoAndMakesNothing)
{
    const QString missing = path(QStringLiteral("missing/x"));
    const QString home = path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    // A folder HOME names by a path that is not a full one: there from the
    // working folder, yet no home.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("relative/home"))));
    const bool rootHadState = QFileInfo::exists(QStringLiteral("/.local/share/corvina"));
    const QString choose =
        QStringLiteral(" Set HOME to your home folder, or CORVINA_HOME to the folder for the state "
                       "of Corvina's programs.\n");
    const struct {
        const char* name;
        std::optional<QString> home;
        int status;
        QString said;
    } cases[] = {
        {"HOME not set", std::nullopt, Main_Modul::InitFailed,
         QStringLiteral(
             "pelmora: There is no folder for the state of Corvina's programs: neither CORVINA_HOME nor HOME "
             "is set.") +
             choose},
        {"HOME names no folder", missing, Main_Modul::InitFailed,
         QStringLiteral(
             "pelmora: There is no folder for the state of Corvina's programs: CORVINA_HOME is not set, and "
             "HOME names %1, which is no folder that exists.")
                 .arg(missing) +
             choose},
        {"HOME is no full path", QStringLiteral("relative/home"), Main_Modul::InitFailed,
         QStringLiteral("HOME names relative/home, which is not a full path.")},
        {"HOME names a folder", home, Main_Modul::Ok, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        programs::prepare(process, m_home.path());
        QProcessEnvironment env = process.processEnvironment();
        env.remove(QStringLiteral("CORVINA_HOME"));
        env.remove(QStringLiteral("HOME"));
        if (c.home)
            env.insert(QStringLiteral("HOME"), *c.home);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_home.path());
        process.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
        const Ran ran = programs::finish(process, 60000);
        EXPECT_EQ(ran.status, c.status) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(c.said)) << ran.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
    EXPECT_EQ(QDir(path(QStringLiteral("relative/home"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    if (!rootHadState) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/.local/share/corvina")));
    }
    // A home that is a folder holds the state.
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.local/share/corvina/pim.sqlite")));
}

} // namespace
