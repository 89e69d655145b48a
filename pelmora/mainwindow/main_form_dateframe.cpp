// The calendar's date-range frame: open, the two date fields, OK and Cancel.

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/calendar_frame.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/table_rows.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

namespace {

// The day of a date field at 00:00 (its text read back drops the time).
oledate::Date dayOf(forms::DateControl& picker)
{
    return oledate::DatePart(picker.DateValue());
}

// A double goes back as a date number and another valid value as its text. An invalid variant,
// which is what a saved value is before the frame was first opened, leaves the field untouched.
void restore(forms::DateControl& picker, const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        picker.setValue(value.toDouble());
    else if (value.isValid())
        picker.setValue(value.toString());
}

} // namespace

void Main_Form::PLMCalendar_Click()
{
    trappedVoid("Main_Form", "PLMCalendar_Click", [&] {
        auto& p = prog();
        // The snapshot for Cancel. It has to be taken before the start field is overwritten below,
        // otherwise Cancel would bring back the window's start instead of what the field held. OK
        // compares the fields with the same two values to see whether anything changed.
        m_savedEnd = EndDatePicker.Value();
        m_savedStart = StartDatePicker.Value();
        m_savedDateRange = p.DateRange;
        m_savedWindowStart = p.SyncWindowStart;
        m_savedWindowEnd = p.SyncWindowEnd;
        StartDatePicker.setValue(p.SyncWindowStart);
        // Noted after the start field was set, so that leaving a field without editing it finds no
        // difference and recalculates nothing.
        m_lastStart = StartDatePicker.Value();
        m_lastEnd = EndDatePicker.Value();
        // From here on the saved window holds real values. Until then CalCommandCancel_Click
        // leaves the sync window alone.
        m_frameOpened = true;
        int16_t left = 0;
        int16_t top = int16_t(p.ToolBandHeight);
        int16_t width = 2300;
        int16_t height = 1700;
        Calendar::CalendarFrameSetMainForm(left, top, width, height);
        // The frame opens beside the view band.
        StartCalendarFrame.setLeft(shortcutsWidth());
    });
}

// OK by the order of the two dates; DateRange the whole days between them
// when the start is earlier.
void Main_Form::applyDateRange(bool fromStart)
{
    // The value is noted even when it is no date, so the LostFocus handler does not process the
    // same value a second time.
    if (fromStart)
        m_lastStart = StartDatePicker.Value();
    else
        m_lastEnd = EndDatePicker.Value();
    if (!StartDatePicker.ValueIsDate() || !EndDatePicker.ValueIsDate()) {
        CalCommandOK.setEnabled(false);
        return;
    }
    const oledate::Date start = dayOf(StartDatePicker);
    const oledate::Date end = dayOf(EndDatePicker);
    // Whole days are compared, so a range of one day is valid: 3 May to 3 May keeps OK enabled, 4
    // May to 3 May disables it.
    CalCommandOK.setEnabled(!(start > end));
    PeriodeAct(StartDatePicker.DateValue(), EndDatePicker.DateValue());
}

// Counts calendar days: 1 March to 15 March gives 14. When from is not before to, DateRange keeps
// its previous value.
void Main_Form::PeriodeAct(oledate::Date from, oledate::Date to)
{
    trappedVoid("Main_Form", "PeriodeAct", [&] {
        if (!(from < to))
            return;
        prog().DateRange = vb::checked16(oledate::DateDiff(QStringLiteral("d"), from, to));
    });
}

// A value that is no date disables OK without being noted in m_lastStart.
// StartDatePicker_LostFocus therefore still sees a difference and goes through applyDateRange once
// more.
void Main_Form::StartDatePicker_Change()
{
    trappedVoid("Main_Form", "StartDatePicker_Change", [&] {
        if (!StartDatePicker.ValueIsDate()) {
            CalCommandOK.setEnabled(false);
            return;
        }
        applyDateRange(true);
    });
}

void Main_Form::EndDatePicker_Change()
{
    trappedVoid("Main_Form", "EndDatePicker_Change", [&] {
        if (!EndDatePicker.ValueIsDate()) {
            CalCommandOK.setEnabled(false);
            return;
        }
        applyDateRange(false);
    });
}

// Catches a value that the Change handler did not pass on to applyDateRange. If it did,
// m_lastStart already equals the field and nothing happens.
void Main_Form::StartDatePicker_LostFocus()
{
    trappedVoid("Main_Form", "StartDatePicker_LostFocus", [&] {
        if (StartDatePicker.Value() != m_lastStart)
            applyDateRange(true);
    });
}

void Main_Form::EndDatePicker_LostFocus()
{
    trappedVoid("Main_Form", "EndDatePicker_LostFocus", [&] {
        if (EndDatePicker.Value() != m_lastEnd)
            applyDateRange(false);
    });
}

void Main_Form::CalCommandOK_Click()
{
    auto& p = prog();
    const bool done = trappedVoid("Main_Form", "CalCommandOK_Click", [&] {
        Calendar::CalendarFrameClear(*this);
        p.CommandBusy = -1;
        const bool changed = StartDatePicker.Value() != m_savedStart || EndDatePicker.Value() != m_savedEnd;
        // The end day counts in full: an end field of 15 March 08:00 gives 15 March 23:59:59. The
        // field's own time has to be dropped first, or the result would run into the next day.
        auto setWindow = [&] {
            p.SyncWindowStart = StartDatePicker.DateValue();
            p.SyncWindowEnd = dayOf(EndDatePicker) + oledate::TimeSerial(23, 59, 59);
        };
        // A new window needs a question only when the PIM calendar has been read, because its rows
        // are then read again. Without that the new dates are simply stored, and unchanged dates
        // leave the window as it is.
        if (changed && p.PIMCalendarRead != 0) {
            const int answer = msgbox::MsgBox(p.LanguageTexts[474], msgbox::vbOKCancel | msgbox::vbExclamation,
                                              p.AppTitle);
            // Any answer other than OK counts as Cancel. The window has not been changed yet, and
            // the fields and DateRange go back to the snapshot.
            if (answer != msgbox::vbOK) {
                CalCommandCancel_Click();
            } else {
                setWindow();
                setMousePointer(forms::vbHourglass);
                MainOperations& op = mainOperations();
                // The operands run in order: without queued calendar rows the second question is
                // not shown, and the transfer starts only after a Yes.
                if (hasRows(p.CalendarPendingRecordset)
                    && msgbox::MsgBox(p.LanguageTexts[708], msgbox::vbYesNo | msgbox::vbExclamation) == msgbox::vbYes
                    && p.ContactPendingRecordset)
                    op.TransfertoMobile(*p.ContactPendingRecordset, *p.CalendarPendingRecordset);
                if (p.PIMCalendarRead != 0) {
                    // The phone's rows are cleared before the Outlook read and read again after
                    // it. The flag carries that decision across the read, so a phone calendar that
                    // was not read or had no entries is not fetched here.
                    bool rereadPhone = false;
                    if (p.MobileCalendarRead != 0 && p.MobileEntryCount > 0) {
                        Verwaltung::vCalClearAfterMobileError();
                        rereadPhone = true;
                    }
                    op.vCalReadOutlook();
                    if (rereadPhone)
                        op.vCalReadMobile(0);
                }
                setMousePointer(forms::vbDefault);
            }
        } else if (changed) {
            setWindow();
        }
        mainOperations().EntryBackround();
    });
    (void)done;
    // Stands outside the trapped body so that the busy flag is also released when the body ends in
    // an error.
    p.CommandBusy = 0;
}

void Main_Form::CalCommandCancel_Click()
{
    trappedVoid("Main_Form", "CalCommandCancel_Click", [&] {
        auto& p = prog();
        // Both fields come back, and with them the whole sync window as it
        // was when the frame opened.
        restore(StartDatePicker, m_savedStart);
        restore(EndDatePicker, m_savedEnd);
        if (m_frameOpened) {
            p.SyncWindowStart = m_savedWindowStart;
            p.SyncWindowEnd = m_savedWindowEnd;
        }
        // Comes after the fields: should setting them raise their Change events, applyDateRange
        // may compute a new DateRange, and this line replaces it with the saved one.
        p.DateRange = m_savedDateRange;
        Calendar::CalendarFrameClear(*this);
    });
}

void Main_Form::Form_Click()
{
    trappedVoid("Main_Form", "Form_Click", [&] {
        if (StartCalendarFrame.Visible())
            CalCommandCancel_Click();
        Calendar::CalendarFrameClear(*this);
    });
}
