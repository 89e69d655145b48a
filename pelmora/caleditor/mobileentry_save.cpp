// The editor's save: the working record from the controls (stage 1), the
// sync-window check, grid refresh and end (stage 3).
#include "pelmora/caleditor/allgemein_editor.h"
#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/caleditor/mobileentry_save_p.h"

#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/format.h"

using oledate::Date;
using vb::Variant;

namespace MobileEntrySave {

// Both ends of the window belong to it: an entry starting on SyncWindowStart or SyncWindowEnd is
// inside. It reads the current row, so callers first make sure there is one.
bool outsideSyncWindow(adodb::Recordset& table)
{
    const Date d = table.Fields("StartDate").Value().toDate();
    return d > prog().SyncWindowEnd || d < prog().SyncWindowStart;
}

int16_t maskOf(adodb::Recordset& rs)
{
    // A null or empty mask counts as 0, which weekdayRule takes to mean that no weekday is chosen.
    const Variant v = rs.Fields("Weekdaymask").Value();
    return v.isNull() || v.isEmpty() ? int16_t(0) : v.toInt16();
}

bool flagOf(adodb::Recordset& rs, const char* field)
{
    const Variant v = rs.Fields(field).Value();
    return !v.isNull() && !v.isEmpty() && v.toBool();
}

void toEditedRow(adodb::Recordset& grid)
{
    // EntryGridPosition counts from 1. Outside 1 to RecordCount the cursor stays where it is, so
    // callers that need a row still check for end of table.
    const int pos = prog().EntryGridPosition;
    if (pos >= 1 && pos <= grid.RecordCount())
        grid.setAbsolutePosition(pos);
}

namespace {
// Indexed by the number of the marked option, like EntryKindCodes; the order must match the option
// buttons.
constexpr const char* StatusFields[6] = {"MemoStatus",     "MeetingStatus",   "AnniversaryStatus",
                                         "PhoneCallStatus", "CelebrateStatus", "ValentineStatus"};

QString dialOnly(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (MobileEntryText::isDialChar(c))
            out += c;
    return out;
}

// A weekly series without a weekday gets the start date's weekday.
void weekdayRule(MobileEntry& e, adodb::Recordset& work)
{
    // A mask that is already set is left alone, so the rule can be repeated after steps that
    // rewrite the recurrence fields.
    if (work.Fields("RecurrenceType").Value().toString() == QLatin1String("W") &&
        maskOf(work) == 0)
        work.Fields("Weekdaymask")
            .setValue(Allgemein::MoveWeekdayMask(0, e.StartDateValue, e.DTPickerDatum.DateValue()));
}
} // namespace

// Fills the working record from the controls and reports how to go on: NothingToStore ends the
// save, Deleted goes straight to finish, Go leads to storeSides. Errors raised here reach the trap
// in vCalEntrySave, which then calls settleFailure.
Stage1 writeWorkingRecord(MobileEntry& e, Run& run)
{
    auto& p = prog();
    adodb::Recordset& work = run.work;
    adodb::Recordset& grid = run.grid;
    // Edits count as taken over from here on; settleFailure sets the mark back to -1 so that a
    // failed save leaves them pending.
    e.CheckForChanges = 0;
    Allgemein::SwitchMousCursor(e);

    const bool pim = e.CheckPIM.Value() == 1, mobile = e.CheckMobile.Value() == 1;
    // With neither side ticked there is no place to keep the entry: a new one is dropped, and an
    // existing one is handed to the main window for deletion, after the grid is put on its row.
    if (!pim && !mobile) {
        if (run.newEntry)
            return Stage1::NothingToStore;
        toEditedRow(grid);
        if (auto* link = MobileEntryLinks::mainWindow())
            link->StartDeleteEntry(grid);
        return Stage1::Deleted;
    }
    // 1 stands for Outlook only, 2 for the phone only, 3 for both. finish compares with 1 to
    // recognise entries that only Outlook holds.
    work.Fields("EntryType").setValue(int16_t(pim && mobile ? 3 : (mobile ? 2 : 1)));
    work.Fields("PIM").setValue(pim);
    work.Fields("Mobile").setValue(mobile);

    int16_t kind = 0;
    // Stops at the first marked option. With none marked kind reaches 6, past the end of
    // StatusFields, and error 9 ends the save before that index is used.
    while (kind < 6 && !e.EntryOptions(kind).Value())
        ++kind;
    if (kind > 5)
        vb::Raise(9);
    if (kind != e.LoadedKindIndex || run.newEntry) {
        // Clearing the six flags before setting one keeps exactly one kind marked when an entry
        // changes, for example, from memo to meeting.
        for (const char* f : StatusFields)
            work.Fields(f).setValue(false);
        work.Fields(StatusFields[kind]).setValue(true);
        work.Fields("Typ").setValue(p.EntryKindCodes[std::size_t(kind)]);
    }

    // Start and end.
    QString startText = e.StartTime.Text(), endText = e.EndTime.Text();
    Date ts = 0, te = 0;
    Date newStart = 0, newEnd = 0;
    const bool startParsed = Allgemein::CreateTimeFromString(startText, ts);
    if (startParsed) {
        // A date is a whole day number plus a fraction for the time, so day 45000 and noon make
        // 45000.5.
        newStart = oledate::DatePart(e.StartDateValue) + oledate::TimePart(ts);
        if (Allgemein::CreateTimeFromString(endText, te))
            newEnd = oledate::DatePart(e.EndDateValue) + oledate::TimePart(te);
    }
    if (!run.newEntry) {
        // The previous day has to be saved before Start is overwritten below. Only the date part
        // is kept.
        const Date old = oledate::DatePart(work.Fields("Start").Value().toDate());
        work.Fields("oldStartDate").setValue(Variant::fromDate(old));
        if (!grid.isEOF() && grid.RecordCount() > 0)
            grid.Fields("oldStartDate").setValue(Variant::fromDate(old));
    }
    if (run.newEntry || newStart != e.LoadedStart || newEnd != e.LoadedEnd) {
        // Compares days without times: moving an entry from 10:00 to 11:00 on the same day leaves
        // the recurrence pattern dates untouched.
        const bool moved = oledate::DatePart(e.LoadedStart) != oledate::DatePart(e.StartDateValue);
        Date start = work.Fields("Start").Value().toDate();
        // If the start text can't be read as a time, the start already in the record is kept.
        if (startParsed)
            start = e.DTPickerDatum.DateValue() + oledate::TimePart(ts);
        work.Fields("Start").setValue(Variant::fromDate(start));
        work.Fields("DTStart").setValue(Variant::fromDate(start));
        work.Fields("StartAsText").setValue(Variant::fromDate(start));
        work.Fields("DTStartFlag").setValue(true);
        work.Fields("StartDate").setValue(Variant::fromDate(oledate::DatePart(start)));
        if (!run.newEntry) {
            toEditedRow(grid);
            grid.Fields("StartDate").setValue(Variant::fromDate(oledate::DatePart(start)));
        }
        if (moved) {
            work.Fields("PIMRecPatt").setValue(Variant::fromDate(oledate::DatePart(start)));
            work.Fields("PimRecPattString").setValue(Variant::fromDate(oledate::DatePart(start)));
        }
        work.Fields("StartTime").setValue(oledate::Format(oledate::TimePart(start), p.TimeFormatName));
        work.Fields("DTEnd").setValue(Variant::fromDate(newEnd));
        work.Fields("EndDateFlag").setValue(true);
        work.Fields("EndDate").setValue(Variant::fromDate(oledate::DatePart(newEnd)));
        work.Fields("EndTime").setValue(Variant::fromDate(oledate::TimePart(newEnd)));
        work.Fields("StartAsText").setValue(Variant::fromDate(start));
    }
    // Counts the midnights between start and end, so 23:00 to 01:00 the next day gives 1. It reads
    // the fields just written and must stay after them.
    work.Fields("StartEndDiff")
        .setValue(int32_t(oledate::DateDiff(QStringLiteral("d"), work.Fields("StartDate").Value().toDate(),
                                            work.Fields("EndDate").Value().toDate())));

    // Alarm.
    if (e.EntryAlarm.Value() == 1) {
        const Variant start = work.Fields("Start").Value();
        work.Fields("DAlarm").setValue(start);
        work.Fields("AAlarm").setValue(start);
        work.Fields("DAlarmFlag").setValue(true);
        work.Fields("AAlarmFlag").setValue(true);
    } else {
        work.Fields("DAlarmFlag").setValue(false);
        work.Fields("AAlarmFlag").setValue(false);
    }
    work.Fields("Alarm").setValue(work.Fields("DAlarmFlag").Value().toBool() ||
                                  work.Fields("AAlarmFlag").Value().toBool());

    // Text: the phone side takes 32 characters (a call its dial characters);
    // Outlook keeps the whole text.
    const QString text = e.EntryDescriptionText.Text();
    if (text != e.LoadedText || run.newEntry) {
        // The full text goes into the three fields first, then the phone's limits overwrite two of
        // them: a 40-character text stays whole in PIMText, while Description and Text keep the
        // first 32.
        work.Fields("PIMText").setValue(text);
        work.Fields("Description").setValue(text);
        work.Fields("Text").setValue(text);
        if (work.Fields("Typ").Value().toString() == QLatin1String("3") && mobile) {
            work.Fields("Description").setValue(dialOnly(text));
            work.Fields("Text").setValue(dialOnly(text));
        } else if (mobile) {
            work.Fields("Description").setValue(text.left(32));
            work.Fields("Text").setValue(text.left(32));
        }
    }

    // Recurrence, first pass.
    const bool serie = e.entryTool(QStringLiteral("EntrySerie")).Checked();
    auto periodCode = [&] {
        const int i = e.entryTool(QStringLiteral("EntryPeriode")).ListIndex();
        // RecurrenceCodes is read for 0 to 3 only; a combo with nothing chosen reports -1 and ends
        // in error 9 instead of reading outside the table.
        if (i < 0 || i > 3)
            vb::Raise(9);
        return p.RecurrenceCodes[std::size_t(i)];
    };
    // This pass sets just the type and the mask, because the change mark below compares both with
    // the loaded values. The other series fields follow once it is known whether anything changed.
    if (serie) {
        work.Fields("RecurrenceType").setValue(periodCode());
        if (periodCode() == QLatin1String("W"))
            work.Fields("Weekdaymask").setValue(Allgemein::CheckBoxToBinär());
    } else {
        work.Fields("RecurrenceType").setValue(QString());
    }
    // Has to run before the comparison, so that a weekday filled in by the rule is compared with
    // the loaded mask too.
    weekdayRule(e, work);

    // Change mark.
    const Date end = work.Fields("EndDate").Value().toDate() + work.Fields("EndTime").Value().toDate();
    const bool alarm = work.Fields("Alarm").Value().toBool();
    // ISRecurring still holds its stored value at this point; setSeries changes it later.
    // run.isChanged keeps the result of the comparison even for a new entry, whose own IsChanged
    // field is written as false.
    run.isChanged = kind != e.LoadedKindIndex || work.Fields("Start").Value().toDate() != e.LoadedStart ||
                    end != e.LoadedEnd || (alarm ? 1 : 0) != e.LoadedAlarm ||
                    work.Fields("Description").Value().toString() != e.LoadedText ||
                    int16_t(flagOf(work, "ISRecurring") ? -1 : 0) != e.LoadedIsRecurring ||
                    work.Fields("RecurrenceType").Value().toString() != e.LoadedRecurrenceType ||
                    QString::number(maskOf(work)) != e.LoadedWeekdayMask;
    work.Fields("IsChanged").setValue(run.newEntry ? false : run.isChanged);

    // Series, second pass.
    auto setSeries = [&](adodb::Recordset& rs, bool withMask) {
        rs.Fields("RecurrenceType").setValue(periodCode());
        rs.Fields("Serie").setValue(periodCode());
        rs.Fields("ISRecurring").setValue(true);
        rs.Fields("RecurrenceDuration").setValue(int16_t(0));
        if (withMask && periodCode() == QLatin1String("W"))
            rs.Fields("Weekdaymask").setValue(Allgemein::CheckBoxToBinär());
    };
    const bool gridRow = !grid.isEOF() && grid.RecordCount() > 0;
    // Four cases follow: an entry that becomes a series, a series that was changed, a series left
    // as it was, and a series turned back into a single entry. An entry that was no series and
    // stays so matches none of them.
    if (serie && (run.newEntry || e.LoadedIsRecurring == 0)) {
        setSeries(work, true);
        // The mask must be filled before vCalSetSerieFields works on the record, and is checked
        // again after it.
        weekdayRule(e, work);
        vCal::vCalSetSerieFields(work);
        weekdayRule(e, work);
        if (!run.newEntry && gridRow) {
            setSeries(grid, true);
            vCal::vCalSetSerieFields(grid);
        }
        run.serieFollowUp = true;
    } else if (serie && run.isChanged) {
        // The grid is dealt with while the working record still has its recurrence fields;
        // vCalClearRecurrance comes after that, and the series is then built anew.
        if (gridRow) {
            toEditedRow(grid);
            PLMADODB::CopyFromRecordset(grid, work);
            if (flagOf(grid, "ISRecurring"))
                Allgemein::CopyonFirstRec(grid);
        }
        PLMADODB::vCalClearRecurrance(work);
        // The mask is left out here because the weekly branch below sets it for both tables, with
        // the weekday rule applied before the grid takes it over.
        setSeries(work, false);
        if (gridRow) {
            grid.Fields("RecurrenceType").setValue(periodCode());
            grid.Fields("Serie").setValue(periodCode());
        }
        if (periodCode() == QLatin1String("W")) {
            work.Fields("Weekdaymask").setValue(Allgemein::CheckBoxToBinär());
            weekdayRule(e, work);
            if (gridRow)
                grid.Fields("Weekdaymask").setValue(work.Fields("Weekdaymask").Value());
        }
        vCal::vCalSetSerieFields(work);
        run.serieFollowUp = true;
    } else if (serie) {
        // An unchanged series needs the follow-up only if its sides changed, such as a loaded type
        // of 1 that is now 3.
        run.serieFollowUp = QString::number(work.Fields("EntryType").Value().toInt16()) != e.LoadedEntryType;
    } else if (e.LoadedIsRecurring != 0) {
        // Remembers for finish that the row, now a single entry, may lie outside the sync window
        // and have to leave the grid.
        if (gridRow)
            p.OutsideSyncWindowFlag = outsideSyncWindow(grid) ? -1 : 0;
        PLMADODB::vCalClearRecurrance(work);
        work.Fields("PIMRecPatt").setValue(work.Fields("StartDate").Value());
        work.Fields("PimRecPattString").setValue(work.Fields("StartDate").Value());
    }

    // The record is stored once before the grid is matched with it and once more at the end, since
    // weekdayRule may still write a mask in between.
    work.Update();
    if (!run.newEntry && flagOf(work, "ISRecurring") &&
        work.Fields("RecurrenceType").Value().toString() != QLatin1String("D")) {
        weekdayRule(e, work);
        if (!grid.isEOF() && grid.RecordCount() > 0)
            PLMADODB::CopyFromRecordset(grid, work);
    }
    if (flagOf(work, "ISRecurring"))
        weekdayRule(e, work);
    work.Update();
    return Stage1::Go;
}

void finish(MobileEntry& e, Run& run)
{
    // Set before anything else, because vCalEntrySave uses it to tell an error in here from one
    // before the entry was stored.
    run.finishing = true;
    auto& p = prog();
    adodb::Recordset& grid = run.grid;
    auto* link = MobileEntryLinks::mainWindow();
    auto rebind = [&] {
        if (link)
            link->RebindCalendarGrid(true);
    };
    const bool atEnd = grid.isEOF() || grid.RecordCount() == 0;
    if (!atEnd && (run.phoneWritten || run.outlookWritten) && !run.serieFollowUp)
        PLMADODB::CopyFromRecordset(grid, run.work);
    if (!atEnd)
        grid.Update();
    // Outside the window the flag is set for Outlook-only rows and cleared for others. Inside it,
    // a flag from the first stage stays as it is.
    if (!atEnd && outsideSyncWindow(grid))
        p.OutsideSyncWindowFlag = grid.Fields("EntryType").Value().toInt16() == 1 ? -1 : 0;
    if (atEnd) {
        p.OutlookEntryCount = 0;
        p.OutlookEntryCountValid = -1;
        rebind();
        p.OutsideSyncWindowFlag = 0;
    } else if (p.OutsideSyncWindowFlag != 0) {
        PLMADODB::FindSerieRecord(grid, grid.Fields("EntryID").Value());
        // FindSerieRecord may have moved to another row, so the window is tested again before
        // anything is deleted.
        if (outsideSyncWindow(grid)) {
            // Must be read before Delete, while the row is still there.
            const bool outlookOnly = grid.Fields("EntryType").Value().toInt16() == 1;
            grid.Delete();
            grid.Update();
            if (outlookOnly) {
                // Subtracting from the lowest value would overflow, so error 6 is raised first.
                // The count is marked valid while it is not negative: 1 becomes 0 and is valid, 0
                // becomes -1 and is not.
                if (p.OutlookEntryCount == INT32_MIN)
                    vb::Raise(6);
                --p.OutlookEntryCount;
                p.OutlookEntryCountValid = p.OutlookEntryCount >= 0 ? -1 : 0;
            }
            rebind();
            p.OutsideSyncWindowFlag = 0;
            // If the deleted row was the last, the cursor goes back to a real row so that the
            // steps below have one.
            if (grid.RecordCount() > 0 && grid.isEOF())
                grid.MoveLast();
        }
    }
    // Tested afresh, since the deletion above may have emptied the grid after atEnd was set.
    if (!grid.isEOF() && grid.RecordCount() > 0) {
        const bool show = run.newEntry || flagOf(grid, "ISRecurring");
        rebind();
        if (show && link)
            link->ShowCalendarRow(grid.AbsolutePosition());
    }
    if (link) {
        link->RefreshCalendarGrid();
        link->SetProgressStatus(p.OutlookName, false);
    }
    Mobile::SetStatusBarMobile(p.ContactsViewFlag);
    e.ClearSaveArray();
    Allgemein::ResetMousCursor(e);
    p.EntryEditorLoaded = 0;
}

namespace {
// The row's values, and the row set back to them.
std::vector<Variant> rowValues(adodb::Recordset& table)
{
    std::vector<Variant> values;
    const int n = table.Fields().Count();
    values.reserve(std::size_t(n));
    // Values are held by field position, so they can go back only into a table with the same
    // fields in the same order.
    for (int i = 0; i < n; ++i)
        values.push_back(table.Fields(i).Value());
    return values;
}

void putRowValues(adodb::Recordset& table, const std::vector<Variant>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        table.Fields(int(i)).setValue(values[i]);
    table.Update();
}
} // namespace

// Brings grid, working record and editor into a state from which Save can be pressed again.
// Without a valid rowPosition the row steps are skipped, and just the working cursor, the phone
// box, the change mark, the mouse cursor and the message are handled.
void settleFailure(MobileEntry& e, Run& run)
{
    auto& p = prog();
    adodb::Recordset& grid = run.grid;
    adodb::Recordset& work = run.work;
    // A read of Outlook into the grid may have moved the working table off
    // its one row.
    if (work.RecordCount() > 0)
        work.MoveFirst();
    if (run.rowPosition >= 1 && run.rowPosition <= grid.RecordCount()) {
        grid.setAbsolutePosition(run.rowPosition);
        // Nothing stored: the row as it was before the save.
        if (!run.sideDone && !run.gridReread && !run.rowBefore.empty())
            putRowValues(grid, run.rowBefore);
        // The loaded values are read again from the row, so the next save compares with what the
        // grid now holds.
        e.LoadedEntryType = QString::number(grid.Fields("EntryType").Value().toInt16());
        e.LoadedPIM = flagOf(grid, "PIM") ? -1 : 0;
        e.LoadedMobile = flagOf(grid, "Mobile") ? -1 : 0;
        // A new entry that got a side is an existing one from now on.
        p.NewEntryFlags[0] = 0;
        p.EntryGridPosition = run.rowPosition;
        e.setDeleteTools();
        // The identifying fields are copied back so that the next save works on the same entry.
        for (const char* f : {"EntryID", "SubType", "UID", "EntryPath", "EntryFile"})
            work.Fields(f).setValue(grid.Fields(f).Value());
        work.Update();
    }
    if (run.phoneSideDropped) {
        // With the phone's places unknown another Save must not write to the
        // phone blindly: the phone box is off, as when the editor opens
        // before the phone calendar is read.
        e.CheckMobile.setValue(0);
        e.CheckMobile.setEnabled(false);
    }
    e.CheckForChanges = -1;
    Allgemein::ResetMousCursor(e);
    if (!run.reported)
        msgbox::MsgBox(MobileEntryText::text(run.failure == Failure::Phone ? 717 : 714),
                       msgbox::vbOKOnly + msgbox::vbExclamation, p.AppTitle);
}

} // namespace MobileEntrySave

// Returns true when the entry was stored, deleted or had nothing to store, and false when a side
// failed or an error was trapped.
bool MobileEntry::vCalEntrySave(adodb::Recordset& grid, adodb::Recordset& work)
{
    using namespace MobileEntrySave;
    auto& p = prog();
    Run run(grid, work);
    // Kept in run because settleFailure clears the global flag.
    run.newEntry = p.NewEntryFlags[0] != 0;
    bool result = false;
    const bool ok = trappedVoid("MobileEntry", "vCalEntrySave", [&] {
        // Every write of an existing entry goes to the row it was opened on,
        // wherever the grid's cursor went while the editor was open.
        if (!run.newEntry) {
            toEditedRow(grid);
            if (!grid.isEOF() && grid.RecordCount() > 0) {
                run.rowPosition = grid.AbsolutePosition();
                // Taken before the first stage, which already writes dates and series fields into
                // this row.
                run.rowBefore = rowValues(grid);
            }
        }
        const Stage1 s = writeWorkingRecord(*this, run);
        if (s == Stage1::NothingToStore) {
            result = true;
            return;
        }
        if (s == Stage1::Go) {
            storeSides(*this, run);
            // Leaving here keeps result false although no error was trapped, and finish is skipped
            // so the editor stays loaded.
            if (run.failure != Failure::None) {
                settleFailure(*this, run);
                return;
            }
        }
        finish(*this, run);
        result = true;
    });
    // An error before the entry stood where it belongs (reported already)
    // keeps the editor open with the edits as a failed side does.
    if (!ok && run.finishing) {
        p.EntryEditorLoaded = 0;
    } else if (!ok) {
        run.reported = true;
        // Has a trap of its own because it works on the same tables again and may fail too. With
        // reported set, settleFailure shows no second message.
        trappedVoid("MobileEntry", "vCalEntrySave", [&] { settleFailure(*this, run); });
    }
    return ok && result;
}
