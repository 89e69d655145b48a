/*
 * Turns the entry editor's weekday boxes into a bit mask and back, moves the start date onto a
 * ticked weekday and measures a series entry against its period. The functions keep no state of
 * their own: they read and write the controls of the one MobileEntry window, each inside a trap.
 */
#include "pelmora/caleditor/allgemein_editor.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/adodb/recordset.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

using oledate::Date;

namespace Allgemein {

int16_t CheckBoxToBinär()
{
    return trapped("Allgemein", "CheckBoxToBinär", int16_t(0), [] {
        MobileEntry& e = MobileEntry::instance();
        int16_t mask = 0;
        // Box k adds bit 1 << k, so ticks on boxes 1 and 3 give 2 + 8 = 10.
        for (int k = 0; k < 7; ++k)
            if (e.weekdayBox(k).Value() == 1)
                mask = int16_t(mask + (1 << k));
        return mask;
    });
}

void BinärtoCheckbox(int16_t mask)
{
    trappedVoid("Allgemein", "BinärtoCheckbox", [mask] {
        MobileEntry& e = MobileEntry::instance();
        // Read before the boxes change, so the value put back at the end is the earlier one.
        const QVariant end = e.EndDatePicker.Value();
        for (int k = 0; k < 7; ++k)
            e.weekdayBox(k).setValue((mask >> k) & 1 ? 1 : 0);
        MobileEntry::restoreValue(e.EndDatePicker, end);
    });
}

void startDate_act(QString& reference)
{
    trappedVoid("Allgemein", "startDate_act", [&] {
        MobileEntry& e = MobileEntry::instance();
        if (reference.isEmpty())
            reference = oledate::Format(oledate::Today(), prog().ShortDateFormat);
        const Date ref = oledate::DateValue(reference);
        const int w = oledate::Weekday(ref) - 1;
        int offset = 0;
        if (e.weekdayBox(w).Value() != 1) {
            // Looks up to six days ahead, wrapping after box 6: from w = 3 with only box 1 ticked,
            // d = 5 gives (3 + 5) % 7 = 1, so the date moves five days. With no box ticked the
            // offset stays 0.
            for (int d = 1; d <= 6; ++d)
                if (e.weekdayBox((w + d) % 7).Value() == 1) {
                    offset = d;
                    break;
                }
        }
        if (e.entryTool(QStringLiteral("EntryPeriode")).ListIndex() == 1)
            e.DTPickerDatum.setValue(ref + offset);
    });
}

bool SerieControl(adodb::Recordset& table, const QString& startDate, const QString& endDate,
                  const QString& startTime, const QString& endTime, bool check)
{
    return trapped("Allgemein", "SerieControl", false, [&] {
        QString s = startTime, t = endTime;
        Date ts = 0, te = 0;
        CreateTimeFromString(s, ts);
        CreateTimeFromString(t, te);
        const Date start = oledate::DateValue(startDate) + ts;
        const Date end = oledate::DateValue(endDate) + te;
        const int64_t minutes = oledate::DateDiff(QStringLiteral("n"), start, end);
        if (!check)
            return true;
        MobileEntry& e = MobileEntry::instance();
        if (!e.entryTool(QStringLiteral("EntrySerie")).Checked())
            return true;
        // The limit goes by the period's code, so a list without the monthly
        // item gives its yearly item the yearly limit.
        const int index = e.entryTool(QStringLiteral("EntryPeriode")).ListIndex();
        // An index outside 0 to 3 gives an empty code, which matches no period and so passes
        // without a limit.
        const QString code = index >= 0 && index <= 3 ? prog().RecurrenceCodes[std::size_t(index)] : QString();
        if (code == QLatin1String("D"))
            return minutes <= 1440;
        // The helper's result counts as hours: 48 would allow 2880 minutes.
        if (code == QLatin1String("W"))
            return minutes <= 60 * int64_t(WeekSeriesmaxDiff(table.Fields("Weekdaymask").Value().toInt16()));
        // 28 days of 1440 minutes, the length of the shortest month.
        if (code == QLatin1String("M"))
            return minutes <= 40320;
        if (code == QLatin1String("Y"))
            return minutes <= 525600;
        return true;
    });
}

} // namespace Allgemein
