#pragma once
// The one place where program text meets 8-bit "ANSI" bytes (files, the
// registry, the phone's file store): Windows-1252.

#include <QByteArray>
#include <QString>

namespace platform {

// Each UTF-16 unit becomes one byte; a character without a Windows-1252 form
// becomes `replacement`.
QByteArray toCp1252(const QString& text, char replacement = '?');
QString fromCp1252(const QByteArray& bytes);
// The byte of one character, or -1 when it has no Windows-1252 form.
int cp1252Byte(QChar c);
QChar cp1252Char(unsigned char byte);

} // namespace platform
