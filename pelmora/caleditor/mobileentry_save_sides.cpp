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
        run.failure = Failure::Phone;
        run.reported = true;
        return false;
    }
    run.work.Fields("EntryID").setValue(QString::number(index));
    run.work.Fields("SubType").setValue(QString::number(index));
    run.work.Update();
    return true;
}

// A failed write puts back what stood at the place, so the grid's phone side
// stays as it is and the editor keeps its row for another try.
bool phoneWrite(Run& run)
{
    run.phoneWritten = Mobile::SendSingleEntry(run.work);
    if (!run.phoneWritten)
        run.failure = Failure::Phone;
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

// A failed write leaves the store and the grid's Outlook side as they were:
// no read of Outlook, which would split a row of both sides in two.
bool outlookWrite(Run& run, bool asNew)
{
    int16_t isNew = asNew ? -1 : 0;
    run.outlookWritten = MOSOutlook::WriteOutlookEntry(run.work, isNew);
    if (!run.outlookWritten)
        run.failure = Failure::Outlook;
    return run.outlookWritten;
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

void setSides(adodb::Recordset& grid, int16_t type)
{
    grid.Fields("EntryType").setValue(type);
    grid.Fields("PIM").setValue(type != 2);
    grid.Fields("Mobile").setValue(type != 1);
    grid.Update();
}

// The phone side gained at the free place phoneIndex took: the write, then
// the row and its series take the place (only once it is written).
bool writePhoneSide(Run& run)
{
    const QString oldId = key(run.grid, "EntryID");
    if (!phoneWrite(run))
        return false;
    run.sideDone = true;
    PLMADODB::SetSerieEntryID(run.grid, oldId, key(run.work, "EntryID"));
    PLMADODB::SetSerieSubType(run.grid, key(run.work, "EntryID"), key(run.work, "SubType"));
    if (run.serieFollowUp) {
        if (run.grid.Fields("PIM").Value().toBool())
            PLMADODB::SetSerieEntryType(run.grid, key(run.grid, "EntryID"), 3);
        run.grid.Fields("Mobile").setValue(run.work.Fields("Mobile").Value());
        PLMADODB::vCalCreateMobileSerieRecords(run.grid);
    }
    phoneCount();
    return true;
}

bool addPhoneSide(Run& run)
{
    return phoneIndex(run) && writePhoneSide(run);
}

bool addOutlookSide(Run& run)
{
    if (!outlookWrite(run, true))
        return false;
    run.sideDone = true;
    vCal::vCalSyncOutlookEntry(run.grid, run.work);
    if (run.serieFollowUp)
        outlookSerieFollowUp(run, key(run.work, "Typ"));
    return true;
}

// Main_Form.EntryDelete on the grid row, back to the kept position after;
// false when the removal failed.
bool removeSideSilently(Run& run)
{
    adodb::Recordset& grid = run.grid;
    const int pos = grid.AbsolutePosition();
    const QString id = key(grid, "EntryID");
    auto* link = MobileEntryLinks::mainWindow();
    const bool removed = !link || link->EntryDelete(grid);
    const bool inPlace = pos >= 1 && pos <= grid.RecordCount();
    if (inPlace)
        grid.setAbsolutePosition(pos);
    if (removed)
        return true;
    if (inPlace && key(grid, "EntryID") == id) {
        // Nothing else moved: the row shows both sides again.
        setSides(grid, 3);
        return false;
    }
    // The main window read a side into the grid table again after the
    // failure: the row is looked up by its entry id and keeps the sides that
    // read gave it; a row not found is left alone.
    run.gridReread = true;
    if (grid.RecordCount() > 0)
        PLMADODB::FindSerieRecord(grid, Variant(id));
    run.rowPosition = !gridAtEnd(grid) && key(grid, "EntryID") == id ? grid.AbsolutePosition() : 0;
    return false;
}

// The entry moves to the other side alone (`to` 2: the phone, 1: Outlook).
// A place the new side needs (`reserve`, may be null) is taken before
// anything else, so a full phone stops the move with both sides as they
// were. Saving at once the entry is written to the new side first and
// removed from its old side only then, so that a failed step never leaves it
// on neither side; queued, the removal is queued first.
void moveSide(Run& run, int16_t to, bool (*reserve)(Run&), bool (*add)(Run&), bool (*remove)(Run&))
{
    if (reserve && !reserve(run))
        return;
    const bool writeFirst = immediateMode();
    if (writeFirst && !add(run))
        return;
    if (!remove(run)) {
        run.failure = to == 2 ? Failure::Outlook : Failure::Phone;
        setSides(run.grid, writeFirst ? int16_t(3) : int16_t(3 - to));
        return;
    }
    run.sideDone = true;
    setSides(run.grid, to);
    if (!writeFirst)
        add(run);
    else if (run.serieFollowUp)
        PLMADODB::SetSerieEntryType(run.grid, key(run.grid, "EntryID"), to);
}

void newEntry(Run& run)
{
    auto& p = prog();
    adodb::Recordset& grid = run.grid;
    adodb::Recordset& work = run.work;
    const bool mobile = work.Fields("Mobile").Value().toBool();
    if (mobile) {
        if (!phoneIndex(run))
            return;
        if (!phoneWrite(run)) {
            // The phone failed: its side leaves the grid table, as after any
            // failed phone access.
            Verwaltung::vCalClearAfterMobileError();
            run.phoneSideDropped = true;
            return;
        }
        run.sideDone = true;
        phoneCount();
        PLMADODB::vCalCreateNewRecord(grid);
        PLMADODB::CopyFromRecordset(grid, work);
        run.rowPosition = grid.AbsolutePosition();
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
        // A phone side written before stands: its row shows it alone.
        if (mobile) {
            if (run.rowPosition >= 1 && run.rowPosition <= grid.RecordCount())
                grid.setAbsolutePosition(run.rowPosition);
            setSides(grid, 2);
            if (run.serieFollowUp)
                PLMADODB::SetSerieEntryType(grid, key(grid, "EntryID"), 2);
        }
        return;
    }
    run.sideDone = true;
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
    if (from == 1 && to == 2) {
        moveSide(run, 2, phoneIndex, writePhoneSide, [](Run& r) {
            r.grid.Fields("EntryType").setValue(int16_t(1));
            return MOSOutlook::RemoveEntryFromOutlook(r.grid, prog().OLContactFolder);
        });
    } else if (from == 1 && to == 3) {
        if (run.isChanged) {
            if (!outlookWrite(run, false))
                return;
            run.sideDone = true;
            if (run.serieFollowUp)
                outlookSerieFollowUp(run, key(grid, "Typ"));
        }
        addPhoneSide(run);
    } else if (from == 2 && to == 1) {
        moveSide(run, 1, nullptr, addOutlookSide,
                 [](Run& r) { return Mobile::RemoveEntryFromMobile(r.grid); });
    } else if (from == 2 && to == 3) {
        if (work.Fields("Mobile").Value().toBool() && run.isChanged) {
            if (!phoneWrite(run))
                return;
            run.sideDone = true;
            if (run.serieFollowUp)
                PLMADODB::vCalCreateMobileSerieRecords(grid);
        }
        addOutlookSide(run);
    } else if (from == 3 && to == 2) {
        grid.Fields("EntryType").setValue(int16_t(3));
        grid.Fields("PIM").setValue(false);
        if (!removeSideSilently(run)) {
            run.failure = Failure::Outlook;
            return;
        }
        run.sideDone = true;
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
        if (!removeSideSilently(run)) {
            run.failure = Failure::Phone;
            return;
        }
        run.sideDone = true;
        grid.Fields("EntryType").setValue(int16_t(1));
        PLMADODB::SetSerieEntryType(grid, key(grid, "EntryID"), 1);
        if (outlookWrite(run, false)) {
            if (run.serieFollowUp)
                outlookSerieFollowUp(run, key(work, "Typ"));
            work.Fields("Mobile").setValue(false);
            work.Fields("PIM").setValue(true);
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
        run.sideDone = true;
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
    if (!outlookWrite(run, false))
        return;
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
