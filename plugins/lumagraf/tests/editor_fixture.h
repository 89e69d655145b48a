#pragma once
// The picture editor as the host has it; the user's clicks, mouse drags,
// keys and file choices reach it through its windows as Qt delivers them.

#include "platform/imagekit/bitmap.h"
#include "plugins/common/testing/plugin_test.h"
#include "plugins/lumagraf/lumagraf.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <typeinfo>

namespace lumagraf::testing {

using namespace lumagraf;
using plugins::testing::kSuite;

struct PhoneDependencies {
    std::optional<int32_t> sizeX = 101;
    std::optional<int32_t> sizeY = 64;
    std::optional<int32_t> colored = 0;
    std::optional<int32_t> invert = 0;
    std::optional<int32_t> depth = 2;
};

class EditorTest : public plugins::testing::PluginTest {
protected:
    // The phone's entry under PhoneDependencies; a value left empty is missing.
    static void setDependencies(const QString& phone, const PhoneDependencies& d)
    {
        setPhoneDependencies(phone, {{"BitmapSizeX", d.sizeX},
                                     {"BitmapSizeY", d.sizeY},
                                     {"DisplayIsColored", d.colored},
                                     {"InvertAfterRead", d.invert},
                                     {"ColorDepth", d.depth}});
    }

    void openEditor(const QString& phoneName = QStringLiteral("M62"))
    {
        openPlugin(phoneName, QSize(840, 600));
        // The dialog's class is the one the tests use: the library's, not a copy.
        const host::Window* dialog = plugin->DialogWindow();
        ASSERT_EQ(&typeid(*dialog), &typeid(CLumagraf));
    }
    void closeEditor() { closePlugin(); }

    CLumagraf& editor() { return *static_cast<CLumagraf*>(plugin->DialogWindow()); }
    host::Window* item(int id) { return plugin->DialogWindow()->GetDlgItem(id); }
    bool enabled(int id) { return item(id)->IsWindowEnabled(); }
    using PluginTest::click;
    void click(int id) { click(item(id)); }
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

    // The editor's own folders in the temporary folder.
    QStringList editorFolders() const
    {
        return QDir(tmpDir).entryList({QStringLiteral("lumagraf-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

} // namespace lumagraf::testing
