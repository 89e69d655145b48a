#include "pelmora/mainwindow/calendar_frame.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"
#include "platform/oledate/oledate.h"

#include <QFontMetrics>

namespace Calendar {

namespace {

constexpr int DropDownButton = 26; // pixels

// The 16-bit sums of the layout raise the overflow error.
int16_t checked16(double value)
{
    if (value < -32768 || value > 32767)
        vb::Raise(6);
    return int16_t(value);
}

} // namespace

void CalendarFrameSetMainForm(int16_t& left, int16_t& top, int16_t& width, int16_t& height)
{
    trappedVoid("Calendar", "CalendarFrameSetMainForm", [&] {
        Main_Form& w = Main_Form::instance();
        const double H = height;
        w.StartCalendarFrame.Move(left, top, checked16(width + 200.0), height);
        w.StartDatePicker.setDropDownWidth(197);
        w.EndDatePicker.setDropDownWidth(197);
        const int comboHeight = w.PeriodeCombo.Height();
        w.StartDatePicker.setHeight(comboHeight);
        w.EndDatePicker.setHeight(comboHeight);
        w.DateFieldsFrame.setHeight(3 * comboHeight + 200);
        const QString today = oledate::Format(oledate::DatePart(oledate::Now()), prog().ShortDateFormat);
        const QFontMetrics metrics(w.Font().toQFont());
        // The date text, its margin and the drop-down button of our date control.
        const int16_t pickerWidth =
            checked16(forms::toTwips(metrics.horizontalAdvance(today) + DropDownButton) + 300.0);
        w.StartDatePicker.setWidth(pickerWidth);
        w.EndDatePicker.setWidth(pickerWidth);
        w.DateFieldsFrame.setWidth(w.StartDatePicker.Width() + w.StartDateLabel.Width() + 300);
        if (2 * w.CalCommandOK.Width() + 100 <= w.DateFieldsFrame.Width()) {
            w.DateFieldsFrame.Move(50, 50);
            const double okLeft =
                (w.DateFieldsFrame.Width() - (w.CalCommandOK.Width() + 100) * 2) / 2.0 + w.DateFieldsFrame.Left();
            w.CalCommandOK.setLeft(int(okLeft));
            w.CalCommandCancel.setLeft(w.CalCommandOK.Left() + w.CalCommandOK.Width() + 100);
        } else {
            w.CalCommandOK.setLeft(100);
            w.CalCommandCancel.setLeft(w.CalCommandOK.Left() + w.CalCommandOK.Width() + 100);
            w.DateFieldsFrame.Move(w.CalCommandOK.Left(), 50,
                                   w.CalCommandCancel.Left() + w.CalCommandCancel.Width() - w.CalCommandOK.Left()
                                       + 400,
                                   w.DateFieldsFrame.Height());
        }
        const double labelLeft =
            (w.DateFieldsFrame.Width() - (w.StartDatePicker.Width() + w.StartDateLabel.Width() + 100)) / 2.0;
        w.StartDateLabel.setLeft(int(labelLeft));
        w.EndDateLabel.setLeft(int(labelLeft));
        w.StartDatePicker.setLeft(w.StartDateLabel.Left() + w.StartDateLabel.Width() + 100);
        w.EndDatePicker.setLeft(w.StartDateLabel.Left() + w.StartDateLabel.Width() + 100);
        w.StartDatePicker.setAppearance(2);
        w.EndDatePicker.setAppearance(2);
        const double okTop =
            (H - (w.DateFieldsFrame.Height() + w.DateFieldsFrame.Top() + w.CalCommandOK.Height())) / 2.0
            + (w.DateFieldsFrame.Top() + w.DateFieldsFrame.Height());
        w.CalCommandOK.setTop(int(okTop));
        w.CalCommandCancel.setTop(w.CalCommandOK.Top());
        w.StartDatePicker.setTop(250);
        w.EndDatePicker.setTop(w.StartDatePicker.Top() + w.StartDatePicker.Height() + 100);
        w.StartDateLabel.setTop(w.StartDatePicker.Top());
        w.EndDateLabel.setTop(w.EndDatePicker.Top());
        const int W = w.DateFieldsFrame.Left() + w.DateFieldsFrame.Width() + 50;
        w.StartCalendarFrame.setWidth(W);
        width = checked16(W);
        const int16_t bottom = checked16(H - 20);
        // The edges: top, bottom, left, right.
        w.Line1(0).Move(0, 0, W, 15);
        w.Line1(1).Move(0, bottom, W, 15);
        w.Line2(0).Move(1, 0, 15, int(H));
        w.Line2(1).Move(W - 20, 0, 15, int(H));
        w.StartCalendarFrame.setVisible(true);
        w.StartDateText.setVisible(false);
        w.EndDateText.setVisible(false);
        w.StartDatePicker.setVisible(true);
        w.EndDatePicker.setVisible(true);
        w.StartDateText.setText(oledate::Format(prog().SyncWindowStart, prog().ShortDateFormat));
        const auto& T = prog().LanguageTexts;
        w.EndDateText.setToolTipText(T[518]);
        w.EndDatePicker.setToolTipText(T[518]);
        w.StartDatePicker.setToolTipText(T[521]);
        w.EndDateLabel.setCaption(T[522]);
        w.StartDateLabel.setCaption(T[523]);
        w.PeriodeText.setVisible(false);
        w.PeriodeCombo.setVisible(false);
        w.PeriodLabel.setVisible(false);
    });
}

void CalendarFrameClear(forms::Form& form)
{
    trappedVoid("Calendar", "CalendarFrameClear", [&] {
        forms::Control* frame = nullptr;
        for (forms::Control* c : form.controls())
            if (c->Name() == QLatin1String("StartCalendarFrame"))
                frame = c;
        if (!frame)
            return;
        frame->setVisible(false);
        if (form.Name() != QLatin1String("Main_Form"))
            return;
        Main_Form& w = static_cast<Main_Form&>(form);
        w.StartDateText.setVisible(false);
        w.PeriodeCombo.setVisible(false);
        w.PeriodeText.setVisible(false);
        w.StartDatePicker.setVisible(false);
    });
}

} // namespace Calendar
