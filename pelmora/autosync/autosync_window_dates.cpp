// The sync window a calendar run sets from the window settings, and the
// repair of those settings.

#include "pelmora/autosync/autosync_dates.h"

#include "pelmora/autosync/autosync_run.h"
#include "pelmora/autosync/autosync_window.h"
#include "pelmora/foundation/calendar.h"
#include "pelmora/foundation/program_state.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

namespace AutoSync {

namespace {

// 23:59:59 as a fraction of a day, 86399 / 86400; added to a midnight date it gives that day's
// last second.
constexpr oledate::Date kLastSecond = (23 * 3600 + 59 * 60 + 59) / 86400.0;

oledate::Date endOf(const QString& unit, int count, oledate::Date start)
{
    QString u = unit, c = QString::number(count);
    return Calendar::CalcDateAddNew(u, c, start);
}

// The range check comes before the cast to size_t, which would turn a negative index into a huge
// one. An empty entry in PeriodUnits falls back to the built-in unit, so index 1 then gives "ww".
QString periodUnit(int16_t index)
{
    const ProgramState& p = prog();
    if (index < 0 || index > 3)
        vb::Raise(vb::err::InvalidProcedureCall, QStringLiteral("AutoSync"));
    static const char* const units[] = {"d", "ww", "m", "yyyy"};
    const QString& set = p.PeriodUnits[std::size_t(index)];
    return set.isEmpty() ? QString::fromLatin1(units[index]) : set;
}

} // namespace

void CheckSyncWindowDefaults()
{
    ProgramState& p = prog();
    const oledate::Date today = oledate::Today();
    if (p.SyncEintraegeab == 0)
        p.SyncEintraegeab = today;
    // The end is the last second of its day, written as a date with its
    // time, seconds included, so that it reads back as the same moment.
    if (p.SyncEintraegevonbis.isEmpty())
        p.SyncEintraegevonbis = oledate::Format(today, p.ShortDateFormat) + QLatin1Char('\t')
                                + oledate::CStr(endOf(QStringLiteral("ww"), 1, today));
    // periodUnit raises an error for 5, while 1 is an index it accepts.
    if (p.SyncTageWochenMonate == 5)
        p.SyncTageWochenMonate = 1;
    if (p.SyncnaechstenAnzahl == 0)
        p.SyncnaechstenAnzahl = 1;
}

// On false, for an unknown mode or a range text under two characters, `start` and `end` keep the
// caller's values.
bool windowFor(RunKind kind, oledate::Date& start, oledate::Date& end)
{
    ProgramState& p = prog();
    const oledate::Date today = oledate::Today();
    const bool both = kind == RunKind::SilentBoth;
    const bool cal = kind == RunKind::SilentCal;
    switch (p.SyncZeitraum) {
    case 1:
        start = today;
        end = both ? endOf(QStringLiteral("ww"), 1, today) + kLastSecond : endOf(QStringLiteral("yyyy"), 1, today);
        return true;
    case 2:
        start = p.SyncEintraegeab;
        end = endOf(QStringLiteral("yyyy"), kind == RunKind::Interactive ? 3 : 1, start);
        return true;
    case 3: {
        if (p.SyncEintraegevonbis.size() < 2)
            return false;
        // The setting holds start and end split by a tab. Without a tab the whole text is the
        // start, and an end that is no date is replaced by one week after the start.
        const int tab = p.SyncEintraegevonbis.indexOf(QLatin1Char('\t'));
        const QString from = tab < 0 ? p.SyncEintraegevonbis : p.SyncEintraegevonbis.left(tab);
        const QString to = tab < 0 ? QString() : p.SyncEintraegevonbis.mid(tab + 1);
        // An interactive run takes the date the picker holds after accepting the text, so the run
        // and the display agree.
        if (kind == RunKind::Interactive && runWindow())
            start = runWindow()->setStartPickerText(from);
        else
            start = oledate::CDate(from);
        if (oledate::IsDate(to))
            end = oledate::CDate(to);
        else
            end = endOf(QStringLiteral("ww"), 1, start) + (both ? kLastSecond : 0);
        return true;
    }
    case 4:
        start = today;
        // Unit index 1 with no unit text of its own and a count of 2 adds two "ww" steps to today.
        end = endOf(periodUnit(p.SyncTageWochenMonate), p.SyncnaechstenAnzahl, today) + (cal ? kLastSecond : 0);
        return true;
    default:
        return false;
    }
}

// Rows of type 1 are only in Outlook and are skipped. Phone rows starting on 3 May and 9 May give
// 3 May 00:00 to 9 May 23:59:59; with no phone rows both arguments stay as passed in.
void spanOfPhoneEntries(adodb::Recordset& table, oledate::Date& start, oledate::Date& end)
{
    const int startDate = table.Fields().indexOf(QStringLiteral("StartDate"));
    const int type = table.Fields().indexOf(QStringLiteral("EntryType"));
    bool any = false;
    for (int row = 1; row <= table.RecordCount(); ++row) {
        if (table.valueAt(row, type).toInt32() == 1)
            continue;
        const oledate::Date d = oledate::DatePart(table.valueAt(row, startDate).toDate());
        // The first counted row replaces the caller's values, which would otherwise widen the
        // span.
        if (!any || d < start)
            start = d;
        if (!any || d > end)
            end = d;
        any = true;
    }
    if (any)
        end += kLastSecond;
}

// Saves the program-wide window before replacing it with the span of the phone entries for the
// lifetime of this object. The locals start from the saved values, so a table without phone
// entries leaves the window unchanged.
PhoneEntriesWindow::PhoneEntriesWindow(adodb::Recordset& table)
    : m_start(prog().SyncWindowStart), m_end(prog().SyncWindowEnd)
{
    ProgramState& p = prog();
    oledate::Date start = m_start, end = m_end;
    spanOfPhoneEntries(table, start, end);
    p.SyncWindowStart = start;
    p.SyncWindowEnd = end;
}

// Restores the window on every way out of the scope, exceptions included, and discards changes
// made to it meanwhile.
PhoneEntriesWindow::~PhoneEntriesWindow()
{
    ProgramState& p = prog();
    p.SyncWindowStart = m_start;
    p.SyncWindowEnd = m_end;
}

} // namespace AutoSync
