/*
 * Answers locale queries from one current profile, which is either copied from a fixed table or
 * built by translating the machine's Qt formats into system pictures. The first query or profile
 * access picks that profile from the environment unless setProfile has already done so, and it
 * then stays until the next setProfile. The profile, the last error and the planned fault share
 * one process-wide state. GetLocaleInfo counts the query, applies the planned fault, finds the
 * profile by identifier and then reads the item from it.
 */
#include "platform/locale/localeinfo.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace locale {
namespace {

// The day names come as one text split at '|'. It must hold seven names from Monday on, because
// Profile::value finds a day by its position.
Profile make(const char* name, LCID lcid, const char* qtName, const char* sDate, const char* sShortDate,
             const char* sLongDate, const char* sTimeFormat, const char* sTime, const char* iTime,
             const char* s1159, const char* s2359, const char* iTimeMarkPosn, const char* days)
{
    Profile p;
    p.name = QString::fromUtf8(name);
    p.lcid = lcid;
    p.qlocale = QLocale(QString::fromUtf8(qtName));
    p.sDate = QString::fromUtf8(sDate);
    p.sShortDate = QString::fromUtf8(sShortDate);
    p.sLongDate = QString::fromUtf8(sLongDate);
    p.sTimeFormat = QString::fromUtf8(sTimeFormat);
    p.sTime = QString::fromUtf8(sTime);
    p.iTime = QString::fromUtf8(iTime);
    p.s1159 = QString::fromUtf8(s1159);
    p.s2359 = QString::fromUtf8(s2359);
    p.iTimeMarkPosn = QString::fromUtf8(iTimeMarkPosn);
    p.abbrevDayNames = QString::fromUtf8(days).split(u'|');
    return p;
}

// The settings of a fresh Windows installation for these locales. es-ES is
// kept on the 12-hour clock so that its designators "a. m." and "p. m." (which
// hold picture letters) reach the time pictures.
const std::vector<Profile>& builtIns()
{
    // Built once and not changed afterwards, so pointers into the list, such as findBuiltIn
    // returns, stay valid.
    static const std::vector<Profile> list = {
        make("de-DE", 1031, "de_DE", ".", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm:ss", ":", "1", "", "",
             "0", "Mo|Di|Mi|Do|Fr|Sa|So"),
        make("en-US", 1033, "en_US", "/", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm:ss tt", ":", "0", "AM",
             "PM", "0", "Mon|Tue|Wed|Thu|Fri|Sat|Sun"),
        make("en-GB", 2057, "en_GB", "/", "dd/MM/yyyy", "dd MMMM yyyy", "HH:mm:ss", ":", "1", "AM", "PM", "0",
             "Mon|Tue|Wed|Thu|Fri|Sat|Sun"),
        make("es-ES", 3082, "es_ES", "/", "dd/MM/yyyy", "dddd, d' de 'MMMM' de 'yyyy", "h:mm:ss tt", ":", "0",
             "a. m.", "p. m.", "0", "lu.|ma.|mi.|ju.|vi.|sá.|do."),
        make("zh-CN", 2052, "zh_CN", "/", "yyyy/M/d", "yyyy'年'M'月'd'日'", "H:mm:ss", ":", "1", "上午", "下午",
             "1", "周一|周二|周三|周四|周五|周六|周日"),
        make("zh-TW", 1028, "zh_TW", "/", "yyyy/M/d", "yyyy'年'M'月'd'日'", "tt hh:mm:ss", ":", "0", "上午",
             "下午", "1", "週一|週二|週三|週四|週五|週六|週日"),
        make("ko-KR", 1042, "ko_KR", "-", "yyyy-MM-dd", "yyyy'년' M'월' d'일' dddd", "tt h:mm:ss", ":", "0",
             "오전", "오후", "1", "월|화|수|목|금|토|일"),
        make("tr-TR", 1055, "tr_TR", ".", "d.MM.yyyy", "d MMMM yyyy dddd", "HH:mm:ss", ":", "1", "ÖÖ", "ÖS", "0",
             "Pzt|Sal|Çar|Per|Cum|Cmt|Paz"),
        // German with the phone-book sort order: the sort id makes the
        // identifier larger than 32767.
        make("de-DE_phoneb", 0x10407, "de_DE", ".", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm:ss", ":", "1",
             "", "", "0", "Mo|Di|Mi|Do|Fr|Sa|So"),
    };
    return list;
}

// Identifiers of the machine's locale where we know them; any other locale
// gets the identifier the system gives custom locales.
LCID lcidForQtName(const QString& qtName)
{
    static const QHash<QString, LCID> ids = {
        {QStringLiteral("de_DE"), 1031}, {QStringLiteral("en_US"), 1033}, {QStringLiteral("en_GB"), 2057},
        {QStringLiteral("es_ES"), 3082}, {QStringLiteral("zh_CN"), 2052}, {QStringLiteral("zh_TW"), 1028},
        {QStringLiteral("ko_KR"), 1042}, {QStringLiteral("tr_TR"), 1055}, {QStringLiteral("fr_FR"), 1036},
        {QStringLiteral("it_IT"), 1040}, {QStringLiteral("nl_NL"), 1043}, {QStringLiteral("ja_JP"), 1041},
        {QStringLiteral("C"), 1033},
    };
    return ids.value(qtName, 0x1000);
}

bool isAmPmLetter(QChar c) { return c == u'a' || c == u'A'; }

// Turns a Qt date or time format into a system picture: h is the 24-hour
// hour in Qt unless the format has an AM/PM part, H always; "AP" becomes tt;
// the time zone and milliseconds are dropped.
QString toPicture(const QString& qt)
{
    // A first pass, because the AM/PM part may come after the hour: in "h:mm:ss AP" the h is met
    // first and must stay h, while in "h:mm:ss" it becomes H.
    bool twelve = false;
    bool quoted = false;
    for (QChar c : qt) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && isAmPmLetter(c))
            twelve = true;
    }
    QString out;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        if (c == u'\'') {
            // Quoted text is copied with its quotes, so letters inside it are not taken for
            // fields. Without a closing quote the rest of the format is copied.
            const qsizetype end = qt.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? qt.size() : end + 1;
            out += qt.mid(i, stop - i);
            // The loop's own ++i then steps to the character after the quote.
            i = stop - 1;
        } else if (c == u'h') {
            out += twelve ? u'h' : u'H';
        } else if (isAmPmLetter(c)) {
            // "AP" and "ap" are consumed as a pair; a lone A gives tt as well.
            if (i + 1 < qt.size() && (qt[i + 1] == u'p' || qt[i + 1] == u'P'))
                ++i;
            out += QStringLiteral("tt");
        } else if (c == u't' || c == u'z') {
            // Time zone and milliseconds have no place in these pictures;
            // drop a separator that only served them.
            if (c == u'z' && !out.isEmpty() && (out.back() == u'.' || out.back() == u','))
                out.chop(1);
        } else {
            out += c;
        }
    }
    // Also removes the space a dropped time zone leaves at the end: "HH:mm:ss t" becomes
    // "HH:mm:ss".
    return out.simplified();
}

// The first character between two fields of a picture (quotes skipped).
QString separatorOf(const QString& picture, const QString& fieldLetters, const QString& fallback)
{
    // Punctuation counts only once a field has been seen, and spaces are passed over. "dd.MM.yyyy"
    // gives ".", while "yyyy'年'M'月'd'日'" has only quoted text between its fields and gives the
    // fallback.
    bool seenField = false;
    bool quoted = false;
    for (QChar c : picture) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (fieldLetters.contains(c))
            seenField = true;
        else if (seenField && !c.isLetter() && c != u' ')
            return QString(c);
    }
    return fallback;
}

Profile systemProfile()
{
    const QLocale sys = QLocale::system();
    Profile p;
    p.name = QStringLiteral("system");
    p.lcid = lcidForQtName(sys.name());
    p.qlocale = sys;
    p.sShortDate = toPicture(sys.dateFormat(QLocale::ShortFormat));
    p.sLongDate = toPicture(sys.dateFormat(QLocale::LongFormat));
    // The long format is taken for its seconds; the time zone it may carry is dropped by
    // toPicture.
    p.sTimeFormat = toPicture(sys.timeFormat(QLocale::LongFormat));
    p.sDate = separatorOf(p.sShortDate, QStringLiteral("dMy"), QStringLiteral("/"));
    p.sTime = separatorOf(p.sTimeFormat, QStringLiteral("hHms"), QStringLiteral(":"));
    // The clock and the designator's place are read from the finished picture, so they agree with
    // it. "tt h:mm:ss" has its mark at 0 and its hour at 3, giving iTime "0" and iTimeMarkPosn
    // "1".
    const qsizetype mark = p.sTimeFormat.indexOf(QStringLiteral("tt"));
    p.iTime = mark < 0 ? QStringLiteral("1") : QStringLiteral("0");
    const qsizetype hour = p.sTimeFormat.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    p.iTimeMarkPosn = (mark >= 0 && hour >= 0 && mark < hour) ? QStringLiteral("1") : QStringLiteral("0");
    p.s1159 = sys.amText();
    p.s2359 = sys.pmText();
    // Qt numbers days from 1 for Monday, the order the list needs.
    for (int day = 1; day <= 7; ++day)
        p.abbrevDayNames << sys.dayName(day, QLocale::ShortFormat);
    return p;
}

struct State {
    bool chosen = false;
    Profile user;
    uint32_t lastError = 0;
    long long queries = 0;
    long long failAt = 0; // 0: no fault planned
    uint32_t failError = 0;
};

State& st()
{
    // Created at first use, so it does not depend on the order in which static objects are
    // initialised.
    static State s;
    return s;
}

const Profile* findBuiltIn(const QString& name)
{
    for (const Profile& p : builtIns())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Replaces the user's profile with a copy. An unknown name returns before anything is written,
// which ensureChosen relies on for its fallback.
bool choose(const QString& name)
{
    if (name.compare(u"system", Qt::CaseInsensitive) == 0) {
        st().user = systemProfile();
    } else if (const Profile* p = findBuiltIn(name)) {
        st().user = *p;
    } else {
        return false;
    }
    st().chosen = true;
    return true;
}

void ensureChosen()
{
    if (st().chosen)
        return;
    // An unset variable gives an empty text, and an unknown name makes choose fail; both end at
    // "system".
    const QString wanted = QString::fromLocal8Bit(qgetenv("CORVINA_LOCALE"));
    if (wanted.isEmpty() || !choose(wanted))
        choose(QStringLiteral("system"));
}

} // namespace

LocaleItem abbrevDayNameItem(int mondayBased)
{
    // Relies on the seven day items being consecutive: 1 gives SABBREVDAYNAME1 and 7 gives
    // SABBREVDAYNAME7.
    return static_cast<LocaleItem>(static_cast<int>(LocaleItem::SABBREVDAYNAME1) + (mondayBased - 1));
}

QString Profile::value(LocaleItem item) const
{
    switch (item) {
    case LocaleItem::SDATE: return sDate;
    case LocaleItem::SSHORTDATE: return sShortDate;
    case LocaleItem::SLONGDATE: return sLongDate;
    case LocaleItem::STIMEFORMAT: return sTimeFormat;
    case LocaleItem::STIME: return sTime;
    case LocaleItem::ITIME: return iTime;
    case LocaleItem::S1159: return s1159;
    case LocaleItem::S2359: return s2359;
    case LocaleItem::ITIMEMARKPOSN: return iTimeMarkPosn;
    default: break;
    }
    // The remaining items are the days, turned into an index from 0. A list too short for the
    // index yields an empty string.
    const int day = static_cast<int>(item) - static_cast<int>(LocaleItem::SABBREVDAYNAME1);
    return abbrevDayNames.value(day);
}

LCID GetUserDefaultLCID()
{
    ensureChosen();
    return st().user.lcid;
}

int GetLocaleInfo(LCID lcid, LocaleItem item, QString& out)
{
    ensureChosen();
    State& s = st();
    // Counted before any check, so queries that fail count too. The planned fault hits one query
    // only; later ones have passed its number.
    ++s.queries;
    if (s.failAt != 0 && s.queries == s.failAt) {
        s.lastError = s.failError;
        return 0;
    }
    const Profile* profile = nullptr;
    // The user's profile goes before the table: if "system" has identifier 1031, a query for 1031
    // gets the machine's settings, not the built-in "de-DE".
    if (lcid == LOCALE_USER_DEFAULT || lcid == s.user.lcid) {
        profile = &s.user;
    } else {
        for (const Profile& p : builtIns())
            if (p.lcid == lcid)
                profile = &p;
    }
    if (!profile) {
        s.lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    const int index = static_cast<int>(item);
    // Checked after the profile, so a query wrong in both reports ERROR_INVALID_PARAMETER. On
    // every failure `out` is left as it was.
    if (index < 0 || index > static_cast<int>(LocaleItem::SABBREVDAYNAME7)) {
        s.lastError = ERROR_INVALID_FLAGS;
        return 0;
    }
    out = profile->value(item);
    // An empty value answers 1, which keeps it apart from the 0 of a failure; ":" answers 2.
    // Success leaves the last error unchanged.
    return static_cast<int>(out.size()) + 1;
}

uint32_t GetLastError()
{
    return st().lastError;
}

bool setProfile(const QString& name)
{
    return choose(name);
}

QString profileName()
{
    ensureChosen();
    return st().user.name;
}

QStringList profileNames()
{
    QStringList names;
    for (const Profile& p : builtIns())
        names << p.name;
    names << QStringLiteral("system");
    return names;
}

// The reference is to the shared state, so a later setProfile changes what it shows. Copy the
// profile to keep it.
const Profile& userProfile()
{
    ensureChosen();
    return st().user;
}

void failQuery(int k, uint32_t lastError)
{
    // Counting starts afresh, so k = 1 fails the very next query; k = 0 plans no fault.
    st().queries = 0;
    st().failAt = k;
    st().failError = lastError;
}

void clearFaults()
{
    // Enough to disarm the plan, since failError is read only when failAt is not 0.
    st().failAt = 0;
    st().queries = 0;
    st().lastError = 0;
}

// Compares the whole identifier, so one with a sort id in its upper bits, such as 0x10407, falls
// to the default.
int charsetForLcid(LCID lcid)
{
    switch (lcid) {
    case 1028: return 136;
    case 1042: return 129;
    case 1055: return 162;
    case 2052: return 134;
    default: return 0;
    }
}

} // namespace locale
