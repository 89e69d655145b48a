// MOSOutlook.ClearOutlookFromGrid: the Outlook side taken out of a calendar
// or contact table before a new read.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_p.h"

using adodb::Recordset;
using rowaccess::flag;
using rowaccess::set;

namespace MOSOutlook {

namespace {
// Takes the PIM side out of a calendar or contact table. A row with PIM but not Mobile is deleted,
// a row with both stays as a phone row, and a row without PIM is left alone. The program state's
// counts and read flags are then set to match, and the batch is sent.
enum ClearField { PIM, Mobile, EntryType, Recordset_, kClearFields };
const rowaccess::FieldList<kClearFields> clearFields{{"PIM", "Mobile", "EntryType", "Recordset"}};
} // namespace

void ClearOutlookFromGrid(Recordset& table, int16_t keepOutsideWindow)
{
    using namespace detail;
    trappedVoid("MOSOutlook", "ClearOutlookFromGrid", [&] {
        ProgramState& p = prog();
        if (table.RecordCount() > 0) {
            const auto f = clearFields.in(table);
            table.MoveFirst();
            // The first row decides for the whole table, so the cursor has to stand on it here.
            const bool calendar = rowaccess::text(table, f[Recordset_]) == u"RSCalendar";
            const int creafromMob = calendar ? table.Fields().indexOf(QStringLiteral("creafromMob")) : -1;
            const int start = calendar ? table.Fields().indexOf(QStringLiteral("Start")) : -1;
            for (; !table.isEOF(); table.MoveNext()) {
                if (!flag(table, f[PIM]))
                    continue;
                if (!flag(table, f[Mobile])) {
                    // Comes before the window test, so keepOutsideWindow does not hold back a row
                    // without a phone side.
                    table.Delete();
                    continue;
                }
                set(table, f[PIM], false);
                set(table, f[EntryType], int32_t(2));
                if (calendar) {
                    set(table, creafromMob, false);
                    if (keepOutsideWindow) {
                        // Its appointment lies outside the window the read
                        // searches, so its Outlook side stays.
                        const double s = rowaccess::date(table, start);
                        // Both bounds belong to the window: with 100 to 200, a start of 200 loses
                        // its PIM side, while 200.5 gets it back with EntryType 3.
                        if (s < p.SyncWindowStart || s > p.SyncWindowEnd) {
                            set(table, f[EntryType], int32_t(3));
                            set(table, f[PIM], true);
                        }
                    }
                }
                table.Update();
            }
            // Recounted also when no row is left, so that the counts never
            // keep rows that are gone.
            if (table.RecordCount() > 0)
                table.MoveFirst();
            {
                if (calendar) {
                    p.PIMCalendarCount = Allgemein::CountPIMEntries(table);
                    p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
                } else {
                    // No count is needed, since the loop leaves no contact row with PIM set.
                    p.PIMContactCount = 0;
                    p.PIMContactsRead = 0;
                }
                showProgressStatus();
            }
        }
        // Runs also for a table that came in empty.
        table.UpdateBatch(adodb::adAffectAll);
    });
}

} // namespace MOSOutlook
