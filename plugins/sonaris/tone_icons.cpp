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
    p.drawEllipse(QRectF(1.5, 7.5, 4.5, 3.5));
    p.drawLine(QPointF(6, 9), QPointF(6, 1.5));
    p.drawLine(QPointF(6, 1.5), QPointF(10, 3.5));
    return QIcon(pixmap);
}

QIcon moduleIcon(unsigned id)
{
    return QIcon(QPixmap::fromImage(
        host::LoadIconImage(resources::GetModuleHandle(kModuleName), id, 16, 16)));
}

} // namespace sonaris
