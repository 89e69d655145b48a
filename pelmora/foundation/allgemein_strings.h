#pragma once
// Token helpers of the module Allgemein for structured vCard and vCalendar
// values.

#include <QString>
#include <QStringList>

namespace Allgemein {

// Splits a structured value at its ";" separators; "\;" stays inside its
// field as ";". The empty text gives no element.
QStringList SplitESCStrings(const QString& text);

// Escapes every ";" as "\;" (also one already behind a "\"). A text with
// 32766 or more separators overflows (error 6, reported) and stays as it was.
void CheckSemicolonInToken(QString& text);

} // namespace Allgemein
