// `regtool list` after a first save shows every setting with its type; get
// and set reach the same values.

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/testsupport/testenv.h"

#include <QProcess>

#include <memory>
#include <vector>

namespace {

class RegtoolTest : public testsupport::TestEnv {
protected:
    QString run(const QStringList& args, int* exitCode = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVINA_HOME"), home());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(REGTOOL_PATH), args);
        EXPECT_TRUE(p.waitForFinished(10000));
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(RegtoolTest, ListShowsEverySettingWithItsTypeAfterAFirstSave)
{
    prog().reset();
    ASSERT_TRUE(Registry_funktions::RegValCreate());
    Registry_funktions::RegValGet();
    ASSERT_TRUE(Registry_funktions::RegValSet(false));

    const QStringList lines = run({QStringLiteral("list")}).split(u'\n', Qt::SkipEmptyParts);
    const QString settings =
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Corvina 5.0\\PLM\\Settings");
    const QString suite = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Corvina 5.0");
    const char* texts[] = {"Sprache",    "SyncEintraegevonbis", "FormFont",     "FolderParent",
                           "FolderName", "FolderEntryID",       "FolderStoreID"};
    const char* numbers[] = {"ReadOnStart",
                             "ReadOnStartvCard",
                             "Autodel",
                             "Sync",
                             "DelDate",
                             "DelOption",
                             "DelTermine",
                             "DelAnzahl",
                             "DelSerie",
                             "SyncTyp",
                             "SyncTermine",
                             "SyncZeitraum",
                             "SyncAlarmAnzahl",
                             "SaveTyp",
                             "SyncEintraegeab",
                             "SyncTageWochenMonate",
                             "SyncnaechstenAnzahl",
                             "FormFontSize",
                             "FormFontIndex",
                             "FormFontSizeIndex",
                             "freeMobileEntries",
                             "DateRange",
                             "ActiveAPP",
                             "WindowState",
                             "Width",
                             "Height",
                             "Top",
                             "Left",
                             "Button_Width",
                             "MaxError"};
    const auto expectLine = [&](const QString& key, const char* name, const char* type) {
        const QString prefix =
            key + u'\t' + QLatin1StringView(name) + u'\t' + QLatin1StringView(type) + u'\t';
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); }),
            1)
            << name;
    };
    for (const char* name : texts)
        expectLine(settings, name, "REG_SZ");
    for (const char* name : numbers)
        expectLine(settings, name, "REG_DWORD");
    expectLine(suite, "PORT", "REG_SZ");
    EXPECT_TRUE(lines.contains(settings + QStringLiteral("\tSyncTyp\tREG_DWORD\t2")));
    EXPECT_TRUE(lines.contains(settings + QStringLiteral("\tFormFontIndex\tREG_DWORD\t-1")));
    EXPECT_TRUE(lines.contains(suite + QStringLiteral("\tPORT\tREG_SZ\tCOM1")));
    // Settings values, PORT, the three keys and the two keys above them.
    EXPECT_EQ(lines.size(), 37 + 1 + 3 + 2);
}

TEST_F(RegtoolTest, SetAndGetRoundTrip)
{
    const QString key = QStringLiteral("HKCU\\Software\\Orvanta\\Corvina 5.0");
    int rc = -1;
    run({QStringLiteral("set"), key, QStringLiteral("PORT"), QStringLiteral("REG_SZ"),
         QStringLiteral("COM3")},
        &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(run({QStringLiteral("get"), key, QStringLiteral("port")}, &rc),
              QStringLiteral("REG_SZ\tCOM3\n"));
    run({QStringLiteral("set"), key, QStringLiteral("N"), QStringLiteral("REG_DWORD"),
         QStringLiteral("0xFFFFFFFF")},
        &rc);
    EXPECT_EQ(run({QStringLiteral("get"), key, QStringLiteral("N")}, &rc), QStringLiteral("REG_DWORD\t-1\n"));
    run({QStringLiteral("get"), key, QStringLiteral("Missing")}, &rc);
    EXPECT_EQ(rc, 1);
    run({QStringLiteral("set"), key, QStringLiteral("N"), QStringLiteral("REG_DWORD"), QStringLiteral("x")},
        &rc);
    EXPECT_EQ(rc, 2);

    // The program reads what the tool wrote.
    prog().reset();
    Registry_funktions::RegValGet();
    EXPECT_EQ(prog().PORT, QStringLiteral("COM3"));
}

TEST_F(RegtoolTest, WritersInSeveralProcessesLoseNothing)
{
    // Each write is a read-modify-write of the one file: under the lock every
    // writer starts from the newest state.
    const QString key = QStringLiteral("HKLM\\Software\\Orvanta\\Corvina 5.0\\Lumagraf");
    std::vector<std::unique_ptr<QProcess>> writers;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVINA_HOME"), home());
    for (int i = 0; i < 12; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(REGTOOL_PATH), {QStringLiteral("set"), key, QStringLiteral("V%1").arg(i),
                                                QStringLiteral("REG_DWORD"), QString::number(i)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(20000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    const QStringList lines = run({QStringLiteral("list")}).split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(lines.contains(
            QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Corvina 5.0\\Lumagraf\tV%1\t"
                           "REG_DWORD\t%1")
                .arg(i)))
            << i;
}

} // namespace
