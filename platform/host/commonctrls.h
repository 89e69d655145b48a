#pragma once
// Further controls of the plug-in host's dialog layer: the slider (track
// bar), the check box and the radio button, the one-line edit and the framed
// icon. Changes made by code send nothing.

#include "platform/host/window.h"

#include <QAbstractButton>
#include <QIcon>
#include <QRect>

namespace host {

// Track-bar messages and notifications (the scroll codes of WM_HSCROLL).
inline constexpr UINT TBM_GETPOS = WM_USER + 0;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
// Track-bar styles: a tick at every value below the channel.
inline constexpr UINT TBS_HORZ = 0x0000;
inline constexpr UINT TBS_AUTOTICKS = 0x0001;
inline constexpr unsigned SB_LINEUP = 0;
inline constexpr unsigned SB_LINELEFT = 0;
inline constexpr unsigned SB_LINEDOWN = 1;
inline constexpr unsigned SB_LINERIGHT = 1;
inline constexpr unsigned SB_PAGEUP = 2;
inline constexpr unsigned SB_PAGELEFT = 2;
inline constexpr unsigned SB_PAGEDOWN = 3;
inline constexpr unsigned SB_PAGERIGHT = 3;
inline constexpr unsigned SB_THUMBPOSITION = 4;
inline constexpr unsigned SB_THUMBTRACK = 5;
inline constexpr unsigned SB_TOP = 6;
inline constexpr unsigned SB_BOTTOM = 7;
inline constexpr unsigned SB_ENDSCROLL = 8;

// A horizontal slider. What the user does with it (mouse, keys) reaches the
// parent as WM_HSCROLL with the scroll code and the position in wParam and
// the slider in lParam; SB_ENDSCROLL follows when the user lets it go, and
// when the user lets go of the mouse button, after a drag of the thumb or a
// click on the track beside it, WM_NOTIFY with NM_RELEASEDCAPTURE.
class SliderCtrl : public Window {
public:
    bool Create(const QRect& rect, Window* parent, int id) { return Create(TBS_HORZ, rect, parent, id); }
    bool Create(UINT style, const QRect& rect, Window* parent, int id);
    void SetRange(int minimum, int maximum, bool redraw = false);
    // The steps of a page (a click beside the thumb, Page Up/Down) and of a
    // line (the arrow keys).
    void SetPageSize(int size);
    void SetLineSize(int size);
    void SetPos(int position);
    int GetPos() const;
    int GetRangeMin() const;
    int GetRangeMax() const;

protected:
    QWidget* makeWidget(QWidget* parent) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void notify(unsigned code);
    UINT m_style = TBS_HORZ;
    // The left button went down on the slider and is not yet let go.
    bool m_captured = false;
};

// BM_ messages of check boxes.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// A button with a check mark: a click sends WM_COMMAND with the id and
// BN_CLICKED to the parent.
class CheckButton : public Window {
public:
    bool Create(const QString& caption, const QRect& rect, Window* parent, int id);
    int GetCheck() const;
    void SetCheck(int check);

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The button's widget, its clicks told to the parent.
    QWidget* reportClicks(QAbstractButton* button);
};

// An automatic check box: a click toggles it.
class CheckBox : public CheckButton {
protected:
    QWidget* makeWidget(QWidget* parent) override;
};

// An automatic radio button: a click checks it and clears the other radio
// buttons of the same parent.
class RadioButton : public CheckButton {
protected:
    QWidget* makeWidget(QWidget* parent) override;
};

// A one-line edit.
class Edit : public Window {
public:
    bool Create(const QRect& rect, Window* parent, int id);
    void SetText(const QString& text);
    QString GetText() const;

protected:
    QWidget* makeWidget(QWidget* parent) override;
};

// A picture: an icon in the middle of its place, as large as the place
// allows up to 32 x 32, without a frame (nothing that looks like a button).
class IconStatic : public Window {
public:
    bool Create(const QIcon& icon, const QRect& rect, Window* parent, int id = -1);

protected:
    QWidget* makeWidget(QWidget* parent) override;

private:
    QIcon m_icon;
    QRect m_rect;
};

} // namespace host
