// The editor's save, stage 2: the entry written to, moved between or
// removed from the phone and Outlook by its old and new sides.
#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/caleditor/mobileentry_save_p.h"

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phoneread/mobile_remove.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"
#include "platform/msgbox/msgbox.h"

using vb::Variant;

namespace MobileEntrySave {
namespace {

bool immediateMode()
{
    return prog().SaveTyp == 1 || prog().TransferRunning != 0;
}

bool gridAtEnd(adodb::Recordset& grid)
{
    return grid.isEOF() || grid.RecordCount() == 0;
}

QString key(adodb::Recordset& rs, const char* field)
{
    return rs.Fields(field).Value().toString();
}

// The lowest free phone index into the working record; false when the phone
// has no free place (then nothing is written and the save stops).
bool phoneIndex(Run& run)
{
    int16_t index = -1;
    Verwaltung::GetFreeMobileEntryID(run.grid, index);
    if (index < 0) {
        msgbox::MsgBox(MobileEntryText::text(721), msgbox::vbOKOnly + msgbox::vbExclamation, prog().AppTitle);
        run.phoneFailed = true;
        return false;
    }
    run.work.Fields("EntryID").setValue(QString::number(index));
    run.work.Fields("SubType").setValue(QString::number(index));
    run.work.Update();
    return true;
}

bool phoneWrite(Run& run)
{
    run.phoneWritten = Mobile::SendSingleEntry(run.work);
    if (!run.phoneWritten) {
        Verwaltung::vCalClearAfterMobileError();
        run.phoneFailed = true;
    }
    return run.phoneWritten;
}

void phoneCount()
{
    auto& p = prog();
    if (p.MobileEntryCount == INT16_MAX)
        vb::Raise(6);
    ++p.MobileEntryCount;
    p.MobileEntryCountValid = p.MobileEntryCount >= 0 ? -1 : 0;
}

bool outlookWrite(Run& run, bool asNew)
{
    int16_t isNew = asNew ? -1 : 0;
    run.outlookWritten = MOSOutlook::WriteOutlookEntry(run.work, isNew);
    return run.outlookWritten;
}

void outlookReread(Run& run, bool keepWorkPosition)
{
    auto& p = prog();
    const int pos = run.work.isEOF() ? -1 : run.work.AbsolutePosition();
    MOSOutlook::ClearOutlookFromGrid(run.grid, 0);
    MOSOutlook::vCalReadOutlook(-1, p.OutlookApp, run.grid, 0);
    if (keepWorkPosition && pos >= 1 && pos <= run.work.RecordCount())
        run.work.setAbsolutePosition(pos);
}

void outlookSerieFollowUp(Run& run, QString kind)
{
    auto& p = prog();
    if (immediateMode()) {
        MOSOutlook::vCalReadSingleOutlookEntry(p.OutlookApp, run.grid);
        if (!gridAtEnd(run.grid))
            PLMADODB::SetSerieTyp(run.grid, key(run.grid, "EntryID"), kind);
    } else {
        PLMADODB::vCalCreatePIMSerieRecords(run.grid);
    }
}

void flagOutlookOnlyRow(Run& run)
{
    if (!gridAtEnd(run.grid) && run.grid.Fields("EntryType").Value().toInt16() == 1)
        prog().OutsideSyncWindowFlag = outsideSyncWindow(run.grid) ? -1 : 0;
}

void addPhoneSide(Run& run)
{
    if (!phoneIndex(run))
        return;
    const QString oldId = key(run.grid, "EntryID");
    run.phoneWritten = Mobile::SendSingleEntry(run.work);
    PLMADODB::SetSerieEntryID(run.grid, oldId, key(run.work, "EntryID"));
    PLMADODB::SetSerieSubType(run.grid, key(run.work, "EntryID"), key(run.work, "SubType"));
    if (!run.phoneWritten) {
        Verwaltung::vCalClearAfterMobileError();
        run.phoneFailed = true;
        return;
    }
    if (run.serieFollowUp) {
        if (run.grid.Fields("PIM").Value().toBool())
            PLMADODB::SetSerieEntryType(run.grid, key(run.grid, "EntryID"), 3);
        run.grid.Fields("Mobile").setValue(run.work.Fields("Mobile").Value());
        PLMADODB::vCalCreateMobileSerieRecords(run.grid);
    }
    phoneCount();
}

void addOutlookSide(Run& run)
{
    if (outlookWrite(run, true)) {
        vCal::vCalSyncOutlookEntry(run.grid, run.work);
        if (run.serieFollowUp)
            outlookSerieFollowUp(run, key(run.work, "Typ"));
    } else {
        outlookReread(run, false);
    }
}

// Main_Form.EntryDelete on the grid row, back to the kept position after.
void removeSideSilently(Run& run)
{
    const int pos = run.grid.AbsolutePosition();
    if (auto* link = MobileEntryLinks::mainWindow())
        link->EntryDelete(run.grid);
    if (pos >= 1 && pos <= run.grid.RecordCount())
        run.grid.setAbsolutePosition(pos);
}

void newEntry(Run& run)
{
    auto& p = prog();
    adodb::Recordset& grid = run.grid;
    adodb::Recordset& work = run.work;
    const bool mobile = work.Fields("Mobile").Value().toBool();
    if (mobile) {
        if (!phoneIndex(run) || !phoneWrite(run))
            return;
        phoneCount();
        PLMADODB::vCalCreateNewRecord(grid);
        PLMADODB::CopyFromRecordset(grid, work);
        if (run.serieFollowUp)
            PLMADODB::vCalCreateMobileSerieRecords(grid);
    }
    if (!work.Fields("PIM").Value().toBool())
        return;
    QString kind = key(work, "Typ");
    if (outlookWrite(run, true)) {
        if (!mobile) {
            PLMADODB::vCalCreateNewRecord(grid);
            PLMADODB::CopyFromRecordset(grid, work);
        } else {
            vCal::vCalSyncOutlookEntry(grid, work);
            grid.Fields("PIMRecPatt").setValue(work.Fields("PIMRecPatt").Value());
            grid.Fields("PimRecPattString").setValue(work.Fields("PimRecPattString").Value());
        }
        if (run.serieFollowUp) {
            if (immediateMode()) {
                MOSOutlook::vCalReadSingleOutlookEntry(p.OutlookApp, grid);
                if (!gridAtEnd(grid))
                    PLMADODB::SetSerieTyp(grid, key(grid, "EntryID"), kind);
            } else {
                PLMADODB::vCalCreatePIMSerieRecords(grid);
                PLMADODB::SetSerieUID(grid, key(grid, "EntryID"), key(grid, "UID"));
            }
            if (!gridAtEnd(grid)) {
                const int pos = grid.AbsolutePosition();
                PLMADODB::FindSerieRecord(grid, grid.Fields("EntryID").Value());
                const int16_t type = grid.Fields("EntryType").Value().toInt16();
                if (outsideSyncWindow(grid) && (type != 3 || !Allgemein::MustbeStand(grid))) {
                    if (type == 3) {
                        grid.Fields("PIM").setValue(false);
                        grid.Fields("Mobile").setValue(false);
                    }
                    if (type == 3 || type == 1) {
                        grid.Delete();
                        grid.Update();
                    }
                }
                if (pos >= 1 && pos <= grid.RecordCount())
                    grid.setAbsolutePosition(pos);
                else if (grid.RecordCount() > 0)
                    grid.MoveNext();
            }
        }
    } else {
        outlookReread(run, true);
    }
    flagOutlookOnlyRow(run);
}

void sidesChanged(MobileEntry& e, Run& run)
{
    adodb::Recordset& grid = run.grid;
    adodb::Recordset& work = run.work;
    if (flagOf(work, "ISRecurring") && work.Fields("PIMRecPatt").Value().toDate() != 0) {
        QString t = key(work, "StartTime");
        oledate::Date tod = 0;
        Allgemein::CreateTimeFromString(t, tod);
        work.Fields("Start").setValue(Variant::fromDate(
            oledate::DatePart(work.Fields("PIMRecPatt").Value().toDate()) + oledate::TimePart(tod)));
    }
    const int from = e.LoadedEntryType.toInt();
    const int to = work.Fields("EntryType").Value().toInt16();
    auto& p = prog();
    if (from == 1 && to == 2) {
        grid.Fields("EntryType").setValue(int16_t(1));
        if (MOSOutlook::RemoveEntryFromOutlook(grid, p.OLContactFolder)) {
            grid.Fields("Mobile").setValue(true);
            grid.Fields("PIM").setValue(false);
        }
        grid.Fields("EntryType").setValue(int16_t(2));
        addPhoneSide(run);
    } else if (from == 1 && to == 3) {
        if (run.isChanged) {
            if (outlookWrite(run, false)) {
                if (run.serieFollowUp)
                    outlookSerieFollowUp(run, key(grid, "Typ"));
            } else {
                outlookReread(run, false);
            }
        }
        addPhoneSide(run);
    } else if (from == 2 && to == 1) {
        if (Mobile::RemoveEntryFromMobile(grid)) {
            grid.Fields("PIM").setValue(true);
            grid.Fields("Mobile").setValue(false);
        }
        grid.Fields("EntryType").setValue(int16_t(1));
        addOutlookSide(run);
    } else if (from == 2 && to == 3) {
        if (work.Fields("Mobile").Value().toBool() && run.isChanged) {
            if (!phoneWrite(run))
                return;
            if (run.serieFollowUp)
                PLMADODB::vCalCreateMobileSerieRecords(grid);
        }
        addOutlookSide(run);
    } else if (from == 3 && to == 2) {
        grid.Fields("EntryType").setValue(int16_t(3));
        grid.Fields("PIM").setValue(false);
        removeSideSilently(run);
        grid.Fields("EntryType").setValue(int16_t(2));
        PLMADODB::SetSerieEntryType(grid, key(grid, "EntryID"), 2);
        work.Fields("PIM").setValue(grid.Fields("PIM").Value());
        work.Fields("Mobile").setValue(grid.Fields("Mobile").Value());
        if (!phoneWrite(run))
            return;
        work.Fields("PIM").setValue(false);
        if (run.serieFollowUp)
            PLMADODB::vCalCreateMobileSerieRecords(grid);
    } else if (from == 3 && to == 1) {
        grid.Fields("EntryType").setValue(int16_t(3));
        grid.Fields("Mobile").setValue(false);
        grid.Fields("PIM").setValue(true);
        removeSideSilently(run);
        grid.Fields("EntryType").setValue(int16_t(1));
        PLMADODB::SetSerieEntryType(grid, key(grid, "EntryID"), 1);
        if (outlookWrite(run, false)) {
            if (run.serieFollowUp)
                outlookSerieFollowUp(run, key(work, "Typ"));
            work.Fields("Mobile").setValue(false);
            work.Fields("PIM").setValue(true);
        } else {
            outlookReread(run, true);
        }
    }
}

void sameSides(Run& run)
{
    auto& p = prog();
    adodb::Recordset& grid = run.grid;
    adodb::Recordset& work = run.work;
    if (work.Fields("Mobile").Value().toBool()) {
        if (!gridAtEnd(grid)) {
            const int16_t type = grid.Fields("EntryType").Value().toInt16();
            const bool series = flagOf(grid, "ISRecurring");
            if ((type == 2 || (type == 3 && (!series || (p.TransferRunning == 0 && p.SaveTyp != 2)))) &&
                outsideSyncWindow(grid))
                p.OutsideSyncWindowFlag = Allgemein::MustbeStand(grid) ? 0 : -1;
        }
        if (!phoneWrite(run))
            return;
        if (run.serieFollowUp) {
            if (key(grid, "RecurrenceType") == QLatin1String("D"))
                PLMADODB::FindSerieRecord(grid, work.Fields("EntryID").Value());
            if (int16_t(flagOf(work, "ISRecurring") ? -1 : 0) != MobileEntry::instance().LoadedIsRecurring)
                PLMADODB::CopyFromRecordset(grid, work);
            PLMADODB::vCalCreateMobileSerieRecords(grid);
        }
    }
    if (!work.Fields("PIM").Value().toBool())
        return;
    if (outlookWrite(run, false)) {
        if (run.serieFollowUp && !gridAtEnd(grid)) {
            if (immediateMode()) {
                QString kind = key(grid, "Typ");
                const QString id = key(grid, "EntryID");
                MOSOutlook::vCalReadSingleOutlookEntry(p.OutlookApp, grid);
                if (!gridAtEnd(grid) && key(grid, "EntryID") == id)
                    PLMADODB::SetSerieTyp(grid, id, kind);
            } else {
                PLMADODB::vCalCreatePIMSerieRecords(grid);
                if (!gridAtEnd(grid) && outsideSyncWindow(grid)) {
                    const int16_t type = grid.Fields("EntryType").Value().toInt16();
                    p.OutsideSyncWindowFlag = type == 1 || !Allgemein::MustbeStand(grid) ? -1 : 0;
                }
            }
        } else if (!run.serieFollowUp) {
            flagOutlookOnlyRow(run);
        }
    } else {
        outlookReread(run, true);
    }
}

} // namespace

void storeSides(MobileEntry& e, Run& run)
{
    if (run.newEntry)
        newEntry(run);
    else if (QString::number(run.work.Fields("EntryType").Value().toInt16()) != e.LoadedEntryType)
        sidesChanged(e, run);
    else if (run.isChanged)
        sameSides(run);
}

} // namespace MobileEntrySave
