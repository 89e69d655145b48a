/*
 * Wraps a Qt tab widget behind tab numbers from 0 and turns Qt's change signal into TabClick with
 * the number of the tab left. Only create() and the signal handler write m_current, so a click by
 * the user and a call of setTab() take the same path. Calls that take a tab number from outside
 * check it before they touch the widget.
 */
#include "platform/forms/tabcontrol.h"

#include "platform/errors/vberror.h"

#include <QTabBar>
#include <QTabWidget>

namespace forms {

TabControl::TabControl(Form* form, QString name, int tabs) : Control(form, std::move(name)), m_tabs(tabs) {}

QWidget* TabControl::create(QWidget* parent)
{
    m_current = 0;
    auto* t = new QTabWidget(parent);
    for (int i = 0; i < m_tabs; ++i)
        t->addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
    // Connected after the pages are added, so Qt's own choice of the first page raises no click.
    QObject::connect(t, &QTabWidget::currentChanged, t, [this](int index) {
        if (index < 0 || index == m_current)
            return;
        const int previous = m_current;
        // Stored before the call: on a move from 0 to 2 the handler gets 0 and reads 2 from Tab().
        m_current = index;
        if (TabClick)
            TabClick(int16_t(previous));
    });
    return t;
}

QWidget* TabControl::childHost(int page)
{
    return tabs() ? tabs()->widget(page) : nullptr;
}

QTabWidget* TabControl::tabs() { return static_cast<QTabWidget*>(widget()); }

void TabControl::check(int index) const
{
    if (index < 0 || index >= m_tabs)
        vb::Raise(380, Name(), QStringLiteral("Invalid property value"));
}

int TabControl::Tab()
{
    // create() sets m_current back to 0, so the widget is asked for before the field is read.
    widget();
    return m_current;
}

void TabControl::setTab(int index)
{
    check(index);
    if (tabs())
        tabs()->setCurrentIndex(index);
}

QString TabControl::TabCaption(int index)
{
    check(index);
    return tabs() ? tabs()->tabText(index) : QString();
}

void TabControl::setTabCaption(int index, const QString& caption)
{
    check(index);
    if (tabs())
        tabs()->setTabText(index, caption);
}

bool TabControl::TabVisible(int index)
{
    check(index);
    return tabs() && tabs()->isTabVisible(index);
}

void TabControl::setTabVisible(int index, bool visible)
{
    check(index);
    if (tabs())
        tabs()->setTabVisible(index, visible);
}

bool TabControl::TabEnabled(int index)
{
    check(index);
    return tabs() && tabs()->isTabEnabled(index);
}

void TabControl::setTabEnabled(int index, bool enabled)
{
    check(index);
    if (tabs())
        tabs()->setTabEnabled(index, enabled);
}

} // namespace forms
