// The host program as a process with the test plug-in: it loads it, passes
// the phone's name and a changed one, asks the close check both ways, and
// stays up when a plug-in is missing, broken or throws while it is made.

#include "platform/registry/registry.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/rlx/phoneimage.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace {

class HostProcessTest : public testsupport::TestEnv {
protected:
    // Runs the host with the libraries and the script; its output and status.
    std::pair<int, QString> runHost(const QStringList& libraries, const QStringList& script, bool dirty)
    {
        const QString scriptFile = home() + QStringLiteral("/script.txt");
        QFile file(scriptFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.join(u'\n').toUtf8());
        file.close();
        QStringList args{QStringLiteral("--script"), scriptFile};
        for (const QString& library : libraries)
            args << QStringLiteral("--library") << library;
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVINA_HOME"), home());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PLM_TESTPLUGIN_DIRTY"), dirty ? QStringLiteral("1") : QStringLiteral("0"));
        host.setProcessEnvironment(env);
        host.start(testsupport::buildPath(QStringLiteral(CVN50_PATH)), args);
        if (!host.waitForFinished(60000)) {
            host.kill();
            host.waitForFinished();
            ADD_FAILURE() << "the host did not end: " << host.readAllStandardOutput().toStdString();
            return {-1, {}};
        }
        errors = QString::fromUtf8(host.readAllStandardError());
        return {host.exitCode(), QString::fromUtf8(host.readAllStandardOutput())};
    }
    // What the last run wrote to its error output.
    QString errors;

    // Each line appears, in this order.
    static void expectInOrder(const QString& output, const QStringList& lines)
    {
        qsizetype at = 0;
        for (const QString& line : lines) {
            const qsizetype found = output.indexOf(line, at);
            EXPECT_GE(found, 0) << "missing after position " << at << ": " << line.toStdString() << "\n"
                                << output.toStdString();
            if (found >= 0)
                at = found + line.size();
        }
    }

    static QString plugin() { return testsupport::buildPath(QStringLiteral(TESTPLUGIN_PATH)); }
};

TEST_F(HostProcessTest, TheHostDrivesThePluginAndStaysUpWithTheOthers)
{
    rlx::PhoneImage::create(home() + QStringLiteral("/phone"));
    rlx::PhoneDescription other;
    other.model = QStringLiteral("Z88");
    rlx::PhoneImage::create(home() + QStringLiteral("/other"), other);
    // The first connection the plug-ins make fails: that plug-in throws while
    // it is made.
    ASSERT_TRUE(rlx::PhoneImage(home() + QStringLiteral("/phone"))
                    .addFaultRules({QStringLiteral("create class=ATCPhone hr=E_OUTOFMEMORY times=1")}));
    const QString broken = home() + QStringLiteral("/libBroken.so");
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("not a library at all");
    brokenFile.close();
    const QString missing = home() + QStringLiteral("/libMissing.so");

    const auto [status, output] =
        runHost({plugin(), plugin(), broken, missing},
                {QStringLiteral("print ready"), QStringLiteral("phone ") + home() + QStringLiteral("/other"),
                 QStringLiteral("grab ") + testsupport::screenshotPath(QStringLiteral("host_window")),
                 QStringLiteral("nophone"), QStringLiteral("answer 7"), QStringLiteral("close"),
                 QStringLiteral("print still running"), QStringLiteral("answer 6"), QStringLiteral("close")},
                true);
    EXPECT_EQ(status, 0);
    expectInOrder(output,
                  {
                      QStringLiteral("box: [CVN 5.0] The plug-in \"") + plugin() +
                          QStringLiteral("\" could not be started: the phone server could not be reached "
                                         "(CConnectMobileException)"),
                      QStringLiteral("testplugin: constructed; host strings \"CVN 5.0\" and \"No phone\""),
                      QStringLiteral("testplugin: WM_NEW_PHONE M62"),
                      QStringLiteral("box: [CVN 5.0] The plug-in \"") + broken +
                          QStringLiteral("\" could not be loaded: "),
                      QStringLiteral("box: [CVN 5.0] The plug-in \"") + missing +
                          QStringLiteral("\" could not be loaded: the file does not exist"),
                      QStringLiteral("ready"),
                      QStringLiteral("testplugin: WM_NEW_PHONE Z88"),
                      QStringLiteral("testplugin: WM_NEW_PHONE No phone"),
                      QStringLiteral("box: [CVN 5.0 (Test plug-in)] If you exit CVN 5.0 now, unsaved "
                                     "changes in the test plug-in will be lost.\\nDo you want to exit the "
                                     "program?"),
                      QStringLiteral("answer: 7"),
                      QStringLiteral("testplugin: CloseOK 0"),
                      QStringLiteral("still running"),
                      QStringLiteral("answer: 6"),
                      QStringLiteral("testplugin: CloseOK 1"),
                      QStringLiteral("testplugin: destroyed"),
                  });
    // One plug-in object was made, once.
    EXPECT_EQ(output.count(QStringLiteral("testplugin: constructed")), 1);
    EXPECT_TRUE(QFile::exists(testsupport::screenshotPath(QStringLiteral("host_window"))));

    // As an installer would, the host left the language and the phone's port.
    using namespace registry;
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Orvanta\\Corvina 5.0"), 0,
                           KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    uint32_t language = 0;
    uint32_t size = 4;
    uint32_t type = 0;
    EXPECT_EQ(
        RegQueryValueEx(key, QStringLiteral("Language"), &type, reinterpret_cast<uint8_t*>(&language), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(language, 0x0409u);
    uint8_t port[16] = {};
    size = sizeof port;
    EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("Port"), &type, port, &size), ERROR_SUCCESS);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(port)), QByteArray("COM1"));
    RegCloseKey(key);
}

TEST_F(HostProcessTest, TheHostsTextsInTheConfiguredLanguage)
{
    rlx::PhoneImage::create(home() + QStringLiteral("/phone"));
    ASSERT_TRUE(registrytesting::setRegistryNumber(QStringLiteral("Software\\Orvanta\\Corvina 5.0"),
                                               QStringLiteral("Language"), 0x0407));

    const auto [status, output] =
        runHost({plugin()},
                {QStringLiteral("nophone"),
                 QStringLiteral("grab ") + testsupport::screenshotPath(QStringLiteral("host_window_german")),
                 QStringLiteral("close")},
                false);
    EXPECT_EQ(status, 0);
    expectInOrder(output,
                  {QStringLiteral("testplugin: constructed; host strings \"CVN 5.0\" and \"Kein Telefon\""),
                   QStringLiteral("testplugin: WM_NEW_PHONE M62"),
                   QStringLiteral("testplugin: WM_NEW_PHONE Kein Telefon"),
                   QStringLiteral("testplugin: CloseOK 1"), QStringLiteral("testplugin: destroyed")});
    EXPECT_FALSE(output.contains(QStringLiteral("box:")));
}

TEST_F(HostProcessTest, TheSuitesPluginsOpenOnTheSimulatedPhoneWithThePhonesPictureSettings)
{
    rlx::PhoneDescription phone;
    phone.model = QStringLiteral("K71");
    phone.pictureWidth = 96;
    phone.pictureHeight = 65;
    phone.pictureInverted = true;
    rlx::PhoneImage::create(home() + QStringLiteral("/phone"), phone);

    // No library named: the suite's own plug-ins.
    const auto [status, output] =
        runHost({}, {QStringLiteral("print ready"),
                     QStringLiteral("grab ") + testsupport::screenshotPath(QStringLiteral("host_window_suite")),
                     QStringLiteral("close")},
                false);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output.contains(QStringLiteral("ready"))) << output.toStdString();
    // Every plug-in started and found the phone's entry, and the close asks
    // nothing: no plug-in has unsaved work.
    EXPECT_EQ(output.count(QStringLiteral("box:")), 0) << output.toStdString();

    // As an installer would, the host left the model's picture settings.
    using namespace registry;
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                           QStringLiteral("Software\\Orvanta\\Corvina 5.0\\PhoneDependencies\\K71"), 0,
                           KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    const std::pair<const char*, uint32_t> values[] = {{"BitmapSizeX", 96},
                                                       {"BitmapSizeY", 65},
                                                       {"DisplayIsColored", 0},
                                                       {"InvertAfterRead", 1},
                                                       {"ColorDepth", 2}};
    for (const auto& [name, expected] : values) {
        uint32_t value = 0;
        uint32_t size = 4;
        uint32_t type = 0;
        EXPECT_EQ(RegQueryValueEx(key, QString::fromLatin1(name), &type, reinterpret_cast<uint8_t*>(&value), &size),
                  ERROR_SUCCESS)
            << name;
        EXPECT_EQ(value, expected) << name;
    }
    RegCloseKey(key);
}

// Started as "./run suite" starts it where the session gives no runtime
// folder (XDG_RUNTIME_DIR unset), the host writes nothing to its error
// output: none of the window toolkit's notes.
TEST_F(HostProcessTest, TheHostsStartSaysNothingOfTheToolkit)
{
    rlx::PhoneImage::create(home() + QStringLiteral("/phone"));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto [status, output] = runHost({}, {QStringLiteral("print ready"), QStringLiteral("close")}, false);
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output.contains(QStringLiteral("ready"))) << output.toStdString();
    EXPECT_EQ(errors, QString());
}

// The window toolkit's own texts speak the suite's language as the host's
// and the plug-ins' texts do: the host loads the toolkit's translations for
// German and none for English. The picture editor's open dialog, opened by
// its button, is pictured in German.
TEST_F(HostProcessTest, TheToolkitsTextsFollowTheSuitesLanguage)
{
    rlx::PhoneImage::create(home() + QStringLiteral("/phone"));
    struct Case {
        uint32_t language;
        const char* suffix;
        bool german;
    } const cases[] = {{0x0409, "en", false}, {0x0407, "de", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        ASSERT_TRUE(registrytesting::setRegistryNumber(QStringLiteral("Software\\Orvanta\\Corvina 5.0"),
                                                       QStringLiteral("Language"), c.language));
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVINA_HOME"), home());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        host.start(testsupport::buildPath(QStringLiteral(CVN50_PATH)), {QStringLiteral("--script"), QStringLiteral("-")});
        ASSERT_TRUE(host.waitForStarted(20000));
        // The picture editor's tab is the first: its Open button (8500)
        // opens the dialog, which is pictured and closed by Escape.
        const QString picture = testsupport::screenshotPath(QStringLiteral("host_open_dialog_") + QString::fromLatin1(c.suffix));
        QFile::remove(picture);
        host.write(QStringLiteral("click 8500\nwait 300\ngrab %1\nkey Escape\nprint ready\n").arg(picture).toUtf8());
        QString output;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                host.waitForReadyRead(50);
                output += QString::fromUtf8(host.readAllStandardOutput());
                return output.contains(QStringLiteral("ready")) || host.state() != QProcess::Running;
            },
            60000))
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("ready"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("script:"))) << output.toStdString();
        EXPECT_TRUE(QFile::exists(picture));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(host.processId()));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        EXPECT_EQ(mapped.contains("/qtbase_de.qm"), c.german);
        EXPECT_EQ(mapped.contains("/qtbase_"), c.german);
        host.write("answer 6\nanswer 6\nclose\n");
        EXPECT_TRUE(host.waitForFinished(30000));
    }
}

// A phone image whose settings hold a value that is no number: the box
// names the file, the key and the value, not an error number alone.
TEST_F(HostProcessTest, APhoneSettingThatIsNoNumberIsNamedWithItsFile)
{
    const QString phone = home() + QStringLiteral("/phone");
    rlx::PhoneImage::create(phone);
    QFile ini(phone + QStringLiteral("/phone.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    const qsizetype at = text.indexOf("picture-width=");
    ASSERT_GE(at, 0);
    text.replace(at, text.indexOf('\n', at) - at, "picture-width=abc");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();

    const auto [status, output] = runHost({}, {QStringLiteral("print ready"), QStringLiteral("close")}, false);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output.contains(QStringLiteral("box:"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("%1/phone.ini cannot be used: picture-width is \"abc\", not a whole "
                                               "number")
                                    .arg(phone)))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("IDispatch error"))) << output.toStdString();
}

} // namespace

namespace {

// A state folder that others may write into: the host writes nothing there
// (no phone, no settings) and ends at once, saying why.
TEST_F(HostProcessTest, AStateFolderOthersMayWriteIntoIsRefused)
{
    ASSERT_EQ(::chmod(QFile::encodeName(home()).constData(), 0777), 0);
    const auto [status, output] = runHost({}, {QStringLiteral("print ready"), QStringLiteral("close")}, false);
    ::chmod(QFile::encodeName(home()).constData(), 0700);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(output.contains(QStringLiteral("box: [CVN 5.0] The state folder %1 is not safe to use: other users "
                                               "may write into %1 (its mode is 0777)")
                                    .arg(home())))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("ready"))) << output.toStdString();
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("script.txt")});
}

} // namespace
