#pragma once
// Registry_funktions: the locale formats read once at start, the repair of a
// short date format and the platform test.

#include <QString>

#include <functional>

namespace Registry_funktions {

// Reads the user's locale formats into the program state; a failed query
// shows its own box and leaves the values read so far.
void RegDateTimeFormatGet();
// Replaces a short date format that the date formatter cannot render
// faithfully by a repaired one or by the fallback dd<sep>mm<sep>yy.
void FixDateFormat(QString& format);
// Sets UnicodeAPIFlag (always True here: wide-character calls are native).
void CheckNTPlatform();

// Where the labels of the reader's box come from (language text by id).
// Until the language texts are connected, every label is empty.
using LabelSource = std::function<QString(int id)>;
void setLabelSource(LabelSource source);

} // namespace Registry_funktions
