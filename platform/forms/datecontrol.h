#pragma once
// The date entry control: a text field that may hold a date or text not yet
// finished, with an entry format (Format) shown while editing, a display
// format (DisplayFormat) shown otherwise, and a drop-down calendar whose
// weekday captions are a comma list (Sunday first). Both formats are date
// pictures of oledate::Format; typed text counts as a date when the user's
// locale reads it as one (oledate::tryCDate). A date set by code keeps its
// day and its time of day whatever the formats and the locale make of its
// text; a day typed or picked without a time keeps the control's time of day.

#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/oledate/oledate.h"

#include <QStringList>
#include <QVariant>

#include <optional>

class QLineEdit;
class QToolButton;

namespace forms {

class DateControl : public Control {
public:
    using Control::Control;

    // The date when the value is one, else the text.
    QVariant Value();
    void setValue(oledate::Date date);
    // A date text: kept as typed; it counts as a date when it reads as one.
    void setValue(const QString& text);
    // The "is a date" test of the value.
    bool ValueIsDate();
    oledate::Date DateValue(); // raises 13 when the value is no date
    QString Text();

    // Date pictures (oledate::Format).
    QString Format();
    void setFormat(const QString& picture);
    QString DisplayFormat();
    void setDisplayFormat(const QString& picture);
    QString WeekTitles();
    void setWeekTitles(const QString& titles);
    // The drop-down calendar's width in pixels, as the control measures it
    // (0: as wide as the calendar needs); never narrower than it needs.
    int DropDownWidth();
    void setDropDownWidth(int pixels);
    int Appearance();
    void setAppearance(int appearance);
    int BorderStyle();
    void setBorderStyle(int style);

    // Change: the value changed (typed or set); Click: a date picked from the calendar.
    std::function<void()> Change;
    // While Change runs: the user changed the value, by a key typed or a date
    // picked (an entry may be unfinished); false for a value set by code.
    bool ChangedByUser() const { return m_byUser; }

    // The width (twips) that shows every date of the display format whole
    // in `font`.
    int widthForDates(const forms::Font& font);

    // Pick a date from the drop-down, as a person's click would.
    void pick(oledate::Date date);

protected:
    QWidget* create(QWidget* parent) override;

private:
    QLineEdit* edit();
    void changed();
    template <class Step> void changedByUser(Step&& step);
    void showText();
    void dropDown();
    std::optional<oledate::Date> date() const;

    QString m_format;
    QString m_displayFormat;
    QString m_weekTitles;
    QString m_raw;                       // what was typed or set
    std::optional<oledate::Date> m_date; // the date set by code, while the text is unchanged
    oledate::Date m_time = 0;            // the time of day of the last date set by code
    int m_dropDownWidth = 0;
    int m_appearance = 1;
    int m_borderStyle = 1;
    bool m_byUser = false;
};

} // namespace forms
