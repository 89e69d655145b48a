/*
 * Paints a 320 by 200 picture in memory and registers it by name, unless that name is already
 * taken.
 */
#include "pelmora/app/start_picture.h"

#include "platform/forms/pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace Main_Modul {

void installStartPicture()
{
    const QString name = QStringLiteral("SPLASHK62");
    if (forms::pictures::has(name))
        return;
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter p(&image);
    // The gradient ends at y 200, the image's height, so the two must change together.
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(24, 72, 140));
    sky.setColorAt(1, QColor(120, 170, 220));
    p.fillRect(image.rect(), sky);
    // A phone beside a calendar sheet.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 40), 3));
    p.setBrush(QColor(230, 230, 235));
    p.drawRoundedRect(40, 40, 70, 130, 10, 10);
    p.setBrush(QColor(140, 200, 150));
    p.drawRect(50, 55, 50, 60);
    p.setBrush(Qt::white);
    p.drawRect(150, 60, 120, 100);
    p.setBrush(QColor(235, 140, 40));
    p.drawRect(150, 60, 120, 22);
    p.setPen(QPen(QColor(235, 140, 40), 4));
    // Spans the gap between the phone, which ends at x 110 (40 + 70), and the sheet, which begins
    // at 150.
    p.drawLine(112, 110, 145, 110);
    p.end();
    forms::pictures::add(name, image);
}

} // namespace Main_Modul
