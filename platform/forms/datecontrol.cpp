#include "platform/forms/datecontrol.h"

#include "platform/errors/vberror.h"
#include "platform/forms/screen.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace forms {

// Runs a step that changes the value for the user (ChangedByUser() true).
template <class Step> void DateControl::changedByUser(Step&& step)
{
    const bool outer = m_byUser;
    m_byUser = true;
    try {
        step();
    } catch (...) {
        m_byUser = outer;
        throw;
    }
    m_byUser = outer;
}

QWidget* DateControl::create(QWidget* parent)
{
    m_format = QStringLiteral("dd.mm.yyyy");
    m_displayFormat = m_format;
    m_weekTitles = QStringLiteral("Sun,Mon,Tue,Wed,Thu,Fri,Sat,");
    m_raw.clear();
    m_date.reset();
    m_time = 0;
    m_dropDownWidth = 0;
    m_appearance = 1;
    m_borderStyle = 1;
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* e = new QLineEdit(frame);
    e->setObjectName(QStringLiteral("edit"));
    e->setFrame(false);
    e->setTextMargins(0, 0, 0, 0);
    auto* b = new QToolButton(frame);
    b->setArrowType(Qt::DownArrow);
    // As narrow as a list box's arrow, so that a full date fits the design width.
    b->setFixedWidth(13);
    b->setObjectName(QStringLiteral("dropDown"));
    layout->addWidget(e, 1);
    layout->addWidget(b);
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& text) {
        m_raw = text;
        m_date.reset();
        changedByUser([this] { changed(); });
    });
    QObject::connect(e, &QLineEdit::editingFinished, e, [this] { showText(); });
    QObject::connect(b, &QToolButton::clicked, b, [this] { dropDown(); });
    return frame;
}

int DateControl::widthForDates(const forms::Font& font)
{
    widget();
    QLineEdit* e = edit();
    const QFontMetrics metrics(font.toQFont());
    // The days 22 to 28 of every month: each month and weekday name with a
    // two-digit day.
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            widest = std::max(widest, metrics.horizontalAdvance(
                                          oledate::Format(oledate::DateSerial(2026, month, day), m_displayFormat)));
    // The edit keeps 2 pixels each side and a pixel for the cursor, the
    // frame and the drop-down button take the rest, and a pixel more allows
    // for a place between two pixels.
    const auto* frame = static_cast<QFrame*>(existing());
    const int button = frame->findChild<QToolButton*>(QStringLiteral("dropDown"))->minimumWidth();
    const QMargins margins = e->textMargins();
    const int pixels = widest + 2 * 2 + 1 + 1 + margins.left() + margins.right() + 2 * frame->frameWidth() + button;
    return toTwips(pixels);
}

QLineEdit* DateControl::edit()
{
    QWidget* w = widget();
    return w ? w->findChild<QLineEdit*>(QStringLiteral("edit")) : nullptr;
}

void DateControl::changed()
{
    if (Change)
        Change();
}

namespace {

// `day` at the time of day `time` (a fraction of a day), in the date type's
// own form: before 30 Dec 1899 the time counts away from zero.
oledate::Date atTimeOf(oledate::Date day, oledate::Date time)
{
    return day < 0 ? day - time : day + time;
}

} // namespace

std::optional<oledate::Date> DateControl::date() const
{
    if (m_date)
        return m_date;
    oledate::Date d = 0;
    if (!oledate::tryCDate(m_raw, d))
        return std::nullopt;
    // A day typed without a time keeps the control's time of day.
    return oledate::TimePart(d) == 0 ? atTimeOf(d, m_time) : d;
}

void DateControl::showText()
{
    QLineEdit* e = edit();
    if (!e)
        return;
    const std::optional<oledate::Date> d = date();
    const QString shown = d && !e->hasFocus() ? oledate::Format(*d, m_displayFormat) : m_raw;
    if (e->text() != shown)
        e->setText(shown);
    // A shown date reads from its start, also where the field is narrow.
    if (!e->hasFocus())
        e->setCursorPosition(0);
}

QVariant DateControl::Value()
{
    widget();
    const std::optional<oledate::Date> d = date();
    return d ? QVariant(*d) : QVariant(m_raw);
}

void DateControl::setValue(oledate::Date value)
{
    widget();
    // The control holds the whole value, its time of day included; the
    // formats show what they show of it.
    const QString text = oledate::Format(value, m_format);
    m_time = oledate::TimePart(value);
    if (text == m_raw && m_date == value)
        return;
    m_raw = text;
    m_date = value;
    showText();
    changed();
}

void DateControl::setValue(const QString& text)
{
    widget();
    if (text == m_raw && !m_date)
        return;
    const bool same = text == m_raw;
    m_raw = text;
    m_date.reset();
    showText();
    if (!same)
        changed();
}

bool DateControl::ValueIsDate()
{
    widget();
    return date().has_value();
}

oledate::Date DateControl::DateValue()
{
    widget();
    const std::optional<oledate::Date> d = date();
    if (!d)
        vb::Raise(13, Name());
    return *d;
}

QString DateControl::Text()
{
    QLineEdit* e = edit();
    return e ? e->text() : QString();
}

QString DateControl::Format()
{
    widget();
    return m_format;
}

void DateControl::setFormat(const QString& picture)
{
    widget();
    // The value keeps its date under the new entry format.
    const std::optional<oledate::Date> d = date();
    m_format = picture;
    if (d) {
        m_raw = oledate::Format(*d, m_format);
        m_date = d;
    }
    showText();
}

QString DateControl::DisplayFormat()
{
    widget();
    return m_displayFormat;
}

void DateControl::setDisplayFormat(const QString& picture)
{
    widget();
    m_displayFormat = picture;
    showText();
}

QString DateControl::WeekTitles()
{
    widget();
    return m_weekTitles;
}

void DateControl::setWeekTitles(const QString& titles)
{
    widget();
    m_weekTitles = titles;
}

int DateControl::DropDownWidth()
{
    widget();
    return m_dropDownWidth;
}

void DateControl::setDropDownWidth(int pixels)
{
    widget();
    m_dropDownWidth = pixels;
}

int DateControl::Appearance()
{
    widget();
    return m_appearance;
}

void DateControl::setAppearance(int appearance)
{
    if (!widget())
        return;
    m_appearance = appearance;
    static_cast<QFrame*>(existing())->setFrameShadow(appearance == 0 ? QFrame::Plain : QFrame::Sunken);
}

int DateControl::BorderStyle()
{
    widget();
    return m_borderStyle;
}

void DateControl::setBorderStyle(int style)
{
    if (!widget())
        return;
    m_borderStyle = style;
    static_cast<QFrame*>(existing())->setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void DateControl::pick(oledate::Date date)
{
    // A person picks a day; the time of day stays the control's.
    changedByUser([&] { setValue(atTimeOf(oledate::DatePart(date), m_time)); });
    raise(Click);
}

void DateControl::dropDown()
{
    QWidget* w = widget();
    if (!w)
        return;
    auto* popup = new QFrame(w, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* v = new QVBoxLayout(popup);
    v->setContentsMargins(2, 2, 2, 2);
    auto* titles = new QHBoxLayout;
    const QStringList names = m_weekTitles.split(u',');
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(i < names.size() ? names.at(i) : QString(), popup);
        l->setAlignment(Qt::AlignCenter);
        titles->addWidget(l, 1);
    }
    v->addLayout(titles);
    auto* cal = new QCalendarWidget(popup);
    cal->setFirstDayOfWeek(Qt::Sunday);
    cal->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    if (const std::optional<oledate::Date> d = date())
        cal->setSelectedDate(oledate::toQDate(*d));
    v->addWidget(cal);
    QObject::connect(cal, &QCalendarWidget::clicked, popup, [this, popup](QDate date) {
        popup->close();
        pick(oledate::fromQDate(date));
    });
    // The width asked for widens the calendar; it never cuts it.
    popup->setFixedWidth(std::max(m_dropDownWidth, popup->sizeHint().width()));
    popup->move(w->mapToGlobal(QPoint(0, w->height())));
    popup->show();
}

} // namespace forms
