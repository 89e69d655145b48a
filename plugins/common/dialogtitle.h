#pragma once
// The title a plug-in dialog draws on its face: one line in 12-point bold
// Tahoma, the colour value 8, on a transparent background, in the rectangle
// from (15, 15) to (400, 40).

#include "platform/host/dc.h"

#include <QFont>
#include <QString>

void DrawPluginTitle(host::DC& dc, const QString& title);
// The title's font, for what is drawn beside it.
QFont PluginTitleFont();
