/*
 * Turns texts into dates and dates into texts by the user's locale profile. Reading goes through
 * parse(), which takes out an AM/PM designator, cuts the rest into chunks, and hands time chunks
 * to parseTime() and the collected date fields to parseDate(); tryCDate(), IsDate() and CDate()
 * differ only in how they report a failure. Writing compiles the profile's pictures into parts,
 * keeps them in a cache per thread, and fills them from a ValueFields. The compiled parts hold no
 * locale data, so names and designators are looked up on each rendering.
 */
#include "platform/oledate/conversions.h"

#include "platform/errors/vberror.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/picture_cache.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace oledate {
namespace {

// One part of a picture of the system's kind: a run of a pattern letter, or
// literal text (letter 0).
struct SystemPart {
    char16_t letter = 0;
    qsizetype run = 0;
    QString literal;
};
using SystemPicture = std::vector<SystemPart>;

bool isSystemLetter(char16_t c)
{
    return c == u'd' || c == u'M' || c == u'y' || c == u'g' || c == u'h' || c == u'H' || c == u'm' ||
           c == u's' || c == u't';
}

// Cuts a picture into runs of one letter and literal text, with neighbouring literals joined into
// one part. "dd.MM.yyyy" becomes d with run 2, ".", M with run 2, ".", y with run 4. Runs are
// compared by exact case, because M and m mean different things.
SystemPicture compileSystemPicture(const QString& picture)
{
    SystemPicture parts;
    auto literal = [&](QStringView text) {
        if (parts.empty() || parts.back().letter != 0)
            parts.push_back({});
        parts.back().literal += text;
    };
    qsizetype i = 0;
    while (i < picture.size()) {
        const QChar c = picture[i];
        if (c == u'\'') {
            const qsizetype end = picture.indexOf(u'\'', i + 1);
            // A quote that is not closed takes the rest of the picture as literal text.
            const qsizetype stop = end < 0 ? picture.size() : end;
            literal(QStringView(picture).mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        if (isSystemLetter(c.unicode()))
            parts.push_back({c.unicode(), run, {}});
        else
            literal(QString(run, c));
        i += run;
    }
    return parts;
}

// A value's fields as the pictures show them, worked out once for all the
// pictures of one text.
struct ValueFields {
    // Splits the seconds of the day: 51300 gives hour 14, minute 855 % 60 = 15 and second 0. The
    // whole value is kept too, for the weekday names.
    ValueFields(Date v, const Parts& dayAndTime)
        : value(v), date(civilDate(dayAndTime.days)), hour(dayAndTime.seconds / 3600),
          minute((dayAndTime.seconds / 60) % 60), second(dayAndTime.seconds % 60)
    {
    }

    Date value;
    CivilDate date;
    int hour, minute, second;
};

// Appends a picture of the system's kind (case matters: M month, m minute,
// h 12-hour, H 24-hour, t/tt designator, '...' literal), as the system's own
// date and time texts are made.
// The compiled picture; valid until the next call.
const SystemPicture& systemPicture(const QString& picture)
{
    // One cache per thread, so no lock is needed. A caller must finish with the returned reference
    // before it asks for another picture.
    thread_local PictureCache<SystemPicture> cache;
    return cache.get(picture, compileSystemPicture);
}

// Whether a picture of the system's kind shows any part of the time of day.
bool showsTime(const QString& picture)
{
    for (const SystemPart& part : systemPicture(picture))
        if (part.letter == u'h' || part.letter == u'H' || part.letter == u'm' || part.letter == u's' ||
            part.letter == u't')
            return true;
    return false;
}

void appendSystemPicture(TextBuffer& out, const QString& picture, const ValueFields& v, const locale::Profile& p)
{
    // This reference comes from the cache, so nothing in the loop below may call systemPicture()
    // again.
    const SystemPicture& parts = systemPicture(picture);
    const Date value = v.value;
    const CivilDate& date = v.date;
    const int hour = v.hour;
    const int minute = v.minute;
    const int second = v.second;
    for (const SystemPart& part : parts) {
        const qsizetype run = part.run;
        // Numbers have at most two places to fill, however long the run is; the year and the names
        // go by the run itself.
        const int n = static_cast<int>(std::min<qsizetype>(run, 2));
        switch (part.letter) {
        case 0: out.append(part.literal); break;
        case u'd':
            if (run <= 2)
                appendPadded(out, date.day, n);
            else if (run == 3)
                out.append(p.abbrevDayNames.value(toQDate(value).dayOfWeek() - 1));
            else
                out.append(LocaleNames::longDay(p.qlocale, toQDate(value).dayOfWeek()));
            break;
        case u'M':
            if (run <= 2)
                appendPadded(out, date.month, n);
            else
                out.append(LocaleNames::month(p.qlocale, date.month,
                                              run == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            break;
        case u'y':
            // For the year 2005 one letter gives "5", two give "05", and three or more give
            // "2005".
            if (run == 1)
                appendPadded(out, date.year % 100, 1);
            else if (run == 2)
                appendPadded(out, date.year % 100, 2);
            else
                appendPadded(out, date.year, 1);
            break;
        case u'g': break; // era: none in these calendars
        // Hours 0 and 12 both show as 12; 14 shows as 2.
        case u'h': appendPadded(out, hour % 12 == 0 ? 12 : hour % 12, n); break;
        case u'H': appendPadded(out, hour, n); break;
        case u'm': appendPadded(out, minute, n); break;
        case u's': appendPadded(out, second, n); break;
        case u't': {
            const QString& d = hour < 12 ? p.s1159 : p.s2359;
            out.append(run == 1 ? QStringView(d).left(1) : QStringView(d));
            break;
        }
        default: break;
        }
    }
}

void appendSystemPicture(TextBuffer& out, const QString& picture, Date value)
{
    appendSystemPicture(out, picture, ValueFields(value, split(value)), locale::userProfile());
}

QString renderSystemPicture(const QString& picture, Date value)
{
    TextBuffer out;
    appendSystemPicture(out, picture, value);
    return out.text();
}

bool isWordChar(const QString& s, qsizetype at)
{
    return at >= 0 && at < s.size() && s[at].isLetter();
}

// Finds `word` (ignoring case) where no letter touches it; -1 when absent.
qsizetype findWord(const QString& s, const QString& word)
{
    // An empty word would be found at every position, so a locale without designators has to stop
    // here.
    if (word.trimmed().isEmpty())
        return -1;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = s.indexOf(word, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        // The neighbours count only where the word's own end is a letter. "PM" is found in
        // "2:15PM", where a digit stands before it, but not inside a longer word.
        const bool letterBefore = word[0].isLetter() && isWordChar(s, at - 1);
        const bool letterAfter = word.back().isLetter() && isWordChar(s, at + word.size());
        if (!letterBefore && !letterAfter)
            return at;
        from = at + 1;
    }
}

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    // Only ASCII digits pass, so a sign or another script's digits make a field a non-number. A
    // number too large for toInt() becomes 0, which the range checks of parseDate() refuse.
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The month a name stands for (the locale's or English names, long or
// short, a trailing "." ignored); 0 when it is none.
int monthFromName(const QString& text, const QLocale& loc)
{
    QString t = text;
    if (t.endsWith(u'.'))
        t.chop(1);
    if (t.isEmpty())
        return 0;
    // The names in the order they are tried, made once per locale: a Find
    // reads its dates on every call.
    struct Names {
        QLocale locale;
        std::vector<std::pair<QString, int>> names;
    };
    thread_local std::optional<Names> known;
    // The list is rebuilt only when the locale differs from that of the last call on this thread.
    if (!known || known->locale != loc) {
        known = Names{loc, {}};
        // The locale's names come before the English ones, and the first match wins. The final "."
        // is cut from the names as well as from the text, so "Mar." and "mar" both give 3.
        for (const QLocale& l : {loc, QLocale::c()}) {
            for (int m = 1; m <= 12; ++m) {
                for (auto form : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    QString name = l.monthName(m, form);
                    if (name.endsWith(u'.'))
                        name.chop(1);
                    known->names.emplace_back(std::move(name), m);
                }
            }
        }
    }
    for (const auto& [name, month] : known->names)
        if (name.compare(t, Qt::CaseInsensitive) == 0)
            return month;
    return 0;
}

// `text` cut at every run of the characters `separators` holds, empty parts
// left out.
QStringList splitAtAny(QStringView text, QStringView separators)
{
    QStringList parts;
    qsizetype start = 0;
    // Runs one step past the end, so that the end acts as a separator and the last part is stored
    // too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separators.contains(text[i]))
            continue;
        if (i > start)
            parts << text.mid(start, i - start).toString();
        start = i + 1;
    }
    return parts;
}

// Years of one or two digits fall between 1930 and 2029: "29" gives 2029 and "30" gives 1930.
// Longer texts are taken as written, so "029" is the year 29, which parseDate() refuses.
int windowYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Field order of the locale's short date: a permutation of "DMY".
QString fieldOrder(const QString& shortDate)
{
    QString order;
    for (QChar c : shortDate) {
        const QChar u = c.toUpper();
        if ((u == u'D' || u == u'M' || u == u'Y') && !order.contains(u))
            order += u;
    }
    for (QChar c : {QChar(u'M'), QChar(u'D'), QChar(u'Y')})
        if (!order.contains(c))
            order += c;
    return order;
}

// Gives the seconds since midnight, or nothing when the chunk is not a time. `marker` is 0 for no
// designator, 1 for morning and 2 for afternoon. "2:15" with marker 2 gives 14 * 3600 + 15 * 60 =
// 51300.
std::optional<int> parseTime(const QString& chunk, const QString& sep, int marker)
{
    QString t = chunk;
    if (!sep.isEmpty() && sep != QStringLiteral(":"))
        t.replace(sep, QStringLiteral(":"));
    const QStringList f = t.split(u':');
    if (f.size() < 2 || f.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (!allDigits(f[i]) || f[i].size() > 2)
            return std::nullopt;
        v[i] = f[i].toInt();
    }
    int h = v[0];
    if (h > 23 || v[1] > 59 || v[2] > 59)
        return std::nullopt;
    if (marker != 0) {
        // With a designator the hour must fit a 12-hour clock, so "14:15 PM" is refused. 12 in the
        // morning becomes 0, and 12 in the afternoon stays 12.
        if (h > 12)
            return std::nullopt;
        if (marker == 1 && h == 12)
            h = 0;
        else if (marker == 2 && h < 12)
            h += 12;
    }
    return h * 3600 + v[1] * 60 + v[2];
}

// Sorts the fields into numbers and at most one month name, then gives each number its meaning by
// the locale's field order. A field that is neither, or a second month name, refuses the whole
// text.
std::optional<QDate> parseDate(const QStringList& fields, const locale::Profile& p)
{
    QStringList numbers;
    int month = 0;
    for (const QString& f : fields) {
        if (allDigits(f)) {
            numbers << f;
            continue;
        }
        const int m = monthFromName(f, p.qlocale);
        if (m == 0 || month != 0)
            return std::nullopt;
        month = m;
    }
    QString order = fieldOrder(p.sShortDate);
    int year = 0;
    int day = 0;
    auto currentYear = [] { return toQDate(Today()).year(); };
    if (month == 0) {
        if (numbers.size() == 3) {
            // Three or more digits in front can only be a year here, so the locale's order gives
            // way: "2024-04-03" is read as year, month, day.
            if (numbers[0].size() >= 3)
                order = QStringLiteral("YMD");
            for (int i = 0; i < 3; ++i) {
                const QChar k = order[i];
                if (k == u'D')
                    day = numbers[i].toInt();
                else if (k == u'M')
                    month = numbers[i].toInt();
                else
                    year = windowYear(numbers[i]);
            }
        } else if (numbers.size() == 2) {
            // Without the year the order has two letters, whose positions match the two numbers:
            // "3/4" is 3 April under "DM" and 4 March under "MD".
            order.remove(u'Y');
            day = numbers[order.indexOf(u'D')].toInt();
            month = numbers[order.indexOf(u'M')].toInt();
            year = currentYear();
        } else {
            return std::nullopt;
        }
    } else {
        if (numbers.size() == 2) {
            // The name has already given the month, so only the order of day and year is left to
            // settle.
            order.remove(u'M');
            if (numbers[0].size() >= 3)
                order = QStringLiteral("YD");
            day = numbers[order.indexOf(u'D')].toInt();
            year = windowYear(numbers[order.indexOf(u'Y')]);
        } else if (numbers.size() == 1) {
            day = numbers[0].toInt();
            year = currentYear();
        } else {
            return std::nullopt;
        }
    }
    // The month must be checked before the first of the month is built from it, and that date then
    // gives the length of the month: 29 February passes in 2024 and fails in 2023.
    if (year < 100 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    const QDate first(year, month, 1);
    if (day < 1 || day > first.daysInMonth())
        return std::nullopt;
    return QDate(year, month, day);
}

// Writes `out` only on success. For "3 Apr 2024 2:15 PM" the designator sets marker 2 and is cut
// out, the chunk "2:15" gives 51300 seconds, and "3", "Apr" and "2024" go to parseDate() as date
// fields.
bool parse(const QString& input, Date& out)
{
    const locale::Profile& p = locale::userProfile();
    QString s = input.trimmed();
    if (s.isEmpty())
        return false;

    // An AM/PM designator, the locale's or the English one, anywhere.
    int marker = 0;
    const std::pair<QString, int> designators[] = {
        {p.s1159, 1}, {p.s2359, 2}, {QStringLiteral("AM"), 1}, {QStringLiteral("PM"), 2}};
    for (const auto& [word, kind] : designators) {
        const qsizetype at = findWord(s, word);
        if (at < 0)
            continue;
        if (marker != 0)
            return false;
        marker = kind;
        // Blanking the word keeps it from being found again when the locale's designator is itself
        // "AM" or "PM". A designator found after this is a second one, and the text is refused.
        s.replace(at, word.size(), QStringLiteral(" "));
    }

    std::optional<int> seconds;
    QStringList dateFields;
    // An empty separator would be contained in every chunk and turn them all into times.
    const QString timeSep = p.sTime.isEmpty() ? QStringLiteral(":") : p.sTime;
    // Blanks as a regular expression's "\s" (ASCII) and commas part the
    // chunks; "/", "." and "-" a date's fields.
    constexpr QStringView blanks = u" \t\n\v\f\r,";
    constexpr QStringView dateSeps = u"/.-";
    const QStringList chunks = splitAtAny(s, blanks);
    for (const QString& chunk : chunks) {
        // When date and time share one separator, only ":" marks a time: with "." for both,
        // "12.30" is read as a date.
        if (chunk.contains(u':') || (timeSep != p.sDate && chunk.contains(timeSep))) {
            if (seconds)
                return false;
            seconds = parseTime(chunk, timeSep, marker);
            if (!seconds)
                return false;
            continue;
        }
        QString c = chunk;
        // Brings the locale's own separator to "/", so that the split below also cuts at one that
        // is not among its three characters.
        if (!p.sDate.isEmpty())
            c.replace(p.sDate, QStringLiteral("/"));
        dateFields << splitAtAny(c, dateSeps);
    }
    // A designator needs a time beside it: "3 Apr PM" is refused.
    if (marker != 0 && !seconds)
        return false;
    if (dateFields.isEmpty()) {
        if (!seconds)
            return false;
        out = join(0, *seconds);
        return true;
    }
    const auto date = parseDate(dateFields, p);
    if (!date)
        return false;
    out = join(fromQDate(*date), seconds.value_or(0));
    return true;
}

} // namespace

bool tryCDate(const QString& text, Date& out)
{
    Date value = 0;
    if (!parse(text, value))
        return false;
    out = value;
    return true;
}

bool IsDate(const QString& text)
{
    Date ignored = 0;
    return tryCDate(text, ignored);
}

Date CDate(const QString& text)
{
    Date value = 0;
    if (!tryCDate(text, value))
        vb::Raise(vb::err::TypeMismatch);
    return value;
}

Date DateValue(const QString& text)
{
    return DatePart(CDate(text));
}

Date TimeValue(const QString& text)
{
    return TimePart(CDate(text));
}

QString shortDateText(Date value)
{
    if (!inRange(value))
        vb::Raise(vb::err::InvalidProcedureCall);
    return renderSystemPicture(locale::userProfile().sShortDate, value);
}

QString longTimeText(Date value)
{
    if (!inRange(value))
        vb::Raise(vb::err::InvalidProcedureCall);
    return renderSystemPicture(locale::userProfile().sTimeFormat, value);
}

QString CStr(Date value)
{
    // Date and time appear together only when both are nonzero: 1.5 shows both, 0.5 the time
    // alone, 1 the date alone. Zero counts as a time, so it gives midnight.
    const Parts parts = split(value);
    if (parts.days == 0 || parts.seconds == 0)
        return parts.days == 0 ? longTimeText(value) : shortDateText(value);
    if (!inRange(value))
        vb::Raise(vb::err::InvalidProcedureCall);
    const locale::Profile& p = locale::userProfile();
    const ValueFields fields(value, parts);
    TextBuffer out;
    appendSystemPicture(out, p.sShortDate, fields, p);
    out.append(u' ');
    appendSystemPicture(out, p.sTimeFormat, fields, p);
    return out.text();
}

QString CStr(Date value, QString& dayText)
{
    const Parts parts = split(value);
    const locale::Profile& p = locale::userProfile();
    // A value with a date and a time begins with its day's text, unless the
    // short date shows a time of day too.
    if (parts.days == 0 || parts.seconds == 0 || !inRange(value) || showsTime(p.sShortDate)) {
        QString text = CStr(value);
        dayText = CStr(DatePart(value));
        return text;
    }
    const ValueFields fields(value, parts);
    TextBuffer out;
    appendSystemPicture(out, p.sShortDate, fields, p);
    // Taken before the blank and the time are added, which saves rendering the day a second time.
    dayText = out.text();
    out.append(u' ');
    appendSystemPicture(out, p.sTimeFormat, fields, p);
    return out.text();
}

} // namespace oledate
