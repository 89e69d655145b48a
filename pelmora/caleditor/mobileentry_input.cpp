// The editor's input events: dates, times, weekday and target boxes, the
// entry text and the kind choice, and the period list.
#include "pelmora/caleditor/allgemein_editor.h"
#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/caleditor/mobileentry_save_p.h"

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/calendar.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "platform/adodb/recordset.h"
#include "platform/oledate/format.h"

#include <cmath>

using MobileEntryText::text;
using oledate::Date;

namespace {
// TimePart drops whole days, so the result is a time of day below 1 and minuteOf stays within 0 to
// 1439.
Date readTime(const QString& text)
{
    QString t = text;
    Date tod = 0;
    Allgemein::CreateTimeFromString(t, tod);
    return oledate::TimePart(tod);
}

// Compared to the minute, as the time texts show them.
int minuteOf(Date tod)
{
    // 13:45:30 gives 13 * 60 + 45 = 825. Seconds are left out, so two times within the same minute
    // count as equal.
    return oledate::Hour(tod) * 60 + oledate::Minute(tod);
}

// The 48 half hours of a day into the list; the first at or after now is selected.
void fillHalfHours(forms::ComboBox& box)
{
    box.Clear();
    for (int i = 0; i < 48; ++i) {
        QString unit = QStringLiteral("n"), count = QString::number(i * 30);
        Date base = 0;
        box.AddItem(Calendar::CalcTimeAdd(unit, count, base));
    }
    box.setListIndex(0);
    // At 13:40 the loop stops at 14:00, and at exactly 13:30 at 13:30. After 23:30 no item is late
    // enough, so the selection ends on the last one, 23:30, because the index moves along in each
    // pass.
    const int now = minuteOf(oledate::Time());
    for (int i = 0; i < 48; ++i) {
        box.setListIndex(i);
        if (minuteOf(readTime(box.List(i))) >= now)
            break;
    }
}

// A time list about to open: the half hours, with the box's own time
// selected when it is one of them. Opening the list changes no time: the
// box keeps its text until the user picks an item, so a list left with
// Escape or by a click elsewhere leaves the time as it was.
void offerHalfHours(forms::ComboBox& box)
{
    const QString before = box.Text();
    fillHalfHours(box);
    // Texts are compared, so a match needs the box's time in the list's own format. A time such as
    // 09:10 is not in the list, and the item chosen by the current time stays selected.
    for (int i = 0; i < box.ListCount(); ++i)
        if (box.List(i) == before) {
            box.setListIndex(i);
            break;
        }
    // Put back last, since clearing the list and selecting items can both alter the box's text.
    box.setText(before);
}
} // namespace

// Here the start leads and the end follows: an earlier end date is pulled up to the start, and on
// a shared day the end time is corrected. A value that is not yet a date is ignored;
// DatePicker_LostFocus deals with it.
void MobileEntry::DTPickerDatum_Change()
{
    auto& p = prog();
    if (!DTPickerDatum.ValueIsDate())
        return;
    const Date start = DTPickerDatum.DateValue();
    if (EndDatePicker.ValueIsDate() && EndDatePicker.DateValue() < start)
        EndDatePicker.setValue(start);
    if (EndDatePicker.ValueIsDate() && EndDatePicker.DateValue() == start) {
        const int ts = minuteOf(readTime(StartTime.Text()));
        // From 23:30 on, half an hour more would reach midnight and turn into an early time on the
        // same date, so the end becomes 23:59 instead.
        if (ts >= 23 * 60 + 30) {
            // A new entry opened at 23:45 ends at 00:15 the next day. While it loads, the end date
            // may not have been set yet, and without this test 00:15 would be replaced by 23:59.
            if (p.EntryEditorLoading == 0)
                EndTime.setText(MobileEntrySave::timeText(oledate::TimeSerial(23, 59, 0)));
        } else if (ts > minuteOf(readTime(EndTime.Text()))) {
            // A start of 14:00 with an end of 13:00 gives an end of 14:30; 30 / 1440 is half an
            // hour as a part of a day. Equal times are left alone.
            EndTime.setText(MobileEntrySave::timeText(oledate::TimePart(readTime(StartTime.Text()) + 30.0 / 1440.0)));
        }
    }
    // Only a date picked with the mouse shifts the weekdays and becomes the accepted start.
    // Changes made by the program while the flag is 0 skip this part.
    if (p.DatePickedByMouse == -1) {
        // Keeps Weekday_Click from acting on the start date while the boxes are being ticked from
        // the shifted mask.
        p.WeekdayMaskUpdating = -1;
        p.EntryStartDateText = DTPickerDatum.Text();
        if (entryTool(QStringLiteral("EntrySerie")).Checked() && periodIndex() == 1) {
            adodb::Recordset& work = *p.CalendarWorkRecordset;
            // The shift is worked out from the last accepted start to the new one, so
            // StartDateValue must still hold the old date here and is replaced only at the end.
            const int16_t mask =
                Allgemein::MoveWeekdayMask(work.Fields("Weekdaymask").Value().toInt16(), StartDateValue, start);
            work.Fields("Weekdaymask").setValue(mask);
            Allgemein::BinärtoCheckbox(mask);
        }
        p.WeekdayMaskUpdating = 0;
        p.DatePickedByMouse = 0;
        StartDateValue = start;
    }
}

void MobileEntry::EndDatePicker_Change()
{
    if (!EndDatePicker.ValueIsDate())
        return;
    const Date end = EndDatePicker.DateValue();
    // The reverse of the start's handler: the end leads and pulls a later start back with it.
    // StartDateValue is set here as well, because the start's own handler accepts a date only
    // after a mouse pick.
    if (DTPickerDatum.ValueIsDate() && end < DTPickerDatum.DateValue()) {
        DTPickerDatum.setValue(end);
        StartDateValue = end;
    }
    if (DTPickerDatum.ValueIsDate() && end == DTPickerDatum.DateValue()) {
        const Date ts = readTime(StartTime.Text());
        const Date te = readTime(EndTime.Text());
        // With a start of 14:00 and an end of 13:00 the start becomes 13:00, which leaves an entry
        // of no length. Changing the start instead keeps half an hour.
        if (minuteOf(ts) > minuteOf(te)) {
            StartTime.setText(MobileEntrySave::timeText(te));
            if (minuteOf(te) == 0)
                ActiveBar21.Refresh();
        }
    }
    EndDateValue = end;
}

// An unfinished or invalid date is replaced by the last accepted one when the control is left, so
// later code finds a date in both controls.
void MobileEntry::DatePicker_LostFocus()
{
    if (!DTPickerDatum.ValueIsDate())
        DTPickerDatum.setValue(StartDateValue);
    if (!EndDatePicker.ValueIsDate())
        EndDatePicker.setValue(EndDateValue);
}

void MobileEntry::EndTime_DropDown()
{
    offerHalfHours(EndTime);
}

void MobileEntry::StartTime_DropDown()
{
    offerHalfHours(StartTime);
}

// Both times are kept, whichever box gets the focus, because leaving the start box can put back
// the end time too. Empty texts are skipped so that an earlier usable time survives.
void MobileEntry::EndTime_GotFocus()
{
    if (!EndTime.Text().isEmpty())
        SavedEndTimeText = EndTime.Text();
    if (!StartTime.Text().isEmpty())
        SavedStartTimeText = StartTime.Text();
}

void MobileEntry::StartTime_GotFocus()
{
    EndTime_GotFocus();
}

void MobileEntry::EndTime_LostFocus()
{
    // Text without the separator, such as 1430 where a colon is used, is not interpreted; the time
    // from before the edit returns and no further check runs.
    if (!EndTime.Text().contains(prog().TimeSeparator)) {
        EndTime.setText(SavedEndTimeText);
        return;
    }
    const Date te = readTime(EndTime.Text());
    const Date ts = readTime(StartTime.Text());
    EndTime.setText(MobileEntrySave::timeText(te));
    if (DTPickerDatum.ValueIsDate() && EndDatePicker.ValueIsDate() &&
        EndDatePicker.DateValue() == DTPickerDatum.DateValue() && minuteOf(ts) > minuteOf(te)) {
        // An end of 00:00 is taken as the midnight that closes the day: 22:00 to 00:00 moves the
        // end date to the next day. For other times the start gives way, so 14:00 to 13:00 becomes
        // 13:00 to 13:00.
        if (minuteOf(te) == 0)
            EndDatePicker.setValue(EndDatePicker.DateValue() + 1);
        else
            StartTime.setText(MobileEntrySave::timeText(te));
    }
}

void MobileEntry::StartTime_LostFocus()
{
    if (!StartTime.Text().contains(prog().TimeSeparator)) {
        StartTime.setText(SavedStartTimeText);
        return;
    }
    const Date ts = readTime(StartTime.Text());
    const Date te = readTime(EndTime.Text());
    StartTime.setText(MobileEntrySave::timeText(ts));
    QString endText = MobileEntrySave::timeText(te), startText = MobileEntrySave::timeText(ts);
    // If either time cannot be read, its saved text returns and the method stops, so the order
    // check below works on two valid times.
    if (!Calendar::IsTimeString(endText)) {
        EndTime.setText(SavedEndTimeText);
        return;
    }
    if (!Calendar::IsTimeString(startText)) {
        StartTime.setText(SavedStartTimeText);
        return;
    }
    if (DTPickerDatum.ValueIsDate() && EndDatePicker.ValueIsDate() &&
        EndDatePicker.DateValue() == DTPickerDatum.DateValue() && minuteOf(ts) > minuteOf(te)) {
        // The order of the cases matters. A start of 23:45 with an end of 00:00 gives 23:59 on the
        // same day, while 22:00 with 00:00 moves the end to the next day. Otherwise the end
        // becomes the start plus 30 minutes; the latest such start, 23:29, gives 23:59 and cannot
        // pass midnight.
        if (minuteOf(ts) >= 23 * 60 + 30)
            EndTime.setText(MobileEntrySave::timeText(oledate::TimeSerial(23, 59, 0)));
        else if (minuteOf(te) == 0)
            EndDatePicker.setValue(EndDatePicker.DateValue() + 1);
        else
            EndTime.setText(MobileEntrySave::timeText(oledate::TimePart(ts + 30.0 / 1440.0)));
    }
}

void MobileEntry::Weekday_Click(const char* proc)
{
    trappedVoid("MobileEntry", proc, [this] {
        auto& p = prog();
        // Lowered first, so that a start date moved by the step below is not taken for a mouse
        // pick and does not shift the mask a second time.
        p.DatePickedByMouse = 0;
        if (!p.EntryStartDateText.isEmpty() && p.WeekdayMaskUpdating == 0)
            Allgemein::startDate_act(p.EntryStartDateText);
        // The row's mask follows the boxes at each click, before the entry is saved. The state at
        // load stays in LoadedWeekdayMask.
        p.CalendarWorkRecordset->Fields("Weekdaymask").setValue(Allgemein::CheckBoxToBinär());
        if (DTPickerDatum.ValueIsDate())
            StartDateValue = DTPickerDatum.DateValue();
    });
}

void MobileEntry::CheckMobile_Click()
{
    auto& p = prog();
    // Starts as cancelled, so the box is ticked again unless the confirmation clears the flag.
    p.DeleteCancelFlag = -1;
    adodb::Recordset& work = *p.CalendarWorkRecordset;
    if (p.EntryEditorLoading == 0 && p.NewEntryFlags[0] == 0 && work.RecordCount() > 0 &&
        work.Fields("Mobile").Value().toBool() &&
        CheckMobile.Value() == 0) {
        Allgemein::ConfirmEntryDelete(work, 1, work.Fields("PIM").Value().toBool() ? -1 : 0, 0);
        if (p.DeleteCancelFlag != 0) {
            // If this raises another click, the box is already ticked and fails the test above, so
            // the question does not come twice. The flag is cleared afterwards because such a
            // click would set it again.
            CheckMobile.setValue(1);
            p.DeleteCancelFlag = 0;
        }
    }
    setDeleteTools();
}

void MobileEntry::CheckPIM_Click()
{
    auto& p = prog();
    p.DeleteCancelFlag = -1;
    adodb::Recordset& grid = *p.CalendarGridRecordset;
    // Works like CheckMobile_Click but asks about the grid's current row instead of the working
    // row, hence the extra test for the end of the grid.
    if (p.EntryEditorLoading == 0 && grid.RecordCount() > 0 && !grid.isEOF() && p.NewEntryFlags[0] == 0 &&
        grid.Fields("PIM").Value().toBool() &&
        CheckPIM.Value() == 0) {
        Allgemein::ConfirmEntryDelete(grid, 1, 0, grid.Fields("Mobile").Value().toBool() ? -1 : 0);
        if (p.DeleteCancelFlag != 0) {
            CheckPIM.setValue(1);
            p.DeleteCancelFlag = 0;
        }
    }
    setDeleteTools();
}

void MobileEntry::EntryDescriptionText_Change()
{
    trappedVoid("MobileEntry", "EntryDescriptionText_Change", [this] {
        const QString t = EntryDescriptionText.Text();
        // Plain entries, meetings and anniversaries offer the phone call kind only while the text
        // could be dialled. An empty text passes, as the loop finds nothing against it. Kinds 4
        // and 5 do nothing here.
        if (SelectedKindIndex <= 2) {
            bool dial = true;
            for (QChar c : t)
                dial = dial && MobileEntryText::isDialChar(c);
            EntryOptions(3).setEnabled(dial);
            adodb::Recordset& work = *prog().CalendarWorkRecordset;
            if (work.RecordCount() > 0) {
                work.Fields("noPhonecall").setValue(!dial);
                work.Update();
            }
        } else if (SelectedKindIndex == 3) {
            // Every character that is no dial character goes, wherever it
            // was typed or pasted; the caret stays after what was kept.
            const int caret = EntryDescriptionText.SelStart();
            // From "12-34" with the caret behind the hyphen, "1234" is kept and the caret goes to
            // 2, the number of kept characters before it.
            QString kept;
            int keptBeforeCaret = 0;
            for (int i = 0; i < t.size(); ++i)
                if (MobileEntryText::isDialChar(t[i])) {
                    kept += t[i];
                    if (i < caret)
                        ++keptBeforeCaret;
                }
            // Setting the text can raise this event again; the second pass finds nothing to remove
            // and stops here.
            if (kept != t) {
                EntryDescriptionText.setText(kept);
                EntryDescriptionText.setSelStart(keptBeforeCaret);
            }
        }
    });
}

void MobileEntry::EntryDescriptionText_KeyDown(int16_t& KeyCode, int16_t Shift)
{
    trappedVoid("MobileEntry", "EntryDescriptionText_KeyDown", [&] {
        const bool ctrl = (Shift & 2) != 0;
        if (ctrl) {
            if (KeyCode == 9 || KeyCode == 13)
                KeyCode = 0;
        } else if (Shift == 0) {
            if (KeyCode == 13) {
                KeyCode = 0;
            } else if (KeyCode == 27) {
                // Escape brings back the text from when the box got the focus. The key is then
                // cleared, since Escape would otherwise be able to close the editor, and the focus
                // leaves the box.
                EntryDescriptionText.setText(SavedDescriptionText);
                KeyCode = 0;
                SetFocus();
            }
        } else if (KeyCode == 13) {
            KeyCode = 0;
        }
    });
}

void MobileEntry::EntryDescriptionText_LostFocus()
{
    trappedVoid("MobileEntry", "EntryDescriptionText_LostFocus", [this] {
        EntryDescriptionText.setText(Allgemein::RemoveCTRLCharactersFromString(EntryDescriptionText.Text()));
    });
}

void MobileEntry::EntryOptions_Click(int16_t index)
{
    trappedVoid("MobileEntry", "EntryOptions_Click", [&] {
        auto& p = prog();
        // Leaves the kind alone while a bar command is marked as running.
        if (p.EntryToolBusy != 0)
            return;
        EntryOptions(index).setValue(true);
        SelectedKindIndex = index;
        const forms::Font f = Font();
        EntryDescriptionText.setWidth(Allgemein::GetStringSize(QStringLiteral("1234567890123456789012WWWWW"), f.Name,
                                                               int16_t(std::nearbyint(f.Size))));
        EntryDescriptionText.setToolTipText(text(917));
        forms::Tool& serie = entryTool(QStringLiteral("EntrySerie"));
        forms::Tool& period = entryTool(QStringLiteral("EntryPeriode"));
        // Plain entries, meetings and phone calls may be single or a series. The other kinds, 2, 4
        // and 5, are forced into a yearly series, with both the series button and the period
        // locked.
        if (index == 0 || index == 1 || index == 3) {
            serie.setEnabled(true);
            period.setEnabled(serie.Checked());
        } else {
            serie.setChecked(true);
            serie.setEnabled(false);
            period.setEnabled(true);
            period.setVisible(true);
            const int yearly = p.MobileModel.contains(QLatin1String("K18")) ? 2 : 3;
            period.setListIndex(yearly);
            period.setText(period.ListItem(yearly));
            period.setEnabled(false);
            // Called directly so that the weekday boxes are cleared and locked for the yearly
            // period even if setting the list raises no event.
            ActiveBar21_TextChange(period);
            ActiveBarEntrySerie_Click(false);
        }
        // Centres the box in the space left of the frame: a frame at 5000 and a box 3000 wide give
        // 1000.
        EntryDescriptionText.setLeft((EntryFrame.Left() - EntryDescriptionText.Width()) / 2);
    });
}

void MobileEntry::EntryOptionImages_Click(int16_t index)
{
    trappedVoid("MobileEntry", "EntryOptionImages_Click", [&] {
        // A picture has no disabled state of its own here, so the phone call button's state is
        // tested before its picture may choose that kind.
        if (index == 3 && !EntryOptions(3).Enabled())
            return;
        EntryOptions_Click(index);
    });
}

void MobileEntry::ActiveBar21_ComboDrop(forms::Tool& tool)
{
    trappedVoid("MobileEntry", "ActiveBar21_ComboDrop", [&] {
        if (tool.Key() == QLatin1String("EntryPeriode")) {
            fillPeriodList();
            // The period of the entry being edited is preselected.
            adodb::Recordset& work = *prog().CalendarWorkRecordset;
            // Position 0, daily, is used when the row is missing or its code is not in the list.
            // The preselection comes from the row, not from what the list showed before.
            int pos = 0;
            if (work.RecordCount() > 0 && !work.isEOF()) {
                const QString code = work.Fields("RecurrenceType").Value().toString();
                for (int i = 0; i < tool.ListCount(); ++i)
                    if (!code.isEmpty() && prog().RecurrenceCodes[std::size_t(i)] == code) {
                        pos = i;
                        break;
                    }
            }
            tool.setListIndex(pos);
        }
        ActiveBar21.RecalcLayout();
    });
}

void MobileEntry::ActiveBar21_TextChange(forms::Tool& tool)
{
    trappedVoid("MobileEntry", "ActiveBar21_TextChange", [&] {
        auto& p = prog();
        if (tool.Key() == QLatin1String("EntryPeriode")) {
            if (tool.ListIndex() == 1) {
                for (int k = 0; k < 7; ++k)
                    weekdayBox(k).setEnabled(true);
                // Clearing the boxes can run Weekday_Click, which may move the dates, so the end
                // is read first and put back afterwards.
                const QVariant endKept = EndDatePicker.Value();
                for (int k = 0; k < 7; ++k)
                    weekdayBox(k).setValue(0);
                restoreValue(EndDatePicker, endKept);
                adodb::Recordset& work = *p.CalendarWorkRecordset;
                const Date pattern = work.Fields("PIMRecPatt").Value().toDate();
                int wd = 0;
                // Without a recurrence pattern the start date gives the weekday. Otherwise the
                // pattern's date becomes the start and the end follows by the stored difference:
                // pattern 45000.375 with a difference of 1 gives 45000 to 45001.
                if (pattern == 0) {
                    wd = oledate::Weekday(DTPickerDatum.DateValue());
                } else {
                    DTPickerDatum.setValue(oledate::DatePart(pattern));
                    EndDatePicker.setValue(DTPickerDatum.DateValue() + work.Fields("StartEndDiff").Value().toDouble());
                    tool.setListIndex(1);
                    for (int k = 0; k < 7; ++k)
                        weekdayBox(k).setEnabled(true);
                    wd = oledate::Weekday(pattern);
                }
                const QVariant startKept = DTPickerDatum.Value(), endText = EndDatePicker.Value();
                // Weekday counts from Sunday as 1 and the boxes from 0: date 45000 is a Wednesday,
                // 4, and ticks box 3, CheckMi. Both dates were read just before, as this tick can
                // move them too.
                weekdayBox(wd - 1).setValue(1);
                restoreValue(EndDatePicker, endText);
                restoreValue(DTPickerDatum, startKept);
                p.EntryStartDateText = DTPickerDatum.Text();
            } else {
                // Other periods use no weekdays, so the boxes are emptied as well as locked. The
                // clicks this raises can overwrite the row's mask, so a caller that still needs
                // the stored mask must read it beforehand.
                for (int k = 0; k < 7; ++k) {
                    weekdayBox(k).setEnabled(false);
                    weekdayBox(k).setValue(0);
                }
            }
        }
        ActiveBarEntrySerie_Click(false);
        EnableTabStops();
    });
}
