// Main_Form: the checks of the calendar grid's cell edits before the grid
// takes a new value over, and the change-log records of the accepted ones.

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/calendar.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/grid_cells.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/smallwindows/message_form.h"
#include "pelmora/tables/vcal.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

using gridcells::cellFlag;
using gridcells::cellText;

namespace {

// For the kinds "2", "4" and "5" the column checks below hold the series cell, column 8, at "Y",
// whichever of the two cells is edited.
bool yearlyKind(const QString& kind)
{
    return kind == u"2" || kind == u"4" || kind == u"5";
}

// The cell's new value without line breaks, TABs and outer blanks, written
// back into the cell.
QString cleanCell(forms::Grid& grid, int col)
{
    // Callers compare the returned text with OldValue, so an edit that differs only by removed
    // characters counts as no change.
    const QString text = Allgemein::RemoveCTRLCharactersFromString(gridcells::cellText(grid, col));
    grid.setValue(col, vb::Variant(text));
    return text;
}

} // namespace

// Shows the notice that a row read from the phone holds unusable data.
void Main_Form::showUnknownDataNotice()
{
    message_form& box = message_form::instance();
    box.SetText(prog().LanguageTexts[962]);
    box.ShowURL();
    box.ShowForm();
}

// Asks whether the entry may leave one side (kind 1: Outlook for column 1,
// the phone for column 2); true when the user cancelled.
bool Main_Form::removalCancelled(adodb::Recordset& table, forms::Grid& grid, int16_t entryTypeForQuestion,
                                 int16_t kind)
{
    auto& p = prog();
    // The question runs with a borrowed EntryType. The row's own value is put back on the normal
    // path and on the exception path, so the borrowed one never stays in the table.
    const vb::Variant kept = rowaccess::value(table, "EntryType");
    rowaccess::set(table, "EntryType", vb::Variant(entryTypeForQuestion));
    try {
        // The flags come from the grid cells, not from the table, because the edited value has not
        // reached the table yet.
        Allgemein::ConfirmEntryDelete(table, kind, cellFlag(grid, 1) ? -1 : 0, cellFlag(grid, 2) ? -1 : 0);
    } catch (...) {
        rowaccess::set(table, "EntryType", kept);
        throw;
    }
    rowaccess::set(table, "EntryType", kept);
    if (p.DeleteCancelFlag == 0)
        return false;
    // The cancel answer is used up here; left standing, it would make the next removal question
    // look cancelled too.
    p.DeleteCancelFlag = 0;
    return true;
}

void Main_Form::GridEXCal_BeforeColEdit(int16_t ColIndex, int16_t& Cancel)
{
    if (!trappedVoid("Main_Form", "GridEXCal_BeforeColEdit", [&] {
            auto& p = prog();
            auto& g = gridEdit();
            // A one-shot block set by calendarRowWriteBack. It is cleared as soon as it has
            // refused one edit, and the later checks can only add a refusal, never lift this one.
            if (g.CalBlockNextEdit != 0) {
                Cancel = -1;
                g.CalBlockNextEdit = 0;
            }
            if (p.CommandBusy != 0) {
                Cancel = -1;
                return;
            }
            // A commit left over from a deletion is carried out before the first row can be edited
            // again. The write-back clears the same flag when it finishes.
            if (GridEXCal.Row() == 1 && g.CalCommitAfterDelete != 0) {
                GridEXCal.Update();
                g.CalCommitAfterDelete = 0;
            }
            adodb::Recordset& table = *p.CalendarGridRecordset;
            // The table's current row decides here; with ValidFlag unset none of its cells can be
            // opened.
            if (!rowaccess::flag(table, "ValidFlag")) {
                Cancel = -1;
                showUnknownDataNotice();
                return;
            }
            // Putting an entry on the phone needs a calendar that was read and a free place: with
            // 100 of 100 places taken an empty cell stays closed, while a ticked one still opens
            // so that it can be cleared.
            if (ColIndex == 2 && !(p.MobileCalendarRead != 0 && p.MobileEntryCount < p.GlobalMaxMobileEntries)
                && !cellFlag(GridEXCal, 2))
                Cancel = -1;
        }))
        Cancel = -1;
}

// Each accepted edit leaves one record with the old value, which readCalendarLog later compares
// with the stored row. Refused edits leave none. Fields that depend on the cell are set in the
// table here, before the grid stores the cell itself; a failure inside the checks also refuses the
// edit.
void Main_Form::GridEXCal_BeforeColUpdate(int32_t Row, int16_t ColIndex, const QString& OldValue, int16_t& Cancel)
{
    auto& p = prog();
    auto& log = gridEdit().CellChangeLog;
    auto record = [&] { log.append(Row, ColIndex, OldValue); };
    auto refuse = [&] { Cancel = -1; };
    if (!trappedVoid("Main_Form", "GridEXCal_BeforeColUpdate", [&] {
            adodb::Recordset& table = *p.CalendarGridRecordset;
            switch (ColIndex) {
            case 1:
            case 2: {
                // With no rows there is no entry to ask about, so the edit is neither refused nor
                // logged.
                if (table.RecordCount() == 0)
                    return;
                // Clearing a flag of a side that holds the entry asks first.
                const int16_t otherSideOnly = ColIndex == 1 ? 2 : 1;
                // EntryType 1 stands for Outlook only, 2 for the phone only and 3 for both.
                // Clearing column 1 of a type 2 row therefore asks nothing, since Outlook holds no
                // copy, while type 1 or 3 asks.
                if (!cellFlag(GridEXCal, ColIndex) && rowaccess::number(table, "EntryType") != otherSideOnly
                    && removalCancelled(table, GridEXCal, ColIndex == 1 ? 1 : 2, 1))
                    return refuse();
                return record();
            }
            case 4: {
                const QString text = cleanCell(GridEXCal, 4);
                oledate::Date d = 0;
                // Unchanged or unreadable text is refused without a message, and the table is left
                // as it was.
                if (text == OldValue || !oledate::tryCDate(text, d))
                    return refuse();
                // A time alone (or a day before the calendar's first) is no
                // start date: refused, so the row keeps its date.
                if (oledate::DatePart(d) < 1)
                    return refuse();
                // The entry keeps its length in days: with StartEndDiff 2, a start moved to the
                // 10th ends on the 12th, at the unchanged EndTime.
                const oledate::Date end =
                    oledate::DateAdd(QStringLiteral("d"), double(rowaccess::number(table, "StartEndDiff")), oledate::DatePart(d));
                rowaccess::set(table, "EndDate", vb::Variant::fromDate(end));
                rowaccess::set(table, "DTEnd",
                               vb::Variant::fromDate(end + oledate::TimePart(rowaccess::date(table, "EndTime"))));
                return record();
            }
            case 5: {
                QString text = cleanCell(GridEXCal, 5);
                if (text == OldValue)
                    return refuse();
                oledate::Date t = 0;
                bool ok = Allgemein::CreateTimeFromString(text, t);
                if (ok) {
                    // The parsed time is turned back into text and checked once more, so a value
                    // passes only if both the parser and the calendar's own test accept it.
                    QString asText = oledate::CStr(t);
                    ok = Calendar::IsTimeString(asText);
                }
                if (!ok) {
                    const auto& T = p.LanguageTexts;
                    msgbox::MsgBox(T[825] + QStringLiteral("\r\n") + T[877] + p.TimeFormatNoSec + T[878],
                                   msgbox::vbOKOnly | msgbox::vbInformation, p.AppTitle);
                    return refuse();
                }
                // The end is repaired while the table still holds the old start time; the new one
                // is passed in as t.
                repairEndTime(table, t);
                record();
                // The cell gets the uniform time format after logging. Input that was merely typed
                // differently can thus end up equal to the old value, and the write-back then
                // finds no change.
                GridEXCal.setValue(5, vb::Variant(oledate::Format(t, p.TimeFormatName)));
                return;
            }
            case 6: {
                const QString kind = cellText(GridEXCal, 6);
                if (kind == u"3") {
                    // Kind "3" depends on the entry's text in column 7. When the check reports
                    // true, the old kind goes back into the cell without a record, and the edit
                    // itself is not cancelled.
                    const bool noCall = vCal::check4PhoneCallChar(cellText(GridEXCal, 7));
                    rowaccess::set(table, "noPhonecall", vb::Variant(noCall));
                    if (noCall)
                        GridEXCal.setValue(6, vb::Variant(OldValue));
                    else
                        record();
                    return;
                }
                record();
                // A yearly kind brings its series rule along, so the user need not set column 8 as
                // well.
                if (yearlyKind(kind) && cellText(GridEXCal, 8) != u"Y")
                    GridEXCal.setValue(8, vb::Variant(QStringLiteral("Y")));
                return;
            }
            case 7: {
                const QString text = cleanCell(GridEXCal, 7);
                if (text == OldValue)
                    return refuse();
                // The mark follows the new text even if the kind is not "3" at the moment.
                rowaccess::set(table, "noPhonecall", vb::Variant(vCal::check4PhoneCallChar(text)));
                return record();
            }
            case 8:
                if (yearlyKind(cellText(GridEXCal, 6))) {
                    // A yearly entry that already has "Y" cannot leave it. With any other old
                    // value the edit is logged, and whatever was chosen becomes "Y".
                    if (OldValue == u"Y")
                        return refuse();
                    record();
                    if (cellText(GridEXCal, 8) != u"Y")
                        GridEXCal.setValue(8, vb::Variant(QStringLiteral("Y")));
                    return;
                }
                return record();
            default:
                return record();
            }
        }))
        Cancel = -1;
}

// A new start time later than the end of a one-day entry moves the end.
void Main_Form::repairEndTime(adodb::Recordset& table, oledate::Date t)
{
    const oledate::Date endDate = rowaccess::date(table, "EndDate");
    oledate::Date endTime = oledate::TimePart(rowaccess::date(table, "EndTime"));
    oledate::Date newEndDate = endDate;
    // Only a start strictly later than the end on the same day needs repair; equal times are kept
    // as an entry without length.
    if (oledate::DatePart(endDate) == oledate::DatePart(rowaccess::date(table, "StartDate")) && t > endTime) {
        // This case comes before the midnight case, so a start at 23:45 with an end of 0:00 gets
        // 23:59 on the same day. It also keeps the half hour added below from passing midnight:
        // 23:29 gives 23:59.
        if (t >= oledate::TimeSerial(23, 30, 0)) {
            endTime = oledate::TimeSerial(23, 59, 0);
        } else if (endTime == 0) {
            // An end of 0:00 is taken as the midnight after the start, so the date moves on by one
            // day and the time stays.
            newEndDate = oledate::DateAdd(QStringLiteral("d"), 1, endDate);
        } else {
            // A start at 14:00 with an end at 10:00 gets the new end 14:30.
            endTime = oledate::TimePart(t + oledate::TimeSerial(0, 30, 0));
        }
        rowaccess::set(table, "EndDate", vb::Variant::fromDate(newEndDate));
        rowaccess::set(table, "EndTime", vb::Variant::fromDate(endTime));
    }
    // DTEnd is rebuilt even when nothing was repaired, so it agrees with EndDate and EndTime after
    // each accepted start time.
    rowaccess::set(table, "DTEnd", vb::Variant::fromDate(oledate::DatePart(newEndDate) + endTime));
}
