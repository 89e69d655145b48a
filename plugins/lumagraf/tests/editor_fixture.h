#pragma once
// The picture editor as the host has it: the library loaded by its file
// name, its object made by the exported factory with a shown parent window,
// told the simulated phone's name; the user's clicks, mouse drags, keys and
// file choices reach it through its windows as Qt delivers them.

#include "platform/host/filedialog.h"
#include "platform/host/plugin.h"
#include "platform/host/services.h"
#include "platform/imagekit/bitmap.h"
#include "platform/registry/registry.h"
#include "platform/resources/modules.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/shell/shell.h"
#include "platform/testsupport/testenv.h"
#include "plugins/lumagraf/lumagraf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLibrary>
#include <QMouseEvent>
#include <QPainter>

#include <memory>
#include <vector>

namespace lumagraf::testing {

using namespace lumagraf;

inline constexpr const char* kSuite = "Software\\Orvanta\\Corvina 5.0";

struct PhoneDependencies {
    std::optional<int32_t> sizeX = 101;
    std::optional<int32_t> sizeY = 64;
    std::optional<int32_t> colored = 0;
    std::optional<int32_t> invert = 0;
    std::optional<int32_t> depth = 2;
};

class EditorTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        host::ensureApplication();
        // The temporary folder of this test alone.
        m_oldTmp = qgetenv("TMPDIR");
        tmpDir = home() + QStringLiteral("/tmp");
        QDir().mkpath(tmpDir);
        qputenv("TMPDIR", tmpDir.toLocal8Bit());
        resources::setProgramModuleName(QStringLiteral("CVN50.exe"));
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
        rlx::PhoneImage::create(phoneDir);
        rlx::registerServer(phoneDir);
    }

    void TearDown() override
    {
        closeEditor();
        host::setFileDialogResponder({});
        shell::setLauncher({});
        rlx::unregisterServer();
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        TestEnv::TearDown();
    }

    static void setDword(const QString& path, const QString& name, uint32_t value)
    {
        using namespace registry;
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, {}, 0, KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
        RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), 4);
        RegCloseKey(key);
    }
    static void setString(const QString& path, const QString& name, const QString& value)
    {
        using namespace registry;
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, {}, 0, KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
        const QByteArray bytes = value.toLatin1() + '\0';
        RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<uint32_t>(bytes.size()));
        RegCloseKey(key);
    }
    static void setLanguage(uint32_t language)
    {
        setDword(QString::fromLatin1(kSuite), QStringLiteral("Language"), language);
    }
    // The phone's entry under PhoneDependencies; a value left empty is missing.
    static void setDependencies(const QString& phone, const PhoneDependencies& d)
    {
        const QString key = QString::fromLatin1(kSuite) + QStringLiteral("\\PhoneDependencies\\") + phone;
        const std::pair<const char*, std::optional<int32_t>> values[] = {{"BitmapSizeX", d.sizeX},
                                                                         {"BitmapSizeY", d.sizeY},
                                                                         {"DisplayIsColored", d.colored},
                                                                         {"InvertAfterRead", d.invert},
                                                                         {"ColorDepth", d.depth}};
        using namespace registry;
        HKEY k = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, {}, 0, KEY_ALL_ACCESS, &k, nullptr), ERROR_SUCCESS);
        RegCloseKey(k);
        for (const auto& [name, value] : values)
            if (value)
                setDword(key, QString::fromLatin1(name), static_cast<uint32_t>(*value));
    }

    // Loads the library, makes its object with a shown parent and tells it
    // the phone's name as the host does.
    void openEditor(const QString& phoneName = QStringLiteral("M62"))
    {
        library = std::make_unique<QLibrary>(QStringLiteral(LUMAGRAF_PATH));
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        ASSERT_TRUE(library->load()) << library->errorString().toStdString();
        auto factory = reinterpret_cast<host::PluginFactory>(library->resolve(host::kPluginFactoryName));
        ASSERT_NE(factory, nullptr);
        page = std::make_unique<host::Window>();
        ASSERT_TRUE(page->CreateChild(nullptr, QRect(0, 0, 840, 600), 1));
        page->ShowWindow(host::SW_SHOW);
        plugin.reset(factory(page.get()));
        ASSERT_NE(plugin, nullptr);
        ASSERT_NE(plugin->Init(page.get()), 0);
        plugin->NewPhone(phoneName);
        host::processMessages();
        ASSERT_NE(plugin->DialogWindow(), nullptr);
    }
    void closeEditor()
    {
        plugin.reset();
        page.reset();
        // The library stays loaded: Qt keeps its resources and types.
    }

    CLumagraf& editor() { return *static_cast<CLumagraf*>(plugin->DialogWindow()); }
    host::Window* item(int id) { return plugin->DialogWindow()->GetDlgItem(id); }
    bool enabled(int id) { return item(id)->IsWindowEnabled(); }
    // A click on a button as the user makes it (nothing for a disabled one).
    void click(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(item(id)->widget());
        ASSERT_NE(button, nullptr) << id;
        button->click();
        host::processMessages();
    }
    void key(int id, Qt::Key k)
    {
        QWidget* w = item(id)->widget();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        host::processMessages();
    }
    QWidget* canvasWidget() { return item(IDC_CANVAS)->widget(); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {})
    {
        QWidget* w = canvasWidget();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, mods);
        QApplication::sendEvent(w, &e);
        host::processMessages();
    }
    // A drag with the left button from one client point over others.
    void drag(const std::vector<QPoint>& points, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, mods);
        for (size_t i = 1; i < points.size(); ++i)
            mouse(QEvent::MouseMove, points[i], Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, points.back(), Qt::NoButton, mods);
    }
    // The picture pixel's client point on the canvas.
    QPoint at(int x, int y) { return editor().canvas().clientPointOf(QPoint(x, y)); }

    // Open: the user chooses the file in the open dialog (or cancels).
    void openFile(const QString& path, bool ok = true, const QString& grabAs = {})
    {
        host::setFileDialogResponder([path, ok, grabAs](host::FileDialog& d) {
            if (!path.isEmpty())
                d.selectFile(path);
            host::processMessages();
            if (!grabAs.isEmpty() && d.fileDialogWidget())
                d.fileDialogWidget()->grab().save(testsupport::screenshotPath(grabAs));
            return ok ? host::IDOK : host::IDCANCEL;
        });
        click(IDC_OPEN);
        host::setFileDialogResponder({});
    }

    // A photo-like test picture: gradients, a disc and bars, deterministic.
    QString writePhoto(const QString& name, int w = 320, int h = 240)
    {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) * 255 / (w + h)));
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 240, 30));
        p.drawEllipse(QRect(w / 4, h / 4, w / 3, h / 3));
        p.setBrush(Qt::black);
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRect(w / 10 + i * w / 6, h * 3 / 4, w / 24, h / 6));
        p.end();
        const QString path = home() + u'/' + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QByteArray phonePicture() const
    {
        QFile f(phoneDir + QStringLiteral("/picture.bmp"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void grab(const QString& name) { plugin->DialogWindow()->widget()->grab().save(testsupport::screenshotPath(name)); }

    // The editor's own folders in the temporary folder.
    QStringList editorFolders() const
    {
        return QDir(tmpDir).entryList({QStringLiteral("lumagraf-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QString phoneDir;
    QString tmpDir;
    QByteArray m_oldTmp;
    std::vector<QUrl> opened;
    std::unique_ptr<QLibrary> library;
    std::unique_ptr<host::Window> page;
    std::unique_ptr<host::PluginObject> plugin;
};

} // namespace lumagraf::testing
