/*
 * Writes a list of date-times as 15-character stamps joined by semicolons and reads such a text
 * back, leaving out the parts that do not parse.
 */
#include "pelmora/foundation/deleted_occurrences.h"

#include "platform/oledate/conversions.h"

#include <QDate>
#include <QStringList>
#include <QTime>

namespace Allgemein {

QString deletedOccurrencesText(const std::vector<oledate::Date>& starts)
{
    QStringList out;
    for (const oledate::Date d : starts)
        out << oledate::toQDate(d).toString(QStringLiteral("yyyyMMdd")) + u'T'
                   + oledate::toQTime(d).toString(QStringLiteral("HHmmss"));
    return out.join(u';');
}

std::vector<oledate::Date> deletedOccurrences(const QString& text)
{
    std::vector<oledate::Date> out;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        const QDate day = QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
        const QTime time = QTime::fromString(t.mid(9, 6), QStringLiteral("HHmmss"));
        // The cuts above work on a part of whatever length, so this test decides. In
        // "20260305T100000" the time is 36000000 ms, and 36000000 / 86400000 adds 0.41667 of a
        // day.
        if (t.size() == 15 && t[8] == u'T' && day.isValid() && time.isValid())
            out.push_back(oledate::fromQDate(day) + time.msecsSinceStartOfDay() / 86400000.0);
    }
    return out;
}

} // namespace Allgemein
