/*
 * Gives plug-ins message boxes, the wait cursor, event processing and images read from a module's
 * resources. The application name is the one piece of shared state, kept behind a mutex and read
 * whenever AfxMessageBox needs a title. Both image loaders fetch raw bytes through resourceBytes,
 * let Qt decode them and answer a null image on failure.
 */
#include "platform/host/services.h"

#include "platform/msgbox/msgbox.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QImageReader>

#include <mutex>

namespace host {

namespace {

struct ServiceState {
    std::mutex mutex;
    QString appName;
};

ServiceState& state()
{
    // Made on first use, so setAppName and appName work even when called during static
    // initialisation.
    static ServiceState s;
    return s;
}

std::optional<QByteArray> resourceBytes(resources::HMODULE module, uint32_t type, unsigned id)
{
    const auto data = resources::FindResourceEx(module, type, id, 0);
    if (!data)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(data->data), static_cast<qsizetype>(data->size));
}

} // namespace

void processMessages()
{
    ensureApplication();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves objects given to deleteLater alone, so their deletion is asked for by
    // type, and last, to cover those queued by the events just run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void setAppName(const QString& name)
{
    std::lock_guard guard(state().mutex);
    state().appName = name;
}

QString appName()
{
    std::lock_guard guard(state().mutex);
    return state().appName;
}

int AfxMessageBox(const QString& text, int style)
{
    return msgbox::MsgBox(text, style, appName());
}

int MessageBox(Window*, const QString& text, const QString& caption, int style)
{
    return msgbox::MsgBox(text, style, caption);
}

WaitCursor::WaitCursor()
{
    // The override cursor needs a QGuiApplication; under none, or a plain QCoreApplication, the
    // object does nothing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

QImage LoadIconImage(resources::HMODULE module, unsigned id, int cx, int cy)
{
    const auto bytes = resourceBytes(module, resources::RT_GROUP_ICON, id);
    if (!bytes || cx <= 0 || cy <= 0)
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    QImage best;
    // An icon file may hold several sizes: the one closest to the size asked.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        // The reader already stands at image 0, and the loop runs at least once because a format
        // may report a count of 0.
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        const auto distance = [&](const QImage& im) {
            return std::abs(im.width() - cx) + std::abs(im.height() - cy);
        };
        // A tie keeps the earlier image: for 32 by 32, a 16 by 16 and a 48 by 48 image both have
        // distance 32, so whichever comes first is scaled.
        if (best.isNull() || distance(image) < distance(best))
            best = image;
    }
    if (best.isNull())
        return {};
    best = best.convertToFormat(QImage::Format_ARGB32);
    return best.size() == QSize(cx, cy)
               ? best
               : best.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage CreateMappedBitmap(resources::HMODULE module, unsigned id,
                          std::optional<std::pair<COLORREF, COLORREF>> map)
{
    const auto bytes = resourceBytes(module, resources::RT_BITMAP, id);
    if (!bytes)
        return {};
    // Format_RGB32 gives each pixel one 32-bit value, which lets the loop below treat a scan line
    // as QRgb.
    QImage image = QImage::fromData(*bytes).convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !map)
        return image;
    // The colours are compared without their top byte, so alpha plays no part in the match.
    const QRgb from = toQColor(map->first).rgb();
    const QRgb to = toQColor(map->second).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (from & 0xFFFFFF))
                line[x] = to;
    }
    return image;
}

} // namespace host
