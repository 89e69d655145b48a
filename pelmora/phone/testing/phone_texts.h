#pragma once
// Test helpers: the phone's calendar and phone-book texts as a phone holds
// them.

#include <QString>
#include <QStringList>

namespace phonetesting {

// A phone calendar text with the given lines inside its event.
inline QString vcs(const QStringList& lines)
{
    QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n");
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text + QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n");
}

// A meeting on the day ("yyyyMMdd") from `from` to `to` ("hhmmss") with the
// description.
inline QString meeting(const QString& day, const QString& text, const QString& from = QStringLiteral("100000"),
                       const QString& to = QStringLiteral("110000"))
{
    return vcs({QStringLiteral("CATEGORIES:MEETING"), QStringLiteral("DTSTART:%1T%2").arg(day, from),
                QStringLiteral("DTEND:%1T%2").arg(day, to), QStringLiteral("DESCRIPTION:") + text});
}

// A phone-book card with the names and the home number.
inline QString card(const QString& last, const QString& first, const QString& phone)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:%1;%2\r\nTEL;HOME:%3\r\nEND:VCARD\r\n")
        .arg(last, first, phone);
}

} // namespace phonetesting
