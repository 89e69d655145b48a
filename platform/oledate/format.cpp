/*
 * Formats a date by a picture such as "dd.mm.yyyy hh:nn". Format() answers an empty picture and
 * two named time formats itself; any other picture is cut by tokenize() into tokens, cached per
 * thread, and filled in by render(). The tokens depend on the picture alone: the value and the
 * locale's names and designators enter only in render(), so one token list serves every value.
 */
#include "platform/oledate/format.h"

#include "platform/errors/vberror.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/picture_cache.h"

#include <vector>

namespace oledate {
namespace {

enum class Kind { Literal, Day, Month, Year, Hour, Minute, Second, AmPm };

struct Token {
    Kind kind = Kind::Literal;
    int count = 0; // letters of the token (Day 1..4, Month 1..4, Year 1, 2 or 4, ...)
    QString text;  // literal text; for AM/PM forms the two halves as written
    QString pm;    // empty text in both halves: the locale's designators
};

bool startsWithCi(const QString& s, qsizetype at, QStringView what)
{
    return QStringView(s).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Counts the same letter in either case, so "Dd" is one run of two.
qsizetype runLength(const QString& s, qsizetype at)
{
    const QChar c = s[at].toLower();
    qsizetype n = 0;
    while (at + n < s.size() && s[at + n].toLower() == c)
        ++n;
    return n;
}

void addLiteral(std::vector<Token>& out, const QString& text)
{
    if (!out.empty() && out.back().kind == Kind::Literal)
        out.back().text += text;
    else
        out.push_back({Kind::Literal, 0, text, {}});
}

// Reads the picture from left to right, then settles in a second pass which m tokens are minutes.
// The AM/PM forms must be tried before the single letters, or the M in them would be taken for a
// month.
std::vector<Token> tokenize(const QString& picture)
{
    std::vector<Token> out;
    qsizetype i = 0;
    while (i < picture.size()) {
        const QChar c = picture[i];
        const QChar lc = c.toLower();
        if (c == u'"') {
            const qsizetype end = picture.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the picture is literal.
            const qsizetype stop = end < 0 ? picture.size() : end;
            addLiteral(out, picture.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (c == u'\\') {
            // The character after a backslash is taken as it stands; a backslash at the very end
            // adds nothing.
            if (i + 1 < picture.size())
                addLiteral(out, QString(picture[i + 1]));
            i += 2;
        } else if (startsWithCi(picture, i, u"AMPM")) {
            out.push_back({Kind::AmPm, 4, {}, {}});
            i += 4;
        } else if (startsWithCi(picture, i, u"AM/PM")) {
            out.push_back({Kind::AmPm, 5, picture.mid(i, 2), picture.mid(i + 3, 2)});
            i += 5;
        } else if (startsWithCi(picture, i, u"A/P")) {
            out.push_back({Kind::AmPm, 3, picture.mid(i, 1), picture.mid(i + 2, 1)});
            i += 3;
        } else if (lc == u'd' || lc == u'm' || lc == u'y' || lc == u'h' || lc == u'n' || lc == u's') {
            const qsizetype run = runLength(picture, i);
            Token t;
            qsizetype take = 0;
            if (lc == u'y') {
                // yyyy, then yy, then y (the day of the year).
                take = run >= 4 ? 4 : (run >= 2 ? 2 : 1);
                t.kind = Kind::Year;
            } else if (lc == u'd' || lc == u'm') {
                // A fifth letter likewise starts a new token: "ddddd" gives dddd and then d.
                take = std::min<qsizetype>(run, 4);
                t.kind = lc == u'd' ? Kind::Day : Kind::Month;
            } else {
                take = std::min<qsizetype>(run, 2);
                t.kind = lc == u'h' ? Kind::Hour : (lc == u'n' ? Kind::Minute : Kind::Second);
            }
            t.count = static_cast<int>(take);
            out.push_back(t);
            i += take;
        } else {
            addLiteral(out, QString(c));
            ++i;
        }
    }
    // m and mm after an hour token are minutes, whatever stands between.
    bool afterHour = false;
    // In "hh:mm dd.mm" the first mm follows an hour and becomes minutes. That clears the flag, so
    // the second stays a month. Literals and AM/PM leave the flag alone, any other token clears
    // it, and mmm or longer is always a month name.
    for (Token& t : out) {
        switch (t.kind) {
        case Kind::Hour: afterHour = true; break;
        case Kind::Month:
            if (afterHour && t.count <= 2)
                t.kind = Kind::Minute;
            afterHour = false;
            break;
        case Kind::Literal:
        case Kind::AmPm: break;
        default: afterHour = false; break;
        }
    }
    return out;
}

QString designator(int hour)
{
    const locale::Profile& p = locale::userProfile();
    return hour < 12 ? p.s1159 : p.s2359;
}

// Midnight and noon both give 12, and 14 gives 2.
int hour12(int hour)
{
    return hour % 12 == 0 ? 12 : hour % 12;
}

QString render(const std::vector<Token>& tokens, Date value)
{
    // Looked up before anything is written, because an AM/PM token usually stands after the hour
    // it changes. At 51300 seconds "h:nn" gives "14:15", while "h:nn AM/PM" gives "2:15 PM".
    bool twelve = false;
    for (const Token& t : tokens)
        twelve = twelve || t.kind == Kind::AmPm;
    const Parts parts = split(value);
    const CivilDate date = civilDate(parts.days);
    const int hour = parts.seconds / 3600;
    const int minute = (parts.seconds / 60) % 60;
    const int second = parts.seconds % 60;
    const locale::Profile& profile = locale::userProfile();
    TextBuffer out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Kind::Literal: out.append(t.text); break;
        case Kind::Day:
            if (t.count == 1)
                appendPadded(out, date.day, 1);
            else if (t.count == 2)
                appendPadded(out, date.day, 2);
            else if (t.count == 3)
                out.append(profile.abbrevDayNames.value(toQDate(value).dayOfWeek() - 1));
            else
                out.append(LocaleNames::longDay(profile.qlocale, toQDate(value).dayOfWeek()));
            break;
        case Kind::Month:
            if (t.count == 1)
                appendPadded(out, date.month, 1);
            else if (t.count == 2)
                appendPadded(out, date.month, 2);
            else
                out.append(LocaleNames::month(profile.qlocale, date.month,
                                              t.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            break;
        case Kind::Year:
            // A single y is the day of the year, not a short year: 1 February gives 32.
            if (t.count == 1)
                appendPadded(out, toQDate(value).dayOfYear(), 1);
            else if (t.count == 2)
                appendPadded(out, date.year % 100, 2);
            else
                appendPadded(out, date.year, 1);
            break;
        case Kind::Hour: {
            const int h = twelve ? hour12(hour) : hour;
            appendPadded(out, h, t.count == 1 ? 1 : 2);
            break;
        }
        case Kind::Minute: appendPadded(out, minute, t.count == 1 ? 1 : 2); break;
        case Kind::Second: appendPadded(out, second, t.count == 1 ? 1 : 2); break;
        case Kind::AmPm:
            // Empty halves come from "AMPM" and stand for the locale's designators. The other
            // forms print the half as the picture spells it, so "a/p" gives "a" or "p".
            if (t.text.isEmpty())
                out.append(designator(hour));
            else
                out.append(hour < 12 ? t.text : t.pm);
            break;
        }
    }
    return out.text();
}

} // namespace

QString Format(Date value, const QString& picture)
{
    // Checked first, so that an out-of-range value raises whichever way the picture is handled.
    if (!inRange(value))
        vb::Raise(vb::err::InvalidProcedureCall);
    if (picture.isEmpty())
        return CStr(value);
    const QString& sep = locale::userProfile().sTime;
    const int secs = split(value).seconds;
    // The named formats must be caught before tokenizing, which would read the S and h of "Short
    // Time" as seconds and hours.
    const bool shortTime = picture.compare(u"Short Time", Qt::CaseInsensitive) == 0;
    if (shortTime || picture.compare(u"Medium Time", Qt::CaseInsensitive) == 0) {
        TextBuffer out;
        // Both forms pad the hour to two places. With ":" as separator, 51300 seconds gives
        // "14:15" for the short time and "02:15" plus the designator for the medium one.
        appendPadded(out, shortTime ? secs / 3600 : hour12(secs / 3600), 2);
        out.append(sep);
        appendPadded(out, (secs / 60) % 60, 2);
        if (!shortTime) {
            out.append(u' ');
            out.append(designator(secs / 3600));
        }
        return out.text();
    }
    thread_local PictureCache<std::vector<Token>> cache;
    return render(cache.get(picture, tokenize), value);
}

// A text that does not read as a date comes back unchanged instead of raising. So does any text
// when the picture is empty, even one that is a date.
QString Format(const QString& text, const QString& picture)
{
    Date value = 0;
    if (picture.isEmpty() || !tryCDate(text, value))
        return text;
    return Format(value, picture);
}

} // namespace oledate
