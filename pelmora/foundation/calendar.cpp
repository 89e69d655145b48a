/*
 * Derives time pictures and formats or calculates dates and times using the program-wide locale
 * settings. The clock flag and the format pictures are read from prog() at each call, so they must
 * be set beforehand. Apart from IsTimeString, the functions run inside trapped with an empty, zero
 * or false result to fall back on.
 */
#include "pelmora/foundation/calendar.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

#include <QStringList>

namespace Calendar {

using oledate::Date;

namespace {

// The designator token of the date formatter: it renders the locale's AM or
// PM designator. The designators themselves never go into a picture, since
// their letters ("m" in "a. m.") would be read as tokens.
const QString kAmPmToken = QStringLiteral("AMPM");

QStringList splitAt(const QString& text, const QString& separator)
{
    // Splitting at an empty separator would cut the text between all its characters.
    if (separator.isEmpty())
        return {text};
    return text.split(separator);
}

} // namespace

// With "h:mm:ss tt", separator ":", a designator and mark position 0 on the 12-hour clock,
// `result` becomes "h:mm AMPM" and `timeFormat` "h:mm:ss AMPM". Without a designator `timeFormat`
// stays as it was.
bool BuildTimeNosSecFormat(QString& timeFormat, const QString& separator, const QString& amPmPart,
                           int16_t markPosition, QString& result)
{
    return trapped("Calendar", "BuildTimeNosSecFormat", false, [&] {
        QString piece;
        const QStringList blanks = timeFormat.split(u' ');
        if (prog().Clock24Flag != 0) {
            piece = (blanks.size() > 1 && blanks[0].contains(separator)) ? blanks[0] : timeFormat;
        } else {
            piece = (markPosition == 0 || blanks.size() < 2) ? blanks[0] : blanks[1];
        }
        // Only time letters and the separator survive, so literal text never reaches the new
        // pictures.
        QString kept;
        for (QChar c : piece) {
            if (QStringLiteral("hHmMsS").contains(c) || QString(c) == separator)
                kept += c;
        }
        if (kept.isEmpty())
            vb::Raise(vb::err::SubscriptOutOfRange, QStringLiteral("BuildTimeNosSecFormat"));
        const QStringList tokens = splitAt(kept, separator);
        QString noSec = tokens[0];
        // The first token is kept unchecked; later ones are dropped if they hold an "s".
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            if (!tokens[i].contains(u's'))
                noSec += separator + tokens[i];
        }
        if (noSec.isEmpty())
            return false;
        if (amPmPart.isEmpty()) {
            result = noSec;
        } else if (markPosition == 0) {
            result = noSec + u' ' + kAmPmToken;
            timeFormat = kept + u' ' + kAmPmToken;
        } else {
            result = kAmPmToken + u' ' + noSec;
            timeFormat = kAmPmToken + u' ' + kept;
        }
        return true;
    });
}

QString SetStartDate(Date value)
{
    return trapped("Calendar", "SetStartDate", QString(),
                   [&] { return oledate::Format(value, prog().ShortDateFormat); });
}

QString SetActTime()
{
    return trapped("Calendar", "SetActTime", QString(),
                   [] { return oledate::Format(oledate::Time(), prog().TimeFormatName); });
}

QString SetActTimeEnd()
{
    return trapped("Calendar", "SetActTimeEnd", QString(), [] {
        // TimePart drops the day carried over midnight: 23:45 becomes 00:15.
        const Date end = oledate::TimePart(oledate::DateAdd(QStringLiteral("n"), 30, oledate::Time()));
        return oledate::Format(end, prog().TimeFormatName);
    });
}

Date CalcDateAddNew(QString& unit, QString& count, Date& start)
{
    return trapped("Calendar", "CalcDateAddNew", Date(0), [&] {
        // The period starts on the day of `start`: a time of day it carries
        // must not move the end later.
        Date end = oledate::DateAdd(unit, vb::Val(count), oledate::DatePart(start));
        // Going to the day's last second and then back one day makes the end inclusive: 7 days
        // from the 1st reach the 8th, then end on the 7th at 23:59:59. A count of 0 ends on the
        // day before `start`.
        end = oledate::DateAdd(QStringLiteral("s"), 23 * 3600 + 59 * 60 + 59, end);
        return oledate::DateAdd(QStringLiteral("d"), -1, end);
    });
}

QString CalcTimeAdd(QString& unit, QString& count, Date& base)
{
    return trapped("Calendar", "CalcTimeAdd", QString(), [&] {
        return oledate::Format(oledate::DateAdd(unit, vb::Val(count), base), prog().TimeFormatName);
    });
}

// Uses its own catch instead of trapped, since a text that is no time is an ordinary answer here;
// the parsed value is discarded.
bool IsTimeString(QString& text)
{
    try {
        oledate::TimeValue(text);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Calendar
