#pragma once
// The common controls the ring-tone pages use, over Qt widgets: the tab
// control, the report list, the drop-down list, radio buttons and check
// boxes, one-line edits, framed icons and the volume track bar. Each tells its parent of what the user
// does with WM_COMMAND, its id and a notification code; changes made by code
// send nothing.

#include "platform/host/window.h"

#include <QIcon>
#include <QRect>
#include <QStringList>

#include <vector>

namespace sonaris {

// Notification codes (the high word of WM_COMMAND's wParam).
inline constexpr unsigned NC_CLICK = 0x10;         // a list row or a button clicked
inline constexpr unsigned NC_SELCHANGE = 0x11;     // tab or drop-down selection changed
inline constexpr unsigned NC_RELEASEDCAPTURE = 0x12; // the track bar let go

// A control made by its class's widget.
class Control : public host::Window {
protected:
    // The widget as a child of the parent at the rectangle; false without
    // a parent window.
    bool place(const QRect& rect, host::Window* parent, int id, const QString& text = {});
};

// A tab control: the tabs along the top, the pages as its children below.
class TabCtrl : public Control {
public:
    bool Create(const QRect& rect, host::Window* parent, int id);
    void InsertItem(int index, const QString& text);
    int GetCurSel() const;
    void SetCurSel(int index);
    // Changes the caption of a tab.
    void SetItemText(int index, const QString& text);
    // The height of the tab row in pixels.
    int tabHeight() const;

protected:
    QWidget* makeWidget(QWidget* parent) override;
};

// A report-style list with single selection and full-row highlight.
class ListCtrl : public Control {
public:
    bool Create(const QRect& rect, host::Window* parent, int id);
    void SetHeaderVisible(bool visible);
    void InsertColumn(int column, const QString& heading, int width, bool centred = false);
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
    // The row of the last click; -1 when the click was not on a row.
    int clickedRow() const { return m_clicked; }
    // What a click on a row does: the row becomes the clicked one and the
    // parent hears of it.
    void clickRow(int row);

protected:
    QWidget* makeWidget(QWidget* parent) override;

private:
    std::vector<QIcon> m_images;
    int m_clicked = -1;
};

// A drop-down list.
class ComboBox : public Control {
public:
    bool Create(const QRect& rect, host::Window* parent, int id);
    void ResetContent();
    int AddString(const QString& text);
    int GetCount() const;
    int GetCurSel() const;
    void SetCurSel(int index);
    QString GetLBText(int index) const;
    // What the user's choice does: the selection and the parent's notice.
    void choose(int index);

protected:
    QWidget* makeWidget(QWidget* parent) override;
};

// A radio button (one group per parent) or a check box.
class OptionButton : public Control {
public:
    enum class Kind { Radio, Check };
    bool Create(Kind kind, const QString& caption, const QRect& rect, host::Window* parent, int id);
    int GetCheck() const;
    void SetCheck(int check);
    // What the user's click does: the check changes and the parent hears of it.
    void click();

protected:
    QWidget* makeWidget(QWidget* parent) override;

private:
    Kind m_kind = Kind::Check;
};

// A one-line edit.
class Edit : public Control {
public:
    bool Create(const QRect& rect, host::Window* parent, int id);
    void SetText(const QString& text);
    QString GetText() const;

protected:
    QWidget* makeWidget(QWidget* parent) override;
};

// An icon in a framed box.
class Picture : public Control {
public:
    bool Create(const QIcon& icon, const QRect& rect, host::Window* parent, int id = -1);

protected:
    QWidget* makeWidget(QWidget* parent) override;

private:
    QIcon m_icon;
};

// A horizontal track bar with a tick at every value.
class TrackBar : public Control {
public:
    bool Create(const QRect& rect, host::Window* parent, int id);
    void SetRange(int low, int high);
    void SetPos(int position);
    int GetPos() const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    // The user drags the thumb to a position and lets go.
    void dragTo(int position);

protected:
    QWidget* makeWidget(QWidget* parent) override;
};

} // namespace sonaris
