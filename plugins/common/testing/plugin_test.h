#pragma once
// A plug-in as the host has it, for the plug-ins' own tests: the library
// loaded by its file name (PLM_PLUGIN_PATH, set by the build for each hosted
// test), its object made by the exported factory with a shown parent window
// and told the simulated phone's name. The test program links that same
// library, so that the loader gives back the copy already loaded and the
// test reaches the dialog's classes in it: their code is in the process
// once. Each test gets its own temporary folder, the settings an installer
// leaves, a simulated phone and a desktop that records the addresses and
// files it is asked to open instead of opening them.

#include "platform/host/filedialog.h"
#include "platform/host/plugin.h"
#include "platform/host/services.h"
#include "platform/host/suite_language.h"
#include "platform/registry/key.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/resources/modules.h"
#include "platform/resources/toolkit_language.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/shell/shell.h"
#include "platform/testsupport/testenv.h"

#include <QAbstractButton>
#include <QDir>
#include <QLibrary>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

#include <dlfcn.h>

namespace plugins::testing {

inline constexpr const char* kSuite = registry::kSuiteKey;

class PluginTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        host::ensureApplication();
        // A file chosen in a dialog moves the current folder.
        m_oldCwd = QDir::currentPath();
        // The temporary folder of this test alone.
        m_oldTmp = qgetenv("TMPDIR");
        tmpDir = home() + QStringLiteral("/tmp");
        QDir().mkpath(tmpDir);
        qputenv("TMPDIR", tmpDir.toLocal8Bit());
        resources::setProgramModuleName(host::kHostModuleName);
        setLanguage(0x0409);
        host::setAppName(QStringLiteral("CVN 5.0"));
        // What an installer leaves: the SMS options and the phone's port.
        setDword(QString::fromLatin1(kSuite), QStringLiteral("SMSVP"), 0);
        setDword(QString::fromLatin1(kSuite), QStringLiteral("UseSMSC"), 1);
        setString(QString::fromLatin1(kSuite), QStringLiteral("Port"), QStringLiteral("COM1"));
        shell::setLauncher({[this](const QUrl& u) {
                                opened.push_back(u);
                                return true;
                            },
                            [](const QString&) { return false; }});
        phoneDir = home() + QStringLiteral("/phone");
        rlx::PhoneImage::create(phoneDir, phoneDescription());
        rlx::registerServer(phoneDir);
    }

    void TearDown() override
    {
        closePlugin();
        resources::useToolkitLanguage(0);
        host::setFileDialogResponder({});
        shell::setLauncher({});
        rlx::unregisterServer();
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        QDir::setCurrent(m_oldCwd);
        TestEnv::TearDown();
    }

    // The simulated phone a test starts with.
    virtual rlx::PhoneDescription phoneDescription() const { return {}; }

    static void setDword(const QString& path, const QString& name, uint32_t value)
    {
        registrytesting::setRegistryNumber(path, name, value);
    }
    static void setString(const QString& path, const QString& name, const QString& value)
    {
        registrytesting::setRegistryText(path, name, value);
    }
    static void setLanguage(uint32_t language)
    {
        setDword(QString::fromLatin1(kSuite), QStringLiteral("Language"), language);
    }
    // The phone's values under PhoneDependencies; a value left empty is
    // missing (the key itself is always made).
    static void setPhoneDependencies(const QString& phone,
                                     std::initializer_list<std::pair<const char*, std::optional<int32_t>>> values)
    {
        const QString key = QString::fromLatin1(kSuite) + QStringLiteral("\\PhoneDependencies\\") + phone;
        ASSERT_TRUE(registrytesting::makeRegistryKey(key));
        for (const auto& [name, value] : values)
            if (value)
                setDword(key, QString::fromLatin1(name), static_cast<uint32_t>(*value));
    }

    // Loads the library, makes its object with a parent of that size and
    // tells it the phone's name in the host's order: the page is made, the
    // plug-in made in it and started, the name passed by the direct call,
    // and only then is the page shown (as the host's tab shows it).
    void openPlugin(const QString& phoneName, QSize pageSize)
    {
        // The host's start: the toolkit's texts in the suite's language.
        host::useSuiteLanguage();
        library = std::make_unique<QLibrary>(testsupport::buildPath(QStringLiteral(PLM_PLUGIN_PATH)));
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        ASSERT_TRUE(library->load()) << library->errorString().toStdString();
        auto factory = reinterpret_cast<host::PluginFactory>(library->resolve(host::kPluginFactoryName));
        ASSERT_NE(factory, nullptr);
        // The library loaded is the one the program links, not a second copy.
        ASSERT_EQ(reinterpret_cast<void*>(factory), dlsym(RTLD_DEFAULT, host::kPluginFactoryName));
        page = std::make_unique<host::Window>();
        ASSERT_TRUE(page->CreateChild(nullptr, QRect(QPoint(0, 0), pageSize), 1));
        plugin.reset(factory(page.get()));
        ASSERT_NE(plugin, nullptr);
        ASSERT_NE(plugin->Init(page.get()), 0);
        plugin->NewPhone(phoneName);
        page->ShowWindow(host::SW_SHOW);
        host::processMessages();
        ASSERT_NE(plugin->DialogWindow(), nullptr);
    }
    void closePlugin()
    {
        plugin.reset();
        page.reset();
        // The library stays loaded: Qt keeps its resources and types.
    }

    // The control of that id anywhere below a window (depth first).
    static host::Window* find(host::Window* under, int id)
    {
        for (host::Window* child : under->children()) {
            if (child->GetDlgCtrlID() == id)
                return child;
            if (host::Window* found = find(child, id))
                return found;
        }
        return nullptr;
    }
    // A click on a button as the user makes it (nothing for a disabled one).
    static void click(host::Window* w)
    {
        ASSERT_NE(w, nullptr);
        auto* button = qobject_cast<QAbstractButton*>(w->widget());
        ASSERT_NE(button, nullptr) << w->GetDlgCtrlID();
        button->click();
        host::processMessages();
    }
    void grab(const QString& name)
    {
        plugin->DialogWindow()->widget()->grab().save(testsupport::screenshotPath(name));
    }

    QString phoneDir;
    QString tmpDir;
    // What the desktop was asked to open, in order.
    std::vector<QUrl> opened;
    std::unique_ptr<QLibrary> library;
    std::unique_ptr<host::Window> page;
    std::unique_ptr<host::PluginObject> plugin;

private:
    QByteArray m_oldTmp;
    QString m_oldCwd;
};

} // namespace plugins::testing
