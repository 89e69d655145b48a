#pragma once
// The user's locale settings as the program queries them: a small
// GetLocaleInfo-like API over named profiles. A profile is either one of the
// built-in test profiles ("de-DE", "en-US", ...) or "system", derived from
// the machine's locale through QLocale. Tests pick a profile with
// setProfile(); the program takes the one named by $CORVINA_LOCALE, else
// "system". A fault plan lets a chosen query fail with a chosen last error.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace locale {

using LCID = uint32_t;

// Stands for the user's default locale in a query.
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// Last-error codes the layer sets.
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_INVALID_FLAGS = 1004;

enum class LocaleItem {
    SDATE,          // date separator
    SSHORTDATE,     // short date picture, e.g. "dd.MM.yyyy"
    SLONGDATE,      // long date picture
    STIMEFORMAT,    // time picture, e.g. "HH:mm:ss" or "h:mm:ss tt"
    STIME,          // time separator
    ITIME,          // "0" 12-hour clock, "1" 24-hour clock
    S1159,          // AM designator
    S2359,          // PM designator
    ITIMEMARKPOSN,  // "0" designator after the time, "1" before it
    SABBREVDAYNAME1, // Monday ... (numbered from Monday)
    SABBREVDAYNAME2,
    SABBREVDAYNAME3,
    SABBREVDAYNAME4,
    SABBREVDAYNAME5,
    SABBREVDAYNAME6,
    SABBREVDAYNAME7, // ... Sunday
};

// The abbreviated day name item for day 1 (Monday) to 7 (Sunday).
LocaleItem abbrevDayNameItem(int mondayBased);

// One locale's settings, as the pictures and texts the system keeps.
struct Profile {
    QString name;
    LCID lcid = 0;
    QString sDate;
    QString sShortDate;
    QString sLongDate;
    QString sTimeFormat;
    QString sTime;
    QString iTime;
    QString s1159;
    QString s2359;
    QString iTimeMarkPosn;
    QStringList abbrevDayNames; // Monday first, 7 names
    QLocale qlocale;            // month names and full day names

    QString value(LocaleItem item) const;
};

LCID GetUserDefaultLCID();

// Writes the value into `out` and answers its length plus one (the closing
// NUL, as the system counts); 0 on failure, with GetLastError() telling why.
int GetLocaleInfo(LCID lcid, LocaleItem item, QString& out);
uint32_t GetLastError();

// Select the user's profile by name; false (and no change) for an unknown
// name. "system" is the machine's locale.
bool setProfile(const QString& name);
QString profileName();
QStringList profileNames();

// The user's profile for the system's own conversions (text to date and
// back); not a query, so it never fails and is not counted by the fault plan.
const Profile& userProfile();

// Fault plan: the k-th query (1-based, counted from this call) answers 0 and
// sets `lastError`. clearFaults() removes the plan.
void failQuery(int k, uint32_t lastError);
void clearFaults();

// The font character set that goes with a locale (0 when none is special).
int charsetForLcid(LCID lcid);

} // namespace locale
