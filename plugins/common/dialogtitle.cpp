#include "plugins/common/dialogtitle.h"

void DrawPluginTitle(host::DC& dc, const QString& title)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(12);
    font.setBold(true);
    const QFont old = dc.SelectFont(font);
    dc.SetBkMode(host::TRANSPARENT);
    dc.SetTextColor(host::RGB(8, 0, 0));
    dc.DrawText(title, QRect(QPoint(15, 15), QPoint(399, 39)), host::DT_SINGLELINE);
    dc.SelectFont(old);
}
