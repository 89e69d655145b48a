// vCal: the phone-call test of an entry text and the phone-side series
// fields of a calendar row.

#include "pelmora/tables/vcal.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/tables/phonemodel.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/oledate.h"

#include <QDate>
#include <QTime>
#include <QStringList>

#include <utility>

using adodb::Recordset;
using rowaccess::set;

namespace vCal {

namespace {

EditorWeekdayMask& editorWeekdayMask()
{
    static EditorWeekdayMask mask;
    return mask;
}

// The interval the row already has in the unit of `frequency`: a rule read
// from the phone or set by the user keeps its every-n; otherwise 1.
int64_t keptInterval(const Recordset& rs, const QString& frequency)
{
    const int64_t n = rowaccess::number(rs, "RecurrenceIntervall");
    return rowaccess::text(rs, "RecurrenceFrequenz") == frequency && n >= 2 ? n : 1;
}

} // namespace

void setEditorWeekdayMask(EditorWeekdayMask mask)
{
    static const ClearOnReset clear([] { editorWeekdayMask() = nullptr; });
    editorWeekdayMask() = std::move(mask);
}

bool check4PhoneCallChar(const QString& text)
{
    return trapped("vCal", "check4PhoneCallChar", true, [&] {
        for (const QChar c : text) {
            const bool dial = (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'?' || c == u'+';
            if (!dial)
                return true;
        }
        return false;
    });
}

void vCalSetSerieFields(Recordset& rs)
{
    trappedVoid("vCal", "vCalSetSerieFields", [&] {
        const QString type = rowaccess::text(rs, "RecurrenceType");
        auto put = [&](const char* frequency, int64_t interval) {
            set(rs, "RecurrenceFrequenz", QString::fromLatin1(frequency));
            set(rs, "RecurrenceIntervall", interval);
        };
        if (type == u"D") {
            put("D", keptInterval(rs, QStringLiteral("D")));
        } else if (type == u"W") {
            if (phoneModelIn({"K18", "K27", "R27", "T27"})) {
                // These phones take a weekly series as every 7 days (n weeks
                // as 7 n days).
                int64_t days = keptInterval(rs, QStringLiteral("D"));
                if (days % 7 != 0)
                    days = 7 * keptInterval(rs, QStringLiteral("W"));
                put("D", days);
            } else {
                const QString before = rowaccess::text(rs, "RecurrenceFrequenz");
                const int64_t n = rowaccess::number(rs, "RecurrenceIntervall");
                // A week count kept in the day form goes back to weeks.
                put("W",
                    before == u"D" && n >= 14 && n % 7 == 0 ? n / 7 : keptInterval(rs, QStringLiteral("W")));
            }
            if (prog().EntryEditorLoaded && editorWeekdayMask())
                set(rs, "WeekDayMask", int64_t(editorWeekdayMask()()));
        } else if (type == u"M") {
            put("M", keptInterval(rs, QStringLiteral("M")));
            set(rs, "ModKey", phoneModelIn({"K27", "R27", "T27"}) ? QString() : QStringLiteral("D"));
            set(rs, "DayOfMonth", int64_t(oledate::Day(rowaccess::date(rs, "Start"))));
        } else if (type == u"Y") {
            put("Y", keptInterval(rs, QStringLiteral("Y")));
            set(rs, "ModKey", phoneModelIn({"K18", "K27", "R27", "T27"}) ? QString() : QStringLiteral("D"));
        }
    });
}

} // namespace vCal
