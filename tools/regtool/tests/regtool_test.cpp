// `regtool list` after a first save shows every setting with its type; get
// and set reach the same values.

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <vector>

namespace {

// Starts the built regtool as a child process and checks what it prints, its exit code and its
// error text. The arguments go through run, or through runShell for bytes that are not valid text,
// and both end in start, which hands the child the test's home folder in CORVINA_HOME so that tool
// and test work on one registry file. Some tests fill or damage that file in the test process and
// look at it with the tool; others write with the tool and read back with the tool or the
// program's own calls.
class RegtoolTest : public testsupport::TestEnv {
protected:
    QString run(const QStringList& args, int* exitCode = nullptr, QString* errors = nullptr)
    {
        return start(testsupport::buildPath(QStringLiteral(REGTOOL_PATH)), args, exitCode, errors);
    }
    // Through the shell, for arguments that are not valid text: `command`
    // runs with $0 the tool.
    QString runShell(const QString& command, int* exitCode = nullptr, QString* errors = nullptr)
    {
        // With "sh -c" the first word after the command becomes $0, so the tool's path needs no
        // quoting inside the command text.
        return start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, testsupport::buildPath(QStringLiteral(REGTOOL_PATH))},
                     exitCode, errors);
    }
    // Returns standard output; exitCode and errors may be null. Standard error is a channel of its
    // own, so a failing call can show an empty result and a reason at the same time.
    QString start(const QString& program, const QStringList& args, int* exitCode, QString* errors)
    {
        QProcess p;
        // setProcessEnvironment replaces the child's whole environment, so it begins as a copy of
        // the present one and changes just the home folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVINA_HOME"), home());
        p.setProcessEnvironment(env);
        p.start(program, args);
        // An ASSERT would not compile here, since it returns without a value. After a timeout the
        // test is marked failed but the code runs on, and the exit code read next means nothing.
        EXPECT_TRUE(p.waitForFinished(testsupport::kLongWaitMs));
        if (exitCode)
            *exitCode = p.exitCode();
        if (errors)
            *errors = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // A file that cannot be opened gives the same empty array as an empty file, so compare with
    // known, non-empty contents.
    static QByteArray fileBytes()
    {
        QFile f(registry::storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(RegtoolTest, ListShowsEverySettingWithItsTypeAfterAFirstSave)
{
    // The save happens in the test process; the child started below then lists the same file.
    prog().reset();
    ASSERT_TRUE(Registry_funktions::RegValCreate());
    Registry_funktions::RegValGet();
    ASSERT_TRUE(Registry_funktions::RegValSet(false));

    // The output ends with a line end, which would leave an empty last piece; skipping it lets
    // lines.size() count printed lines.
    const QStringList lines = run({QStringLiteral("list")}).split(u'\n', Qt::SkipEmptyParts);
    // list prints a root by its long name, though get and set also take the short forms HKLM and
    // HKCU.
    const QString settings =
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Corvina 5.0\\PLM\\Settings");
    const QString suite = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Corvina 5.0");
    const char* texts[] = {"Sprache",    "SyncEintraegevonbis", "FormFont",     "FolderParent",
                           "FolderName", "FolderEntryID",       "FolderStoreID"};
    // These 30 names and the 7 in texts are the 37 in the line count at the end, so a setting
    // added to the save needs its name here and a new total there.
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
        // The tab after the name is needed: without it "Sync" would also match the lines of
        // "SyncTyp" and "SyncTermine".
        const QString prefix =
            key + u'\t' + QLatin1StringView(name) + u'\t' + QLatin1StringView(type) + u'\t';
        // Exactly one match is asked for, so a value listed twice fails just as a missing one
        // does.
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
    // Written as "PORT" and asked for as "port": value names are found whatever their letter case.
    EXPECT_EQ(run({QStringLiteral("get"), key, QStringLiteral("port")}, &rc),
              QStringLiteral("REG_SZ\tCOM3\n"));
    run({QStringLiteral("set"), key, QStringLiteral("N"), QStringLiteral("REG_DWORD"),
         QStringLiteral("0xFFFFFFFF")},
        &rc);
    // Hexadecimal input gives the 32 bits as they are: 0xFFFFFFFF is stored as four bytes FF,
    // which showData reads as a signed number, -1.
    EXPECT_EQ(run({QStringLiteral("get"), key, QStringLiteral("N")}, &rc), QStringLiteral("REG_DWORD\t-1\n"));
    // Exit code 1 is a failed registry call, here a value that does not exist; 2 is input refused
    // before the registry is called, as with "x" below.
    run({QStringLiteral("get"), key, QStringLiteral("Missing")}, &rc);
    EXPECT_EQ(rc, 1);
    run({QStringLiteral("set"), key, QStringLiteral("N"), QStringLiteral("REG_DWORD"), QStringLiteral("x")},
        &rc);
    EXPECT_EQ(rc, 2);

    // The program reads what the tool wrote.
    prog().reset();
    // The reset comes first so that COM3 can only have come from the registry, not from state left
    // in the test process.
    Registry_funktions::RegValGet();
    EXPECT_EQ(prog().PORT, QStringLiteral("COM3"));
}

TEST_F(RegtoolTest, WritersInSeveralProcessesLoseNothing)
{
    // Each write is a read-modify-write of the one file: under the lock every
    // writer starts from the newest state.
    const QString key = QStringLiteral("HKLM\\Software\\Orvanta\\Corvina 5.0\\Lumagraf");
    // Held by pointer because a QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<QProcess>> writers;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVINA_HOME"), home());
    for (int i = 0; i < 12; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // start() does not wait for the child to end, so the twelve writers can overlap. The
        // fixture's own start waits for each child and would run them one after another.
        p->start(testsupport::buildPath(QStringLiteral(REGTOOL_PATH)), {QStringLiteral("set"), key, QStringLiteral("V%1").arg(i),
                                                QStringLiteral("REG_DWORD"), QString::number(i)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(testsupport::kLongWaitMs));
        EXPECT_EQ(p->exitCode(), 0);
    }
    const QStringList lines = run({QStringLiteral("list")}).split(u'\n', Qt::SkipEmptyParts);
    // arg(i) fills both places of %1: for i = 3 the line ends in V3, REG_DWORD and 3, so each
    // value must also hold its own writer's number.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(lines.contains(
            QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Corvina 5.0\\Lumagraf\tV%1\t"
                           "REG_DWORD\t%1")
                .arg(i)))
            << i;
}

TEST_F(RegtoolTest, InputThatWouldBeStoredChangedIsRefused)
{
    const QString key = QStringLiteral("HKCU\\Software");
    // Each text breaks one rule of encodeData. 2147483648 is one above the largest signed 32-bit
    // number and 0x100000000 has nine digits. "0x-1" and "+5" are stopped by the patterns, as
    // toLongLong alone would accept the signs. One character without a Windows-1252 byte is enough
    // to refuse a whole text.
    struct Case {
        const char* type;
        QString data;
    } refused[] = {
        {"REG_SZ", QStringLiteral("\u4e2d\u6587")}, // no Windows-1252 form
        {"REG_EXPAND_SZ", QStringLiteral("%HOME%\u20ac\u0100")},
        {"REG_DWORD", QStringLiteral("4294967295")}, // would list as -1
        {"REG_DWORD", QStringLiteral("2147483648")},
        {"REG_DWORD", QStringLiteral("0x-1")},
        {"REG_DWORD", QStringLiteral("0x100000000")},
        {"REG_DWORD", QStringLiteral("+5")},
        {"REG_DWORD", QStringLiteral("0x")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.data.toStdString());
        // Set anew for each case, to a value the tool does not return, so that no earlier result
        // can pass for this one.
        int rc = -1;
        QString errors;
        run({QStringLiteral("set"), key, QStringLiteral("V"), QLatin1StringView(c.type), c.data}, &rc,
            &errors);
        EXPECT_EQ(rc, 2);
        EXPECT_FALSE(errors.isEmpty());
    }
    // Not even the key HKCU\Software is there: the tool encodes the data before it creates the
    // key.
    EXPECT_EQ(run({QStringLiteral("list")}), QString());

    // What is taken reads back as it was typed.
    const QStringList taken[] = {
        {QStringLiteral("REG_DWORD"), QStringLiteral("-2147483648"), QStringLiteral("-2147483648")},
        {QStringLiteral("REG_DWORD"), QStringLiteral("2147483647"), QStringLiteral("2147483647")},
        {QStringLiteral("REG_DWORD"), QStringLiteral("0x0000007f"), QStringLiteral("127")},
        {QStringLiteral("REG_SZ"), QStringLiteral("Caf\u00e9 \u20ac"), QStringLiteral("Caf\u00e9 \u20ac")},
    };
    // Each entry is type, text typed and text expected back; 0x0000007f comes back in decimal, as
    // 127. All go to the same value V, so the last one also replaces a number by a text.
    for (const QStringList& t : taken) {
        int rc = -1;
        run({QStringLiteral("set"), key, QStringLiteral("V"), t[0], t[1]}, &rc);
        EXPECT_EQ(rc, 0) << t[1].toStdString();
        EXPECT_EQ(run({QStringLiteral("get"), key, QStringLiteral("V")}), t[0] + u'\t' + t[2] + u'\n');
    }
}

TEST_F(RegtoolTest, NamesKeepTheirBytesOrAreRefusedAndListEscapesThem)
{
    // Two names that differ only in a byte that is not UTF-8 would become
    // one name; they are refused instead.
    for (const char* byte : {"351", "350"}) {
        int rc = -1;
        QString errors;
        // After the C++ escapes and arg, printf gets HKCU\\Caf\351 and writes one backslash and
        // the single byte 0xE9 (octal 351). Read with replacements, 0xE9 and 0xE8 would both turn
        // into the same character.
        runShell(QStringLiteral("exec \"$0\" set \"$(printf 'HKCU\\\\Caf\\%1')\" N REG_DWORD 1")
                     .arg(QLatin1StringView(byte)),
                 &rc, &errors);
        EXPECT_EQ(rc, 2) << byte;
        // Arguments count from 1 after the program's name: "set" is 1, the key is 2.
        EXPECT_TRUE(errors.contains(QStringLiteral("argument 2"))) << errors.toStdString();
    }
    EXPECT_EQ(run({QStringLiteral("list")}), QString());

    // Tabs, line ends and "%" inside names and texts stay inside their field.
    ASSERT_TRUE(registrytesting::setRegistryValue(QStringLiteral("A\tB\nC"), QStringLiteral("x\ry%"),
                                              registry::REG_SZ, QByteArray("t\tz\r\n%\0", 7),
                                              registry::HKEY_CURRENT_USER));
    // The key has a line of its own before its value's line. The real tabs left are the
    // separators, and the text stops before its closing NUL. As "%" itself becomes %25, a printed
    // %09 can only stand for a tab.
    EXPECT_EQ(run({QStringLiteral("list")}),
              QStringLiteral("HKEY_CURRENT_USER\\A%09B%0AC\n"
                             "HKEY_CURRENT_USER\\A%09B%0AC\tx%0Dy%25\tREG_SZ\tt%09z%0D%0A%25\n"));
}

TEST_F(RegtoolTest, ADamagedFileOrALockInTheWayFailsWithItsReason)
{
    const QByteArray damaged("CORVINA-REGISTRY 2\nK\tHKEY_CURRENT_USER\\A\t\tfull\nV\tN\t4\t4\t@%E2%01");
    ASSERT_TRUE(platform::writeFileAtomically(registry::storePath(), damaged));
    const QStringList set = {QStringLiteral("set"), QStringLiteral("HKCU\\A"), QStringLiteral("M"),
                             QStringLiteral("REG_DWORD"), QStringLiteral("1")};
    int rc = -1;
    QString errors;
    // Nothing is printed, not even the keys before the damage, because the tool looks at
    // lastProblem before its first line of output.
    EXPECT_EQ(run({QStringLiteral("list")}, &rc, &errors), QString());
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(errors.contains(registry::storePath())) << errors.toStdString();
    run(set, &rc, &errors);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("left untouched"))) << errors.toStdString();
    // The refused set must leave the damaged file as it was, byte for byte.
    EXPECT_EQ(fileBytes(), damaged);

    // The damaged file goes first, so that the next failure can only come from the lock.
    QFile::remove(registry::storePath());
    // A folder takes the place where the lock file belongs.
    ASSERT_TRUE(QDir().mkpath(registry::storePath() + QStringLiteral(".lock")));
    run(set, &rc, &errors);
    EXPECT_EQ(rc, 1);
    // Refused at once, not after the lock's wait: the reason is the folder.
    EXPECT_TRUE(errors.contains(registry::storePath() + QStringLiteral(".lock"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("not a file"))) << errors.toStdString();
}

} // namespace

namespace {

// A link in the registry file's place, to a registry file elsewhere: a
// change is refused with the reason, and the link and that file stay.
TEST_F(RegtoolTest, ALinkInTheFilesPlaceIsNotWrittenThrough)
{
    const QStringList set = {QStringLiteral("set"), QStringLiteral("HKCU\\A"), QStringLiteral("M"),
                             QStringLiteral("REG_DWORD"), QStringLiteral("1")};
    int rc = -1;
    QString errors;
    // A first set makes a valid registry file, which is then moved away and replaced by a link to
    // it.
    run(set, &rc, &errors);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    const QString elsewhere = home() + QStringLiteral("/elsewhere.txt");
    ASSERT_TRUE(QFile::rename(registry::storePath(), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, registry::storePath()));
    QFile original(elsewhere);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    // The data is 2, not 1 again, so that a write through the link would change the bytes compared
    // below.
    run({QStringLiteral("set"), QStringLiteral("HKCU\\A"), QStringLiteral("M"), QStringLiteral("REG_DWORD"),
         QStringLiteral("2")},
        &rc, &errors);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("%1 is a link").arg(registry::storePath()))) << errors.toStdString();
    // Both checks are needed: a save that replaced the link by a new file would leave the other
    // file's bytes alone, and one that wrote through the link would leave the link in place.
    EXPECT_EQ(QFileInfo(registry::storePath()).symLinkTarget(), elsewhere);
    // fileBytes opens the registry path and so follows the link to the moved file.
    EXPECT_EQ(fileBytes(), before);
}

} // namespace
