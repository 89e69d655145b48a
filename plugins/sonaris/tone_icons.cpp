/*
 * Paints two small note pictures from fixed coordinates with QPainter and turns an icon resource
 * of the plug-in's module into a third kind of icon. Each call builds a new QIcon, and nothing is
 * cached or shared. The pictures go through QPixmap, which needs a running QGuiApplication.
 */
#include "plugins/sonaris/tone_icons.h"

#include "platform/host/services.h"
#include "platform/resources/modules.h"
#include "plugins/sonaris/sonaris_ids.h"

#include <QPainter>
#include <QPixmap>

namespace sonaris {

QIcon toneIcon(bool active)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = active ? QColor(200, 0, 0) : QColor(60, 60, 60);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(ink);
    // The head ends at x = 1.5 + 4.5 = 6, where the stem starts, so moving one means moving the
    // other.
    p.drawEllipse(QRectF(1.5, 7.5, 4.5, 3.5));
    p.drawLine(QPointF(6, 9), QPointF(6, 1.5));
    p.drawLine(QPointF(6, 1.5), QPointF(10, 3.5));
    return QIcon(pixmap);
}

QIcon pcPlayPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The screen in its case, on a foot.
    p.setPen(QPen(QColor(70, 70, 80), 1.5));
    p.setBrush(QColor(200, 205, 215));
    p.drawRoundedRect(QRectF(2.5, 3.5, 27, 20), 2, 2);
    p.setBrush(QColor(40, 90, 160));
    p.drawRect(QRectF(5.5, 6.5, 21, 14));
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(QRectF(13.5, 23.5, 5, 3));
    p.drawRoundedRect(QRectF(8.5, 26.5, 15, 3), 1, 1);
    // A note on the screen.
    p.setPen(QPen(Qt::white, 1.4));
    p.setBrush(Qt::white);
    // Here the head ends at x = 15.5, and the stem at 15.3 overlaps its right edge.
    p.drawEllipse(QRectF(11, 14.5, 4.5, 3.5));
    p.drawLine(QPointF(15.3, 16), QPointF(15.3, 8.5));
    p.drawLine(QPointF(15.3, 8.5), QPointF(20, 10.5));
    return QIcon(pixmap);
}

QIcon moduleIcon(unsigned id)
{
    return QIcon(QPixmap::fromImage(
        host::LoadIconImage(resources::GetModuleHandle(kModuleName), id, 16, 16)));
}

} // namespace sonaris
