// The main window's deletions: the confirmed command, the common start of a
// delete from both sides, and the calendar decision of which sides to remove
// the entry from and what becomes of its row.

#include "pelmora/windowlinks/main_commands.h"

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phoneread/mobile_remove.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

#include <algorithm>

namespace WindowLinks {

namespace {

enum DeleteField { PIM, Mobile, EntryType, ISRecurring, EntryID, UID, kDeleteFields };
const rowaccess::FieldList<kDeleteFields> deleteFields{
    {"PIM", "Mobile", "EntryType", "IsRecurring", "EntryID", "UID"}};

// The current row keeps only its Outlook link: every row of its series takes
// the Outlook id as its key.
void relink(adodb::Recordset& table, const std::array<int, kDeleteFields>& f)
{
    const QString uid = rowaccess::text(table, f[UID]);
    if (uid.isEmpty())
        return;
    PLMADODB::SetSerieEntryID(table, rowaccess::text(table, f[EntryID]), uid);
    rowaccess::set(table, f[EntryID], vb::Variant(uid));
    table.Update();
}

void deleteRow(adodb::Recordset& table)
{
    table.Delete();
    table.Update();
}

void setEntryType(adodb::Recordset& table, int field, int16_t type)
{
    rowaccess::set(table, field, vb::Variant(type));
}

} // namespace

void MainCommands::DeleteEntry()
{
    ProgramState& p = prog();
    trappedVoid("Main_Form", "DeleteEntry", [&] {
        const bool contacts = prog().ContactsViewFlag != 0;
        const auto& shown = contacts ? p.ContactGridRecordset : p.CalendarGridRecordset;
        if (!shown || shown->isEOF() || shown->isBOF())
            return;
        adodb::Recordset& table = *shown;
        const int position = table.AbsolutePosition();
        Allgemein::ConfirmEntryDelete(table, contacts ? 2 : 1, rowaccess::flag(table, "PIM") ? 0 : -1,
                                      rowaccess::flag(table, "Mobile") ? 0 : -1);
        if (p.DeleteCancelFlag == 0)
            StartDeleteEntry(table);
        // The snapshot follows the phone contacts that are left; it is emptied
        // only when no contact row is left at all.
        if (contacts && p.DeleteCancelFlag == 0 && p.MobileContactsRead == -1 && p.SaveTyp == 1) {
            // The table may still stand on the deleted row: a live row first.
            if (const int rows = table.RecordCount(); rows > 0) {
                table.setAbsolutePosition(std::clamp(position, 1, rows));
                Allgemein::WriteMobFileforall(table);
            } else {
                Allgemein::DeleteMobFile();
            }
        }
    });
    p.DeleteCancelFlag = 0;
}

void MainCommands::StartDeleteEntry(adodb::Recordset& table)
{
    trappedVoid("Main_Form", "StartDeleteEntry", [&] {
        const Allgemein::BusyCursor busy(m_main);
        rowaccess::set(table, "PIM", vb::Variant(false));
        rowaccess::set(table, "Mobile", vb::Variant(false));
        if (prog().ContactsViewFlag != 0) {
            vCardEntryDelete(table, false);
            m_main.GridEXCard.ReBind(true);
            return;
        }
        const auto f = deleteFields.in(table);
        const int position = table.AbsolutePosition();
        if (rowaccess::flag(table, f[ISRecurring]))
            PLMADODB::SetSerieMobilePIMFalse(table, rowaccess::text(table, f[EntryID]));
        EntryDelete(table, 1, 0, -1);
        m_main.GridEXCal.ReBind(true);
        const int rows = table.RecordCount();
        if (rows > 0 && position > 0 && table.AbsolutePosition() != position && rows >= position) {
            table.setAbsolutePosition(position);
            m_main.GridEXCal.setRow(position);
        }
    });
}

bool MainCommands::EntryDelete(adodb::Recordset& table, int16_t kind, int16_t /*silent*/, int16_t refetch)
{
    ProgramState& p = prog();
    p.DeleteCancelFlag = 0;
    return trapped("Main_Form", "EntryDelete", false, [&] {
        if (kind == 1 && !decideCalendarDelete(table))
            return false;
        if (kind == 1) {
            m_main.SetProgressStatus(p.OutlookName, false);
            Mobile::SetStatusBarMobile(p.ContactsViewFlag);
        }
        table.UpdateBatch();
        if (refetch != 0) {
            m_main.GridEXCal.ReBind(true);
            gridEdit().CalCommitAfterDelete = -1;
        }
        return true;
    });
}

// The decision on the current calendar row; false after a failed removal,
// whose side has then been put back in step.
bool MainCommands::decideCalendarDelete(adodb::Recordset& table)
{
    ProgramState& p = prog();
    const auto f = deleteFields.in(table);
    const bool series = rowaccess::flag(table, f[ISRecurring]);
    const int16_t type = int16_t(rowaccess::number(table, f[EntryType]));
    if (series) {
        PLMADODB::vCalClearSerieRecords(table, rowaccess::text(table, f[EntryID]));
        table.UpdateBatch();
        setEntryType(table, f[EntryType], type);
    }
    const bool pim = rowaccess::flag(table, f[PIM]);
    const bool mobile = rowaccess::flag(table, f[Mobile]);

    const auto fromOutlook = [&] {
        if (MOSOutlook::RemoveEntryFromOutlook(table, p.OLContactFolder))
            return true;
        // The Outlook removal comes first: the phone still holds an entry of
        // both sides, so the row keeps its phone side through the read back.
        if (type == 3) {
            rowaccess::set(table, f[Mobile], vb::Variant(true));
            table.Update();
        }
        // Single entries of both sides and series of Outlook only are read
        // back into the grid table as a whole.
        const bool whole = series ? type == 1 : type == 3;
        adodb::Recordset& target = whole && p.CalendarGridRecordset ? *p.CalendarGridRecordset : table;
        MOSOutlook::ClearOutlookFromGrid(target, 0);
        MOSOutlook::vCalReadOutlook(-1, p.OutlookApp, target, 0);
        return false;
    };
    const auto fromPhone = [&] {
        if (::Mobile::RemoveEntryFromMobile(table))
            return true;
        Verwaltung::vCalClearAfterMobileError();
        return false;
    };

    switch (type) {
    case 3:
        if (!pim && !mobile) {
            if (!fromOutlook() || !fromPhone())
                return false;
            if (!series)
                relink(table, f);
            deleteRow(table);
        } else if (!pim) {
            if (!fromOutlook())
                return false;
            setEntryType(table, f[EntryType], 2);
        } else if (!mobile) {
            if (series)
                setEntryType(table, f[EntryType], 1);
            if (!fromPhone())
                return false;
            relink(table, f);
            setEntryType(table, f[EntryType], 1);
        }
        break;
    case 2:
        if (!fromPhone())
            return false;
        if (series) {
            deleteRow(table);
            table.UpdateBatch();
        } else if (pim) {
            setEntryType(table, f[EntryType], 1);
        } else {
            deleteRow(table);
        }
        break;
    case 1:
        if (!fromOutlook())
            return false;
        if (!series && mobile)
            setEntryType(table, f[EntryType], 2);
        else
            deleteRow(table);
        break;
    default: break;
    }
    if (!table.isEOF() && !table.isBOF() && table.EditMode() != adodb::adEditNone)
        table.Update();
    return true;
}

} // namespace WindowLinks
