#include "platform/forms/statusbar.h"

#include "platform/errors/vberror.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace forms {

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
    // Picture and text side by side, as the original panel shows them.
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
    auto* w = new QFrame(parent);
    w->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    layout->addStretch(1);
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
        auto* label = new QLabel(text, w);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setObjectName(key);
        auto* layout = static_cast<QHBoxLayout*>(w->layout());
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
