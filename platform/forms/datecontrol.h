#pragma once
// The date entry control: a text field that may hold a date or text not yet
// finished, with an entry format (Format) shown while editing, a display
// format (DisplayFormat) shown otherwise, and a drop-down calendar whose
// weekday captions are a comma list (Sunday first).

#include "platform/forms/form.h"
#include "platform/oledate/oledate.h"

#include <QStringList>
#include <QVariant>

class QLineEdit;
class QToolButton;

namespace forms {

class DateControl : public Control {
public:
    using Control::Control;

    // The date when the text reads as one in the entry format, else the text.
    QVariant Value();
    void setValue(oledate::Date date);
    // A date text: kept as typed; it counts as a date when it reads as one.
    void setValue(const QString& text);
    // The "is a date" test of the value.
    bool ValueIsDate();
    oledate::Date DateValue(); // raises 13 when the value is no date
    QString Text();

    // Pictures of d, dd, m, mm, yy, yyyy and literal characters.
    QString Format();
    void setFormat(const QString& picture);
    QString DisplayFormat();
    void setDisplayFormat(const QString& picture);
    QString WeekTitles();
    void setWeekTitles(const QString& titles);
    int DropDownWidth();
    void setDropDownWidth(int twips);
    int Appearance();
    void setAppearance(int appearance);
    int BorderStyle();
    void setBorderStyle(int style);

    // Change: the value changed (typed or set); Click: a date picked from the calendar.
    std::function<void()> Change;

    // Pick a date from the drop-down, as a person's click would.
    void pick(oledate::Date date);

protected:
    QWidget* create(QWidget* parent) override;

private:
    QLineEdit* edit();
    void changed();
    void showText();
    void dropDown();

    QString m_format;
    QString m_displayFormat;
    QString m_weekTitles;
    QString m_raw; // what was typed or set
    int m_dropDownWidth = 0;
    int m_appearance = 1;
    int m_borderStyle = 1;
    bool m_internal = false;
};

// Format a date by a date picture, and read a text by one (nullopt-like: ok false).
QString formatDatePicture(oledate::Date date, const QString& picture);
oledate::Date parseDatePicture(const QString& text, const QString& picture, bool* ok);

} // namespace forms
