// The sync range's two date fields: a date set by the program is kept in
// order at once (the range guard), what the user types or picks is checked
// when the entry is complete (the field left, a date picked, OK), and a
// refused date is named with the reason; it stays in its field to be put
// right.

#include "pelmora/foundation/program_state.h"
#include "pelmora/options/einstellungen.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/format.h"

#include <QApplication>

void Einstellungen::dateGuard(forms::DateControl& changed, oledate::Date& remembered)
{
    // The user's own entry is checked once it is complete, not while it is
    // typed: a date half typed may read as a date past the other one.
    if (changed.ChangedByUser()) {
        entered(changed) = true;
        return;
    }
    const ProgramState& p = prog();
    const auto inverted = [&] {
        return von_date.ValueIsDate() && bis_date.ValueIsDate() && bis_date.DateValue() < von_date.DateValue();
    };
    try {
        if (inverted()) {
            if (remembered != 0) {
                changed.setValue(remembered);
            } else if (p.SyncEintraegevonbis.size() >= 2) {
                const QString& range = p.SyncEintraegevonbis;
                const int tab = range.indexOf(QLatin1Char('\t'));
                if (&changed == &von_date)
                    von_date.setValue(oledate::Format(range.left(tab < 0 ? range.size() : tab), p.ShortDateFormat));
                else
                    bis_date.setValue(tab < 0 ? QString() : range.mid(tab + 1));
            }
            // What was put back may itself be inverted against the other
            // field (or there was nothing to put back): the changed field
            // then takes the other field's date, so no inverted range stays.
            if (inverted()) {
                forms::DateControl& other = &changed == &von_date ? bis_date : von_date;
                changed.setValue(other.DateValue());
            }
        }
    } catch (...) {
    }
    try {
        if (changed.ValueIsDate())
            remembered = changed.DateValue();
    } catch (...) {
    }
}

void Einstellungen::von_date_Change() { dateGuard(von_date, prog().LastValidFromDate); }
void Einstellungen::bis_date_Change() { dateGuard(bis_date, prog().LastValidToDate); }

bool& Einstellungen::entered(const forms::DateControl& field)
{
    return &field == &von_date ? m_fromEntered : m_toEntered;
}

QString Einstellungen::dateProblem(forms::DateControl& field)
{
    const ProgramState& p = prog();
    if (!field.ValueIsDate())
        return QStringLiteral("\"%1\" is not a date. Enter a date such as %2.")
            .arg(field.Text(), oledate::Format(oledate::DatePart(oledate::Now()), p.ShortDateFormat));
    if (!von_date.ValueIsDate() || !bis_date.ValueIsDate() || bis_date.DateValue() >= von_date.DateValue())
        return {};
    const QString first = oledate::Format(von_date.DateValue(), p.ShortDateFormat);
    const QString last = oledate::Format(bis_date.DateValue(), p.ShortDateFormat);
    if (&field == &von_date)
        return QStringLiteral("The first day of the range, %1, comes after its last day, %2. "
                              "Enter a first day on or before %2.")
            .arg(first, last);
    return QStringLiteral("The last day of the range, %1, comes before its first day, %2. "
                          "Enter a last day on or after %2.")
        .arg(last, first);
}

bool Einstellungen::dateTaken(forms::DateControl& field)
{
    const QString problem = dateProblem(field);
    if (!problem.isEmpty()) {
        msgbox::MsgBox(problem, msgbox::vbExclamation | msgbox::vbOKOnly, prog().LanguageTexts[449]);
        return false;
    }
    (&field == &von_date ? prog().LastValidFromDate : prog().LastValidToDate) = field.DateValue();
    return true;
}

void Einstellungen::date_Entered(forms::DateControl& field)
{
    // Left for Cancel, for another window or for the field's own calendar:
    // nothing to say now; OK checks what the field holds.
    QWidget* next = QApplication::focusWidget();
    if (!next || !window()->isAncestorOf(next) || next == cmdcancel.widget() || QApplication::activePopupWidget())
        return;
    bool& typed = entered(field);
    if (!typed)
        return;
    typed = false;
    dateTaken(field);
}

void Einstellungen::date_Picked(forms::DateControl& field)
{
    entered(field) = false;
    dateTaken(field);
}

bool Einstellungen::rangeTaken()
{
    if (!Einträge_von_bis_Option.Value())
        return true;
    for (forms::DateControl* field : {&von_date, &bis_date})
        if (!dateTaken(*field)) {
            field->SetFocus();
            return false;
        }
    m_fromEntered = m_toEntered = false;
    return true;
}
