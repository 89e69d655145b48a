#pragma once
// The host's controls that show a list to choose from: the tab control, the
// report list and the drop-down list. What the user chooses reaches the
// parent as the controls' standard notifications; changes made by code send
// nothing.

#include "platform/host/window.h"

#include <QIcon>
#include <QRect>

#include <vector>

namespace host {

// A tab control: the tabs along the top, the pages as its children below.
// A tab the user chooses sends WM_NOTIFY with TCN_SELCHANGE.
class TabCtrl : public Window {
public:
    bool Create(const QRect& rect, Window* parent, int id);
    void InsertItem(int index, const QString& text);
    int GetCurSel() const;
    void SetCurSel(int index);
    // Changes the caption of a tab.
    void SetItemText(int index, const QString& text);

protected:
    QWidget* makeWidget(QWidget* parent) override;
};

// A report-style list with single selection and full-row highlight. A click
// sends WM_NOTIFY with NM_CLICK (an NMITEMACTIVATE naming the row).
class ListCtrl : public Window {
public:
    bool Create(const QRect& rect, Window* parent, int id);
    void SetHeaderVisible(bool visible);
    void InsertColumn(int column, const QString& heading, int width, bool centred = false);
    // The row icons, by image number.
    void SetImages(std::vector<QIcon> images) { m_images = std::move(images); }
    int InsertItem(int row, const QString& text, int image);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    void SetItemImage(int row, int image);
    int GetItemImage(int row) const;
    void SetItemSelected(int row, bool selected);
    bool IsItemSelected(int row) const;
    int GetItemCount() const;
    void DeleteAllItems();

protected:
    QWidget* makeWidget(QWidget* parent) override;

private:
    void clickRow(int row);
    std::vector<QIcon> m_images;
};

// A drop-down list. A choice of the user sends WM_COMMAND with CBN_SELCHANGE.
class ComboBox : public Window {
public:
    bool Create(const QRect& rect, Window* parent, int id);
    void ResetContent();
    int AddString(const QString& text);
    int GetCount() const;
    int GetCurSel() const;
    void SetCurSel(int index);
    QString GetLBText(int index) const;

protected:
    QWidget* makeWidget(QWidget* parent) override;
};

} // namespace host
