#pragma once
// The status bar with panels found by key or by number (from 1).

#include "platform/forms/form.h"

#include <QPixmap>

#include <deque>

class QLabel;

namespace forms {

class StatusBar : public Control {
public:
    class Panel {
    public:
        QString Key() const { return m_key; }
        QString Text() const;
        void setText(const QString& text);
        QPixmap Picture() const { return m_picture; }
        void setPicture(const QPixmap& picture);
        int Width() const;
        void setWidth(int twips);

    private:
        friend class StatusBar;
        QString m_key;
        QLabel* m_label = nullptr;
        QPixmap m_picture;
    };

    using Control::Control;
    // Design time: add a panel at the end.
    Panel& AddPanel(const QString& key, int widthTwips = 1500, const QString& text = {});
    // A missing key or number raises error 35601 "Element not found".
    Panel& Panels(const QString& key);
    Panel& Panels(int index);
    int PanelCount();

protected:
    QWidget* create(QWidget* parent) override;
    void release() override;

private:
    std::deque<Panel> m_panels;
};

} // namespace forms
