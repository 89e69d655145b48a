// vCal: the pieces of the calendar writer that live with the calendar text,
// its line prefixes and the kind word of a row.

#include "pelmora/tables/vcal.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/tables/vcal_categories.h"

#include <array>

namespace vCal {

void PreSetActEntryFields()
{
    trappedVoid("vCal", "PreSetActEntryFields", [] {
        auto& p = prog().VCalendarLinePrefixes;
        p.BEGINVCalendar = QStringLiteral("BEGIN:VCALENDAR");
        p.VERSION = QStringLiteral("VERSION:1.0");
        p.BEGINVEvent = QStringLiteral("BEGIN:VEVENT");
        p.CATEGORIES = QStringLiteral("CATEGORIES:");
        p.DTSTART = QStringLiteral("DTSTART:");
        p.DTEND = QStringLiteral("DTEND:");
        p.DALARM = QStringLiteral("DALARM:");
        p.AALARM = QStringLiteral("AALARM:");
        p.RRULE = QStringLiteral("RRULE:");
        p.SUMMARY = QStringLiteral("SUMMARY:");
        p.ENDVEvent = QStringLiteral("END:VEVENT");
        p.ENDVCalendar = QStringLiteral("END:VCALENDAR");
    });
}

std::size_t categoryOf(const adodb::Recordset& rs)
{
    static const rowaccess::FieldList<kCategoryCount> flags = [] {
        std::array<const char*, kCategoryCount> names{};
        for (std::size_t k = 0; k < kCategoryCount; ++k)
            names[k] = kCategories[k].flag;
        return rowaccess::FieldList<kCategoryCount>(names);
    }();
    const auto f = flags.in(rs);
    // The first kind whose flag is set, after the default one.
    for (std::size_t k = 1; k < kCategoryCount; ++k)
        if (rowaccess::flag(rs, f[k]))
            return k;
    return 0;
}

QString categoryWord(const adodb::Recordset& rs)
{
    return QString::fromLatin1(kCategories[categoryOf(rs)].word);
}

} // namespace vCal
