// cvn50: the suite's host program. It loads the plug-in libraries, embeds
// each in a tab, tells them the simulated phone's name and asks them before
// it closes.
//
//   cvn50 [--library FILE]... [--phone DIR] [--script FILE]
//
// Without --library it loads the suite's plug-ins; without --phone it serves
// the phone image of the state folder ($CORVINA_HOME/phone, made when it is
// missing). --script drives it from a file, or "-" the standard input as it
// comes (see script.h), printing every message box instead of showing it.

#include "host/app/boxes.h"
#include "host/app/hosttexts.h"
#include "host/app/hostwindow.h"
#include "host/app/script.h"
#include "platform/forms/app_style.h"
#include "platform/forms/application.h"
#include "platform/forms/minimised_windows.h"
#include "platform/forms/msgbox_presenter.h"
#include "platform/host/services.h"
#include "platform/host/suite_language.h"
#include "platform/registry/key.h"
#include "platform/resources/modules.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/system/paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// What an installer leaves in the suite key and the plug-ins rely on: the
// language, the SMS options and the phone's port, written when missing.
void suiteDefaults(const QString& port)
{
    using namespace registry;
    const Key key = Key::create(HKEY_LOCAL_MACHINE, suiteKey(), KEY_ALL_ACCESS);
    if (!key)
        return;
    const auto setDword = [&](const QString& name, uint32_t value) {
        if (!key.has(name))
            RegSetValueEx(key.key(), name, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), 4);
    };
    setDword(QString::fromLatin1(kLanguageValue), 0x0409);
    // The SMS options: no validity period, the phone's own service centre.
    setDword(QStringLiteral("SMSVP"), 0);
    setDword(QStringLiteral("UseSMSC"), 1);
    if (!key.has(QStringLiteral("Port"))) {
        const QByteArray text = port.toLatin1() + '\0';
        RegSetValueEx(key.key(), QStringLiteral("Port"), REG_SZ, reinterpret_cast<const uint8_t*>(text.constData()),
                      static_cast<uint32_t>(text.size()));
    }
}

// The settings an installer leaves for a phone model it knows, under its
// entry in PhoneDependencies: the picture's size, colour and depth, and the
// numbering of its ring tones (the fixed tones first, then one user-defined
// tone for each melody slot). Each value is written when it is missing, so
// that an entry from an earlier start gains what it lacked and keeps what
// the user set.
void phoneDependencies(const rlx::PhoneDescription& phone)
{
    using namespace registry;
    const Key key = Key::create(HKEY_LOCAL_MACHINE, suiteKey(QStringLiteral("PhoneDependencies\\") + phone.model),
                                KEY_ALL_ACCESS);
    if (!key)
        return;
    const uint32_t colored = phone.pictureDepth > 1 ? 1 : 0;
    const int64_t tones = int64_t(phone.toneLast) - phone.toneFirst + 1;
    const int64_t userdef = std::min<int64_t>(int64_t(phone.melodyLast) - phone.melodyFirst + 1, tones);
    const std::pair<const char*, uint32_t> values[] = {
        {"BitmapSizeX", static_cast<uint32_t>(phone.pictureWidth)},
        {"BitmapSizeY", static_cast<uint32_t>(phone.pictureHeight)},
        {"DisplayIsColored", colored},
        {"InvertAfterRead", phone.pictureInverted ? 1u : 0u},
        {"ColorDepth", phone.pictureDepth > 8 ? 3u : 2u},
        {"NumberFixRt", static_cast<uint32_t>(tones - userdef)},
        {"NumberUserdefRt", static_cast<uint32_t>(userdef)},
        {"FirstUsedIndexRt", static_cast<uint32_t>(phone.toneFirst)}};
    for (const auto& [name, value] : values)
        if (!key.has(QString::fromLatin1(name)))
            RegSetValueEx(key.key(), QString::fromLatin1(name), REG_DWORD, reinterpret_cast<const uint8_t*>(&value),
                          4);
}

QStringList defaultPlugins()
{
    QStringList files;
#ifdef PLM_HOST_PLUGINS
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& file : QStringLiteral(PLM_HOST_PLUGINS).split(u';', Qt::SkipEmptyParts))
        files << QDir::cleanPath(programFolder.filePath(file));
#endif
    return files;
}

} // namespace

int main(int argc, char* argv[])
{
    forms::keepToolkitNotesOut();
    QApplication app(argc, argv);
    forms::useAppStyle();
    forms::bringBackMinimisedWindows();
    resources::setProgramModuleName(host::kHostModuleName);
    QStringList plugins;
    QString phoneDir;
    QString scriptFile;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 < args.size() && a == u"--library")
            plugins << args[++i];
        else if (i + 1 < args.size() && a == u"--phone")
            phoneDir = args[++i];
        else if (i + 1 < args.size() && a == u"--script")
            scriptFile = args[++i];
        else {
            std::fprintf(stderr, "usage: cvn50 [--library FILE]... [--phone DIR] [--script FILE]\n");
            return 2;
        }
    }
    forms::QtMessageBoxPresenter windowBoxes;
    hostapp::ScriptBoxes scriptBoxes;
    msgbox::setPresenter(scriptFile.isEmpty() ? static_cast<msgbox::Presenter*>(&windowBoxes) : &scriptBoxes);
    // Nothing is written into a state folder that others could change.
    if (const QString unsafe = platform::stateFolderProblem(); !unsafe.isEmpty()) {
        msgbox::MsgBox(unsafe, msgbox::vbCritical | msgbox::vbOKOnly, hostapp::HostTexts().text(hostapp::Title));
        msgbox::setPresenter(nullptr);
        return 1;
    }

    if (plugins.isEmpty())
        plugins = defaultPlugins();
    if (phoneDir.isEmpty()) {
        phoneDir = rlx::defaultImageDir();
        if (!rlx::PhoneImage(phoneDir).exists()) {
            try {
                rlx::PhoneImage::create(phoneDir);
            } catch (...) {
                std::fprintf(stderr, "cvn50: cannot make a phone image in %s\n", qPrintable(phoneDir));
            }
        }
    }
    QString port = QStringLiteral("COM1");
    try {
        if (rlx::PhoneImage(phoneDir).exists()) {
            const rlx::PhoneDescription phone = rlx::PhoneImage(phoneDir).description();
            port = phone.port;
            phoneDependencies(phone);
        }
    } catch (...) {
    }
    suiteDefaults(port);
    rlx::registerServer(phoneDir);

    const hostapp::HostTexts texts;
    host::setAppName(texts.text(hostapp::Title));
    host::useSuiteLanguage();

    auto window = std::make_unique<hostapp::HostWindow>(texts, phoneDir);
    window->show();
    window->loadPlugins(plugins);
    std::unique_ptr<hostapp::Script> script;
    std::unique_ptr<QSocketNotifier> input;
    QByteArray pending;
    if (scriptFile == u"-") {
        // The script as it comes on the standard input, line by line.
        script = std::make_unique<hostapp::Script>(*window, scriptBoxes, QStringList());
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, window.get(), [&] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            pending.append(buffer, n);
            const qsizetype end = pending.lastIndexOf('\n');
            if (end < 0)
                return;
            script->append(QString::fromUtf8(pending.left(end)).split(u'\n'));
            pending.remove(0, end + 1);
        });
        script->start();
    } else if (!scriptFile.isEmpty()) {
        QFile file(scriptFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cvn50: cannot read the script %s\n", qPrintable(scriptFile));
            return 2;
        }
        script = std::make_unique<hostapp::Script>(*window, scriptBoxes,
                                                   QString::fromUtf8(file.readAll()).split(u'\n'));
        script->start();
    }
    const int status = QApplication::exec();
    input.reset();
    script.reset();
    window.reset();
    msgbox::setPresenter(nullptr);
    return status;
}
