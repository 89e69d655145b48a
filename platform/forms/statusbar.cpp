#include "platform/forms/statusbar.h"

#include "platform/errors/vberror.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace forms {

namespace {

// The bar's frame holds the panels in a strip of their own that is never
// narrower than the panels: in a bar too short for them they keep their
// widths and the ones past the right edge are cut off, where a layout of
// the bar's width would squeeze them on top of each other.
class PanelBar : public QFrame {
public:
    explicit PanelBar(QWidget* parent) : QFrame(parent), m_strip(new QWidget(this))
    {
        setFrameShape(QFrame::StyledPanel);
        auto* layout = new QHBoxLayout(m_strip);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addStretch(1);
        m_strip->installEventFilter(this);
    }

    QHBoxLayout* panels() const { return static_cast<QHBoxLayout*>(m_strip->layout()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        placeStrip();
    }

    // The panels changed their widths or came and went.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_strip && event->type() == QEvent::LayoutRequest)
            placeStrip();
        return QFrame::eventFilter(watched, event);
    }

private:
    void placeStrip()
    {
        const QRect room = contentsRect().adjusted(2, 1, -2, -1);
        const int width = std::max(room.width(), m_strip->layout()->minimumSize().width());
        m_strip->setGeometry(room.x(), room.y(), width, room.height());
    }

    QWidget* m_strip;
};

} // namespace

QString StatusBar::Panel::Text() const
{
    return m_label ? m_label->text() : QString();
}

void StatusBar::Panel::setText(const QString& text)
{
    if (m_label)
        m_label->setText(text);
}

void StatusBar::Panel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    if (!m_label)
        return;
    // The panel shows its picture and its text side by side.
    m_label->setTextFormat(Qt::PlainText);
    auto* holder = m_label->parentWidget()->findChild<QLabel*>(m_key + QStringLiteral("#picture"));
    if (picture.isNull()) {
        // Only the picture goes; the panel keeps its text.
        if (holder)
            holder->hide();
        return;
    }
    m_label->setProperty("plmHasPicture", true);
    if (!holder) {
        holder = new QLabel(m_label->parentWidget());
        holder->setObjectName(m_key + QStringLiteral("#picture"));
        auto* layout = static_cast<QHBoxLayout*>(m_label->parentWidget()->layout());
        layout->insertWidget(layout->indexOf(m_label), holder);
    }
    holder->setPixmap(picture.scaledToHeight(std::min(picture.height(), 16), Qt::SmoothTransformation));
    holder->show();
}

int StatusBar::Panel::Width() const
{
    return m_label ? toTwips(m_label->width()) : 0;
}

void StatusBar::Panel::setWidth(int twips)
{
    if (m_label)
        m_label->setFixedWidth(std::max(0, toPixels(twips)));
}

QWidget* StatusBar::create(QWidget* parent)
{
    m_panels.clear();
    auto* w = new PanelBar(parent);
    w->resize(400, 22);
    return w;
}

void StatusBar::release()
{
    for (auto& p : m_panels)
        p.m_label = nullptr;
}

StatusBar::Panel& StatusBar::AddPanel(const QString& key, int widthTwips, const QString& text)
{
    QWidget* w = widget();
    Panel& p = m_panels.emplace_back();
    p.m_key = key;
    if (w) {
        QHBoxLayout* layout = static_cast<PanelBar*>(w)->panels();
        auto* label = new QLabel(text, layout->parentWidget());
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setObjectName(key);
        layout->insertWidget(layout->count() - 1, label);
        p.m_label = label;
        p.setWidth(widthTwips);
    }
    return p;
}

StatusBar::Panel& StatusBar::Panels(const QString& key)
{
    widget();
    for (auto& p : m_panels)
        if (p.m_key.compare(key, Qt::CaseInsensitive) == 0)
            return p;
    vb::Raise(35601, Name(), QStringLiteral("Element not found"));
}

StatusBar::Panel& StatusBar::Panels(int index)
{
    widget();
    if (index < 1 || index > int(m_panels.size()))
        vb::Raise(35600, Name(), QStringLiteral("Index out of bounds"));
    return m_panels[std::size_t(index - 1)];
}

int StatusBar::PanelCount()
{
    widget();
    return int(m_panels.size());
}

} // namespace forms
