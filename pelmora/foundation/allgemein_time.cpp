#include "pelmora/foundation/allgemein_time.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

#include <QStringList>

namespace Allgemein {

using oledate::Date;

QString SetShortDate()
{
    return trapped("Allgemein", "SetShortDate", QString(), [] {
        const locale::LCID lcid = locale::GetUserDefaultLCID();
        const QString& id = prog().UserLocaleID;
        const bool chinese = vb::IsNumeric(id) && (vb::Val(id) == 2052 || vb::Val(id) == 1028);
        QString titles;
        // Sunday first; the system numbers the names from Monday (Sunday is 7).
        for (int weekday = 1; weekday <= 7; ++weekday) {
            const int mondayBased = weekday == 1 ? 7 : weekday - 1;
            QString name;
            if (locale::GetLocaleInfo(lcid, locale::abbrevDayNameItem(mondayBased), name) == 0)
                vb::Raise(static_cast<int16_t>(locale::GetLastError() & 0xFFFF), QStringLiteral("SetShortDate"),
                          QStringLiteral("Application-defined or object-defined error"));
            titles += (chinese ? name.right(1) : name) + u',';
        }
        return titles;
    });
}

bool CreateTimeFromString(QString& text, Date& time)
{
    try {
        const QString formatted = oledate::Format(text, prog().LocaleTimeFormat);
        Date value = 0;
        if (!oledate::tryCDate(formatted, value) || value >= 1) {
            time = CreateTime(text);
            return true;
        }
        time = value;
        // The formatted text must match the system's own text of the value,
        // piece by piece, in its order or shifted by one place (a designator
        // before instead of after the time, or the reverse).
        const QStringList a = formatted.split(u' ');
        const QStringList b = oledate::CStr(value).split(u' ');
        const qsizetype k = a.size() - 1;
        auto startsPiece = [&](qsizetype i, qsizetype j) { return j >= 0 && j < b.size() && b[j].startsWith(a[i]); };
        for (qsizetype i = 0; i <= k; ++i) {
            if (startsPiece(i, i))
                continue;
            if (!startsPiece(i, i < k ? i + 1 : i - 1))
                time = CreateTime(text);
        }
    } catch (...) {
        // Any failure hands the text to the program's own reader.
        time = CreateTime(text);
    }
    return true;
}

Date CreateTime(QString& text)
{
    Date answer = oledate::Time();
    trappedVoid("Allgemein", "CreateTime", [&] {
        const ProgramState& p = prog();
        const QString& sep = p.TimeSeparator;
        if (!(text.size() > 3 && p.LocaleTimeFormat.contains(sep) && text.contains(sep)))
            return;
        const QStringList pieces = text.split(u' ');
        QString clock;
        QString marker;
        QString picture;
        if (pieces.size() > 1) {
            const QStringList pictures = p.LocaleTimeFormat.split(u' ');
            // A designator may hold blanks itself ("p. m."): the marker is
            // all of the text beside the clock piece.
            if (p.TimeMarkPosition == 0) {
                clock = pieces[0];
                marker = pieces.mid(1).join(u' ');
                picture = pictures[0];
            } else {
                clock = pieces.back();
                marker = pieces.mid(0, pieces.size() - 1).join(u' ');
                picture = pictures.size() > 1 ? pictures[1] : pictures[0];
            }
        } else {
            clock = text;
            picture = p.LocaleTimeFormat;
        }
        const QStringList pictureTokens = picture.split(sep);
        const QStringList valueTokens = clock.split(sep);
        const qsizetype positions = std::min(pictureTokens.size(), valueTokens.size());
        Date sum = oledate::Today();
        for (qsizetype i = 0; i < positions; ++i) {
            const QString letters = pictureTokens[i].left(2);
            const QString& v = valueTokens[i];
            if (!vb::IsNumeric(v))
                continue;
            const double number = vb::Val(v);
            if (letters.contains(u'H')) {
                sum = oledate::DateAdd(QStringLiteral("h"), number, sum);
            } else if (letters.contains(u'h')) {
                // 12-hour clock: a PM marker adds 12 hours (12 PM stays
                // noon), an AM marker makes 12 midnight; without a marker
                // the hour counts as written.
                double hours = number;
                if (!marker.isEmpty() && marker.compare(p.AMDesignator, Qt::CaseInsensitive) == 0)
                    hours = number == 12 ? 0 : number;
                else if (!marker.isEmpty() && marker.compare(p.PMDesignator, Qt::CaseInsensitive) == 0)
                    hours = number == 12 ? 12 : number + 12;
                sum = oledate::DateAdd(QStringLiteral("h"), hours, sum);
            } else if (letters.toUpper().contains(u'M')) {
                sum = oledate::DateAdd(QStringLiteral("n"), number, sum);
            } else if (letters.toUpper().contains(u'S')) {
                sum = oledate::DateAdd(QStringLiteral("s"), number, sum);
            }
        }
        answer = oledate::TimePart(sum);
    });
    return answer;
}

} // namespace Allgemein
