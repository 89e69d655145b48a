#pragma once
// Verwaltung: one PIM store item as one row of an entry table. The kind of
// an appointment comes from its meeting status, categories and subject; its
// times are split into the date and time fields of the row; its series
// pattern becomes the row's series fields (SeriesShape); a contact's address
// is its business address when it has a company, else its home address.

#include "pelmora/sync/verwaltung.h"
#include "platform/adodb/recordset.h"
#include "platform/outlook/outlook.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace Verwaltung {

class StartTexts;
// Fills the current row of a calendar table from an appointment and saves
// it; False after a reported error ("Verwaltung", "InsertEntry"). The start's
// text comes from `startTexts` where given (a look-up has made it already).
bool InsertEntry(outlook::AppointmentItem& item, adodb::Recordset& table, StartTexts* startTexts = nullptr);
// The same for a contact into a contact table ("vCardInsertEntry").
bool vCardInsertEntry(outlook::ContactItem& item, adodb::Recordset& table);

// A start's text as a row holds it, made once for a run of appointments at
// one start (the appointments one look-up tests mostly share theirs). The
// texts follow the locale they were made in: whoever keeps them across a
// change of it makes them anew.
class StartTexts {
public:
    const QString& of(double start);
    // The start's time of day as a row holds it (StartTime), in `format`.
    const QString& timeOf(double start, const QString& format);

private:
    std::optional<double> m_start;
    QString m_text;
    std::optional<double> m_timeStart;
    QString m_timeFormat, m_time;
};
// What InsertEntry writes of an appointment that the calendar search draws
// on first (Verwaltung::vCalMayFindUnlinked), without a row.
CalendarSought calendarSought(outlook::AppointmentItem& item, StartTexts& startTexts);
// What InsertEntry writes of an appointment that the calendar search reads,
// without a row, when the appointment is no series; none for a series (its
// row's series fields come from its pattern, read with the row).
std::optional<CalendarSingle> calendarSingle(outlook::AppointmentItem& item, StartTexts& startTexts);

// The series fields of a row as a pattern gives them: the type letter (empty
// for a pattern type the phone has no word for), the interval, the weekday
// mask and the day of the month. The reader fills a row with it and the
// writer compares a row with it, so that only what the user changed is
// written back and everything else of the pattern (by-position kinds, its
// end) stays as it is.
// A weekly series counted in days (`inDays`, the store's daily pattern every
// 7 n days; the row's RecurrenceFrequenz "D") has its interval in days. A
// daily series on some weekdays is weekly on them. A monthly or yearly
// series by position (`instance` 1 to 4, 5 the last, of the weekday in
// `weekdayMask`) keeps its position; the row holds it as ModKey "P" with the
// instance in DayOfMonth (the phone's "MP" form).
// A pattern the phone's rule can't say (a weekday series every few days,
// the n-th of several weekdays, a yearly position in another month than the
// start's) has no type, with the reason in `unsaid`.
struct SeriesShape {
    QString type;
    int64_t interval = 1;
    int64_t weekdayMask = 0;
    int64_t dayOfMonth = 0;
    int64_t instance = 0;
    bool inDays = false;
    QString unsaid;
    bool operator==(const SeriesShape&) const = default;
};
SeriesShape seriesShape(const outlook::RecurrencePattern& pattern);


// The reminder lead in minutes that a row's alarm date stands for (the
// alarm before the start); none when the row holds no usable alarm date.
std::optional<int32_t> reminderLead(double start, double alarm);

} // namespace Verwaltung
