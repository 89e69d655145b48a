#pragma once
// Window messages of the plug-in host's dialog layer: their numbers, the
// parameter types and the packing of two 16-bit halves, as the plug-ins
// expect them.

#include <QPoint>
#include <QString>

#include <cstdint>

namespace host {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_USER = 0x0400;
// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DC_HASDEFID = 0x534B;
// The host tells a plug-in the connected phone's name: lParam is a
// zero-terminated 8-bit text made with new char[] that the plug-in takes over
// and frees with delete[]; wParam is not read; the result is 0.
inline constexpr UINT WM_NEW_PHONE = WM_USER + 9;
// Registered messages are numbered from here on.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;

// Command ids and notifications.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT CBN_SELCHANGE = 1;

// WM_NOTIFY codes (NMHDR::code) of the common controls.
inline constexpr UINT NM_CLICK = 0u - 2u;
inline constexpr UINT NM_RELEASEDCAPTURE = 0u - 16u;
inline constexpr UINT TCN_SELCHANGE = 0u - 551u;

// Key codes.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;

// Mouse-message key state (wParam).
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;

constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high)
{
    return static_cast<WPARAM>((low & 0xFFFFu) | (high & 0xFFFFu) << 16);
}
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFFu) |
                                                    (static_cast<uint32_t>(high) & 0xFFFFu) << 16));
}
constexpr unsigned LOWORD(uintptr_t v)
{
    return static_cast<unsigned>(v & 0xFFFFu);
}
constexpr unsigned HIWORD(uintptr_t v)
{
    return static_cast<unsigned>((v >> 16) & 0xFFFFu);
}
// The point of a mouse message (signed client coordinates).
constexpr QPoint pointFromLParam(LPARAM l)
{
    return QPoint(static_cast<int16_t>(l & 0xFFFF),
                  static_cast<int16_t>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF));
}
inline LPARAM lParamFromPoint(const QPoint& p)
{
    return MAKELPARAM(p.x(), p.y());
}

// RegisterWindowMessage: one number per name for the whole process, the same
// for names that differ only in case, from 0xC000 on; 0 for an empty name.
UINT RegisterWindowMessage(const QString& name);

// One message as PreTranslateMessage sees it.
class Window;
struct MSG {
    Window* hwnd = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// What WM_NOTIFY's lParam points at: the control, its id and the code.
struct NMHDR {
    Window* hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    UINT code = 0;
};

// NM_CLICK of a list: the row clicked, -1 when the click was on no row.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
};

} // namespace host
