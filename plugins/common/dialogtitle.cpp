/*
 * Draws a plug-in dialog's title in one fixed font and afterwards selects the caller's own font
 * again.
 */
#include "plugins/common/dialogtitle.h"

QFont PluginTitleFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

void DrawPluginTitle(host::DC& dc, const QString& title)
{
    const QFont old = dc.SelectFont(PluginTitleFont());
    dc.SetBkMode(host::TRANSPARENT);
    dc.SetTextColor(host::RGB(8, 0, 0));
    // QRect counts both corner points in, so 399 and 39 put the edges at 400 and 40.
    dc.DrawText(title, QRect(QPoint(15, 15), QPoint(399, 39)), host::DT_SINGLELINE);
    dc.SelectFont(old);
}
