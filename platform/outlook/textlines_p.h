#pragma once
// The content lines of iCalendar and vCard files: UTF-8 text, CR LF or LF
// line ends, a line beginning with a blank or tab continuing the one before
// (folding). Each logical line keeps the number of its first physical line
// for messages.

#include <QString>

#include <vector>

namespace outlook::detail {

struct ContentLine {
    int number = 0;   // 1-based physical line
    QString name;     // upper case, without a group prefix ("item1.TEL" gives "TEL")
    QString params;   // the text between the name and the colon, without the leading ';'
    QString value;    // after the first colon outside quotes
};

// False with "<file>: line <n>: <why>" when the file can't be read, is not
// UTF-8 or holds a line that is not a content line.
bool readContentLines(const QString& file, std::vector<ContentLine>* out, QString* error);

// The values of a parameter ("TYPE=HOME,WORK;TYPE=pref" gives HOME, WORK,
// PREF; a bare 3.0 parameter such as "HOME" counts as a TYPE), upper case.
QStringList typeParams(const QString& params);

// Folds a content line at 75 octets without splitting a UTF-8 sequence and
// ends it with CR LF.
QByteArray foldLine(const QString& line);

} // namespace outlook::detail
