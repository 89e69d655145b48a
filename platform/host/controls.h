#pragma once
// The framework's controls of the plug-in host's dialog layer: the push
// button (plain or owner-drawn) and the static text.

#include "platform/host/window.h"

#include <QRect>

namespace host {

class DC;

// Button styles.
inline constexpr UINT BS_PUSHBUTTON = 0x0;
inline constexpr UINT BS_DEFPUSHBUTTON = 0x1;
inline constexpr UINT BS_OWNERDRAW = 0xB;
inline constexpr UINT BS_TYPEMASK = 0xF;

// Owner drawing.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_BUTTON;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    Window* hwndItem = nullptr;
    DC* hDC = nullptr;
    QRect rcItem;
};

class Button : public Window {
public:
    // The button as a child of the parent; a click sends WM_COMMAND with the
    // id and BN_CLICKED to the parent, lParam this button.
    bool Create(const QString& caption, UINT style, const QRect& rect, Window* parent, int id);
    UINT GetButtonStyle() const { return m_style; }
    void SetButtonStyle(UINT style, bool redraw = true);
    // Pressed (held down) as the user sees it.
    bool isPressed() const;

    // An owner-drawn button's face; nothing here.
    virtual void DrawItem(DRAWITEMSTRUCT* drawItem);
    // The drawing request an owner-drawn button gets for its present state.
    DRAWITEMSTRUCT drawRequest(DC& dc, UINT action) const;

protected:
    QWidget* makeWidget(QWidget* parent) override;
    void OnPaint(DC& dc) override;

private:
    UINT m_style = BS_PUSHBUTTON;
    UINT m_lastState = 0;
};

// SS_ styles.
inline constexpr UINT SS_LEFT = 0x0;
inline constexpr UINT SS_CENTER = 0x1;
inline constexpr UINT SS_RIGHT = 0x2;

class Static : public Window {
public:
    bool Create(const QString& text, UINT style, const QRect& rect, Window* parent, int id);

protected:
    void OnPaint(DC& dc) override;

private:
    UINT m_style = SS_LEFT;
};

} // namespace host
