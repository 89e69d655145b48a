#pragma once
// A person's journey through the host program itself: cvn50 started as
// "./run suite" starts it (the suite's plug-ins, the phone image of the state
// folder, made by the host), on a real X server with Qt's xcb platform,
// driven by its script from the standard input: clicks, drags and keys
// through the window system, a control's state and a picture after each
// step. The test looks at the phone image and the registry between steps.

#include "platform/registry/key.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace hostjourney {

class HostJourney : public testsupport::TestEnv {
protected:
    HostJourney() = default;
    // A journey whose steps need no window system of their own (keys and
    // clicks reach the windows offscreen too) runs wherever the tests run.
    explicit HostJourney(bool anyScreen) : m_anyScreen(anyScreen) {}

    void SetUp() override
    {
        TestEnv::SetUp();
        if (!m_anyScreen &&
            (qEnvironmentVariable("QT_QPA_PLATFORM") != u"xcb" || qEnvironmentVariableIsEmpty("DISPLAY")))
            GTEST_SKIP() << "a journey on a real X server (scripts/on_x_server.sh under xvfb-run)";
        QDir().mkpath(tmpDir());
    }
    void TearDown() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished(10000);
        }
        TestEnv::TearDown();
    }

    QString tmpDir() const { return home() + QStringLiteral("/tmp"); }
    QString phoneDir() const { return home() + QStringLiteral("/phone"); }

    // The host as "./run suite" starts it; `language` is the suite's
    // Language (the host writes English when none is set); `folder` the
    // folder it starts in (where its open dialogs start), else the test's.
    void startHost(std::optional<uint32_t> language = std::nullopt, const QString& folder = {})
    {
        m_host.setWorkingDirectory(folder);
        if (language)
            registrytesting::setRegistryNumber(registry::suiteKey(), QStringLiteral("Language"), *language);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVINA_HOME"), home());
        env.insert(QStringLiteral("TMPDIR"), tmpDir());
        m_host.setProcessEnvironment(env);
        m_host.setProcessChannelMode(QProcess::SeparateChannels);
        m_output.clear();
        m_host.start(testsupport::buildPath(QStringLiteral(CVN50_PATH)),
                     {QStringLiteral("--script"), QStringLiteral("-")});
        ASSERT_TRUE(m_host.waitForStarted(testsupport::kLongWaitMs));
        run({});
    }

    // Runs the commands and waits until the host has done them; what they
    // printed (boxes, states). A command the host could not do fails the
    // test.
    QString run(const QStringList& commands)
    {
        const QString marker = QStringLiteral("@@done %1").arg(++m_steps);
        QByteArray text;
        for (const QString& c : commands)
            text += c.toUtf8() + '\n';
        text += "print " + marker.toUtf8() + '\n';
        m_host.write(text);
        m_host.waitForBytesWritten(testsupport::kLongWaitMs);
        const qsizetype from = m_output.size();
        QElapsedTimer clock;
        clock.start();
        while (m_output.indexOf(marker, from) < 0 && clock.elapsed() < testsupport::kLongWaitMs &&
               m_host.state() == QProcess::Running) {
            m_host.waitForReadyRead(100);
            m_output += QString::fromUtf8(m_host.readAllStandardOutput());
        }
        const QString said = m_output.mid(from);
        EXPECT_TRUE(said.contains(marker)) << "the host did not finish: " << commands.join(u"; ").toStdString()
                                           << "\n" << said.toStdString()
                                           << QString::fromUtf8(m_host.readAllStandardError()).toStdString();
        for (const QString& line : said.split(u'\n'))
            EXPECT_FALSE(line.startsWith(QStringLiteral("script:")) || line.startsWith(QStringLiteral("unknown")))
                << line.toStdString();
        return said.left(said.indexOf(marker));
    }

    // What a control shows: "enabled checked value=3 range=0..5 ..."
    QString state(const QString& control)
    {
        const QString said = run({QStringLiteral("state ") + control});
        const QString head = QStringLiteral("state %1: ").arg(control);
        const qsizetype at = said.indexOf(head);
        return at < 0 ? QString() : said.mid(at + head.size()).section(u'\n', 0, 0);
    }
    bool enabled(const QString& control) { return state(control).startsWith(QStringLiteral("enabled")); }
    // A value "name=..." of a control's state.
    QString stateValue(const QString& control, const QString& name)
    {
        const QRegularExpression re(QStringLiteral("(?:^| )%1=(\"[^\"]*\"|\\S*)").arg(name));
        QString value = re.match(state(control)).captured(1);
        if (value.startsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }

    // A picture of the window in front, as build/screens/<name>.png.
    void picture(const QString& name) { run({QStringLiteral("grab ") + testsupport::screenshotPath(name)}); }

    // Closes the host (answering its plug-ins' questions in order) and
    // waits for its end; its status.
    int closeHost(const QList<int>& answers = {})
    {
        QStringList commands;
        for (int a : answers)
            commands << QStringLiteral("answer %1").arg(a);
        commands << QStringLiteral("close");
        QByteArray text;
        for (const QString& c : commands)
            text += c.toUtf8() + '\n';
        m_host.write(text);
        m_host.waitForBytesWritten(testsupport::kLongWaitMs);
        if (!m_host.waitForFinished(testsupport::kLongWaitMs)) {
            ADD_FAILURE() << "the host did not end";
            m_host.kill();
            m_host.waitForFinished(10000);
            return -1;
        }
        m_output += QString::fromUtf8(m_host.readAllStandardOutput());
        return m_host.exitCode();
    }
    // Ends the host at once, as kill -9 does: nothing of it runs on.
    void killHost()
    {
        m_host.kill();
        EXPECT_TRUE(m_host.waitForFinished(testsupport::kLongWaitMs)) << "the host did not end";
    }
    // The running host's process id.
    qint64 hostPid() const { return m_host.processId(); }
    // Everything the host printed so far.
    const QString& output() const { return m_output; }

    // The phone image and the registry as the host left them.
    rlx::PhoneDescription phone() const { return rlx::PhoneImage(phoneDir()).description(); }
    QByteArray phoneFile(const QString& name) const { return fileBytes(phoneDir() + u'/' + name); }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool phoneHas(const QString& name) const { return QFile::exists(phoneDir() + u'/' + name); }
    static std::optional<uint32_t> dword(const QString& path, const QString& name)
    {
        using namespace registry;
        HKEY key = 0;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return std::nullopt;
        uint32_t value = 0;
        uint32_t type = REG_NONE;
        uint32_t size = 4;
        const bool ok = RegQueryValueEx(key, name, &type, reinterpret_cast<uint8_t*>(&value), &size) == ERROR_SUCCESS &&
                        type == REG_DWORD;
        RegCloseKey(key);
        return ok ? std::optional<uint32_t>(value) : std::nullopt;
    }
    static std::optional<uint32_t> phoneDependency(const QString& model, const char* name)
    {
        return dword(registry::suiteKey(QStringLiteral("PhoneDependencies\\") + model),
                     QString::fromLatin1(name));
    }
    // A file of that name below the host's temporary folder.
    QString tempFile(const QString& name) const
    {
        QDirIterator it(tmpDir(), {name}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

private:
    bool m_anyScreen = false;
    QProcess m_host;
    QString m_output;
    int m_steps = 0;
};

// Each journey in English and in German, the pictures named by plug-in,
// step and language: journey_<plugin>_<step>_<en|de>.png.
struct Language {
    uint32_t id;
    const char* tag;
};
inline const Language kLanguages[] = {{0x0409, "en"}, {0x0407, "de"}};
inline void PrintTo(const Language& l, std::ostream* os)
{
    *os << l.tag;
}
inline std::string languageName(const ::testing::TestParamInfo<Language>& info)
{
    return info.param.tag;
}

class LanguageJourney : public HostJourney, public ::testing::WithParamInterface<Language> {
protected:
    explicit LanguageJourney(const char* plugin) : m_plugin(plugin) {}
    QString shot(const char* step) const
    {
        return QStringLiteral("journey_%1_%2_%3")
            .arg(QString::fromLatin1(m_plugin), QString::fromLatin1(step), QString::fromLatin1(GetParam().tag));
    }
    static QString id(int control, int n = 1)
    {
        return n == 1 ? QString::number(control) : QStringLiteral("%1:%2").arg(control).arg(n);
    }

private:
    const char* m_plugin;
};

} // namespace hostjourney
