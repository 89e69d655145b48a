#pragma once
// The tab control: tabs numbered from 0, each with caption, visibility and
// enabled state; controls are put on a tab with setContainer(tab, index).

#include "platform/forms/form.h"

class QTabWidget;

namespace forms {

class TabControl : public Control {
public:
    TabControl(Form* form, QString name, int tabs);
    int Tabs() const { return m_tabs; }
    int Tab();
    // Makes the tab current; raises Click(PreviousTab) when it changes.
    void setTab(int index);
    QString TabCaption(int index);
    void setTabCaption(int index, const QString& caption);
    bool TabVisible(int index);
    void setTabVisible(int index, bool visible);
    bool TabEnabled(int index);
    void setTabEnabled(int index, bool enabled);

    std::function<void(int16_t PreviousTab)> TabClick;

protected:
    QWidget* create(QWidget* parent) override;
    QWidget* childHost(int page) override;

private:
    QTabWidget* tabs();
    void check(int index) const;
    int m_tabs;
    int m_current = 0;
};

} // namespace forms
