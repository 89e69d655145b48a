#include "platform/forms/datecontrol.h"

#include "platform/errors/vberror.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace forms {

namespace {

// Picture tokens: d, dd, m, mm, yy, yyyy (any case); the rest is literal.
struct Token {
    char kind; // 'd', 'm', 'y' or 0 for a literal
    int width; // 1 or 2 (d, m), 2 or 4 (y)
    QChar literal;
};

std::vector<Token> tokenize(const QString& picture)
{
    std::vector<Token> out;
    for (int i = 0; i < picture.size();) {
        const QChar c = picture.at(i).toLower();
        if (c == u'd' || c == u'm' || c == u'y') {
            int n = 1;
            while (i + n < picture.size() && picture.at(i + n).toLower() == c)
                ++n;
            const int width = c == u'y' ? (n >= 3 ? 4 : 2) : std::min(n, 2);
            out.push_back({char(c.unicode()), width, {}});
            i += n;
        } else {
            out.push_back({0, 0, picture.at(i)});
            ++i;
        }
    }
    return out;
}

} // namespace

QString formatDatePicture(oledate::Date date, const QString& picture)
{
    const QDate d = oledate::toQDate(date);
    QString out;
    for (const Token& t : tokenize(picture)) {
        switch (t.kind) {
        case 'd': out += t.width == 2 ? QStringLiteral("%1").arg(d.day(), 2, 10, QChar(u'0')) : QString::number(d.day()); break;
        case 'm':
            out += t.width == 2 ? QStringLiteral("%1").arg(d.month(), 2, 10, QChar(u'0')) : QString::number(d.month());
            break;
        case 'y':
            out += t.width == 4 ? QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'))
                                : QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar(u'0'));
            break;
        default: out += t.literal;
        }
    }
    return out;
}

oledate::Date parseDatePicture(const QString& text, const QString& picture, bool* ok)
{
    *ok = false;
    const QString s = text.trimmed();
    int pos = 0;
    int day = -1, month = -1, year = -1;
    for (const Token& t : tokenize(picture)) {
        if (t.kind == 0) {
            if (pos >= s.size() || s.at(pos) != t.literal)
                return 0;
            ++pos;
            continue;
        }
        const int maxDigits = t.kind == 'y' ? t.width : 2;
        int n = 0, v = 0;
        while (pos < s.size() && n < maxDigits && s.at(pos).isDigit()) {
            v = v * 10 + s.at(pos).digitValue();
            ++pos;
            ++n;
        }
        if (n == 0 || (t.kind == 'y' && n != t.width))
            return 0;
        if (t.kind == 'd')
            day = v;
        else if (t.kind == 'm')
            month = v;
        else
            year = t.width == 2 ? (v < 30 ? 2000 + v : 1900 + v) : v;
    }
    if (pos != s.size() || day < 0 || month < 0 || year < 0)
        return 0;
    const QDate d(year, month, day);
    if (!d.isValid() || year < 100)
        return 0;
    *ok = true;
    return oledate::fromQDate(d);
}

QWidget* DateControl::create(QWidget* parent)
{
    m_format = QStringLiteral("dd.mm.yyyy");
    m_displayFormat = m_format;
    m_weekTitles = QStringLiteral("Sun,Mon,Tue,Wed,Thu,Fri,Sat,");
    m_raw.clear();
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
    auto* b = new QToolButton(frame);
    b->setArrowType(Qt::DownArrow);
    b->setObjectName(QStringLiteral("dropDown"));
    layout->addWidget(e, 1);
    layout->addWidget(b);
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& text) {
        m_raw = text;
        changed();
    });
    QObject::connect(e, &QLineEdit::editingFinished, e, [this] { showText(); });
    QObject::connect(b, &QToolButton::clicked, b, [this] { dropDown(); });
    return frame;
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

void DateControl::showText()
{
    QLineEdit* e = edit();
    if (!e)
        return;
    bool ok = false;
    const oledate::Date d = parseDatePicture(m_raw, m_format, &ok);
    const QString shown = ok && !e->hasFocus() ? formatDatePicture(d, m_displayFormat) : m_raw;
    if (e->text() != shown)
        e->setText(shown);
}

QVariant DateControl::Value()
{
    widget();
    bool ok = false;
    const oledate::Date d = parseDatePicture(m_raw, m_format, &ok);
    return ok ? QVariant(d) : QVariant(m_raw);
}

void DateControl::setValue(oledate::Date date)
{
    setValue(formatDatePicture(date, Format()));
}

void DateControl::setValue(const QString& text)
{
    widget();
    if (text == m_raw)
        return;
    m_raw = text;
    showText();
    changed();
}

bool DateControl::ValueIsDate()
{
    widget();
    bool ok = false;
    parseDatePicture(m_raw, m_format, &ok);
    return ok;
}

oledate::Date DateControl::DateValue()
{
    widget();
    bool ok = false;
    const oledate::Date d = parseDatePicture(m_raw, m_format, &ok);
    if (!ok)
        vb::Raise(13, Name());
    return d;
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
    bool ok = false;
    const oledate::Date d = parseDatePicture(m_raw, m_format, &ok);
    m_format = picture;
    if (ok)
        m_raw = formatDatePicture(d, m_format);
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

void DateControl::setDropDownWidth(int twips)
{
    widget();
    m_dropDownWidth = twips;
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
    setValue(date);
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
    bool ok = false;
    const oledate::Date d = parseDatePicture(m_raw, m_format, &ok);
    if (ok)
        cal->setSelectedDate(oledate::toQDate(d));
    v->addWidget(cal);
    QObject::connect(cal, &QCalendarWidget::clicked, popup, [this, popup](QDate date) {
        popup->close();
        pick(oledate::fromQDate(date));
    });
    if (m_dropDownWidth > 0)
        popup->setFixedWidth(toPixels(m_dropDownWidth));
    popup->move(w->mapToGlobal(QPoint(0, w->height())));
    popup->show();
}

} // namespace forms
