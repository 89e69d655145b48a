#include "pelmora/phoneread/mobile_autodelete.h"

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/numbers.h"

#include <algorithm>
#include <vector>

namespace Mobile {

namespace {

enum AutoField {
    DTStart,
    Start,
    DTStartFlag,
    Mobile_,
    PIM,
    EntryID,
    UID,
    IsRecurring,
    EntryType,
    creafromMob,
    MemoStatus,
    MeetingStatus,
    AnniversaryStatus,
    PhoneCallStatus,
    ValentineStatus,
    CelebrateStatus,
    kAutoFields
};
const rowaccess::FieldList<kAutoFields> autoFields{
    {"DTStart", "Start", "DTStartFlag", "Mobile", "PIM", "EntryID", "UID", "IsRecurring", "EntryType",
     "creafromMob", "MemoStatus", "MeetingStatus", "AnniversaryStatus", "PhoneCallStatus", "ValentineStatus",
     "CelebrateStatus"}};
using Ordinals = rowaccess::FieldList<kAutoFields>::Ordinals;

bool kindTest(const adodb::Recordset& t, const Ordinals& f, const AutoDeleteChoices& c)
{
    using rowaccess::flag;
    return c.delete_all_option == 1 || (flag(t, f[MemoStatus]) && c.delete_notiz_option == 1) ||
           (flag(t, f[MeetingStatus]) && c.delete_treffen_option == 1) ||
           (flag(t, f[AnniversaryStatus]) && c.delete_geburtstage_option == 1) ||
           (flag(t, f[PhoneCallStatus]) && c.delete_nummer_option == 1) ||
           (flag(t, f[ValentineStatus]) && c.delete_anniversy_option == 1) ||
           (flag(t, f[CelebrateStatus]) && c.delete_important_option == 1);
}

bool seriesTest(const adodb::Recordset& t, const Ordinals& f, const AutoDeleteChoices& c)
{
    return c.serie_delete_check == 1 || !rowaccess::flag(t, f[IsRecurring]);
}

// The ordinal position `position`, or past the last row when the table has
// become shorter.
void gotoPosition(adodb::Recordset& table, int position)
{
    if (position >= 1 && position <= table.RecordCount()) {
        table.setAbsolutePosition(position);
    } else if (table.RecordCount() > 0) {
        table.MoveLast();
        table.MoveNext();
    }
}

// The progress window's answer, the table kept on its row across the call.
bool goOnKeepingRow(adodb::Recordset& table)
{
    const bool eof = table.isEOF();
    const int position = eof ? 0 : table.AbsolutePosition();
    const bool goOn = phoneread::progressGoOn();
    if (!eof)
        gotoPosition(table, position);
    return goOn;
}

// Moves on after a row was handled: to the next row when the row under the
// cursor is still the one handled (or `alsoSave` says to keep it), else the
// row now under the cursor is the next to examine. False at the table's end.
bool advance(adodb::Recordset& table, const QString& handledId, bool saveRow)
{
    if (table.isEOF())
        return false;
    const auto f = autoFields.in(table);
    const QString id = rowaccess::text(table, f[EntryID]);
    const bool stillThere = id == handledId;
    const bool linked = saveRow && rowaccess::text(table, f[UID]) == id && rowaccess::flag(table, f[PIM]);
    if (stillThere || linked) {
        if (saveRow)
            table.Update();
        table.MoveNext();
    }
    return !table.isEOF();
}

// Rules A and B: every phone appointment that began before `limit`. An
// appointment without a start is judged by its effective start (its alarm),
// and one with neither has not begun.
void removeBefore(adodb::Recordset& table, oledate::Date limit, const AutoDeleteChoices& c)
{
    if (table.RecordCount() == 0)
        return;
    table.MoveFirst();
    while (true) {
        if (!goOnKeepingRow(table) || table.isEOF())
            return;
        const auto f = autoFields.in(table);
        const QString id = rowaccess::text(table, f[EntryID]);
        const oledate::Date moment = rowaccess::flag(table, f[DTStartFlag])
                                         ? rowaccess::date(table, f[DTStart])
                                         : rowaccess::date(table, f[Start]);
        if (moment != 0 && moment < limit && rowaccess::flag(table, f[Mobile_]))
            autodelete_remove(table, c);
        if (!advance(table, id, false))
            return;
    }
}

// Rule C: the N earliest phone appointments that pass the boxes.
void removeEarliest(adodb::Recordset& table, const AutoDeleteChoices& c)
{
    const int rows = table.RecordCount();
    if (rows == 0)
        return;
    std::vector<oledate::Date> starts;
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
        const auto f = autoFields.in(table);
        if (rowaccess::flag(table, f[Mobile_]) && kindTest(table, f, c) && seriesTest(table, f, c))
            starts.push_back(rowaccess::date(table, f[Start]));
    }
    std::sort(starts.begin(), starts.end());
    table.MoveFirst();
    int k = 0;
    for (int step = 0; step < rows; ++step) {
        if (table.isEOF())
            return;
        const auto f = autoFields.in(table);
        const QString id = rowaccess::text(table, f[EntryID]);
        if (rowaccess::flag(table, f[Mobile_]) && kindTest(table, f, c) && seriesTest(table, f, c) &&
            goOnKeepingRow(table) && rowaccess::flag(table, f[DTStartFlag])) {
            const oledate::Date start = rowaccess::date(table, f[Start]);
            const auto earlier = std::lower_bound(starts.begin(), starts.end(), start) - starts.begin();
            const int32_t n = vb::CLng(c.loeschen_letzten_anzahl);
            if (n > earlier && n >= k + 1) {
                const int position = table.AbsolutePosition();
                autodelete_remove(table, c);
                if (!table.isEOF())
                    gotoPosition(table, position);
                ++k;
            }
        }
        if (!advance(table, id, true))
            return;
    }
}

} // namespace

void autodelete_remove(adodb::Recordset& table, const AutoDeleteChoices& c)
{
    trappedVoid("Mobile", "autodelete_remove", [&] {
        const auto f = autoFields.in(table);
        // The kind boxes narrow the removal whatever the sync type.
        if (!kindTest(table, f, c) || !seriesTest(table, f, c))
            return;
        ReadWindow* window = readWindow();
        rowaccess::set(table, f[Mobile_], vb::Variant(false));
        if (rowaccess::flag(table, f[IsRecurring]))
            PLMADODB::SetSerieMobileFalse(table, rowaccess::text(table, f[EntryID]));
        const int64_t entryType = rowaccess::number(table, f[EntryType]);
        const bool syncType3 = prog().SyncTyp == 3;
        if (!window || (entryType == 1 && !syncType3))
            return;
        // The walk goes on from the position of the row: after a deletion it
        // holds the following row.
        const int position = table.AbsolutePosition();
        const int rowsBefore = table.RecordCount();
        window->EntryDelete(table, true);
        if (table.RecordCount() == 0)
            return;
        gotoPosition(table, position);
        if (syncType3)
            return;
        // Only the row just handled, still in the table as an Outlook entry
        // that was made for the phone entry, leaves the table; when the
        // deletion removed rows, the position holds another entry.
        if (entryType == 3 && table.RecordCount() == rowsBefore && !table.isEOF() &&
            rowaccess::flag(table, f[creafromMob])) {
            table.Delete();
            table.UpdateBatch();
            table.MoveNext();
        }
    });
}

void Delete_Bearbeitung(adodb::Recordset& table)
{
    trappedVoid("Mobile", "Delete_Bearbeitung", [&] {
        ProgramState& p = prog();
        phoneread::progressText(p.LanguageTexts[894]);
        const AutoDeleteChoices c = autoDeleteChoices();
        {
            // Each removal binds the grid again, which would sort the table
            // under the walk; the grid takes its order once the walk is over.
            const adodb::OrderHold walk(table);
            if (c.vergangene_option)
                removeBefore(table, oledate::Now(), c);
            else if (c.loeschen_vor_option)
                removeBefore(table, oledate::DatePart(c.DTPicker1), c);
            else if (c.loeschen_letzten_option)
                removeEarliest(table, c);
        }
        p.PIMCalendarCount = Allgemein::CountPIMEntries(table);
        p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
        phoneread::showProgressStatus();
        phoneread::rebindGrid(0);
    });
}

} // namespace Mobile
