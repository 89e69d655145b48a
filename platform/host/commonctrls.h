#pragma once
// Further controls of the plug-in host's dialog layer: the slider (track
// bar) and the check box.

#include "platform/host/window.h"

#include <QRect>

namespace host {

// Track-bar messages and notifications (the scroll codes of WM_HSCROLL).
inline constexpr UINT TBM_GETPOS = WM_USER + 0;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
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
// the slider in lParam; SB_ENDSCROLL follows when the user lets it go.
// Changes made by code send nothing.
class SliderCtrl : public Window {
public:
    bool Create(const QRect& rect, Window* parent, int id);
    void SetRange(int minimum, int maximum, bool redraw = false);
    void SetPos(int position);
    int GetPos() const;
    int GetRangeMin() const;
    int GetRangeMax() const;

protected:
    QWidget* makeWidget(QWidget* parent) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void notify(unsigned code);
};

// BM_ messages of check boxes.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// An automatic check box: a click toggles it and sends WM_COMMAND with the
// id and BN_CLICKED to the parent.
class CheckBox : public Window {
public:
    bool Create(const QString& caption, const QRect& rect, Window* parent, int id);
    int GetCheck() const;
    void SetCheck(int check);

protected:
    QWidget* makeWidget(QWidget* parent) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace host
