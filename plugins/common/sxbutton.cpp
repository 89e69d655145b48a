/*
 * Draws a push button from the images, colours and positions its setters store, and turns a held
 * left mouse button into repeated messages to the parent. The look setters ask for a redraw, and
 * DrawItem reads what they stored at the next paint. An icon and a pair of bitmaps replace one
 * another. For auto-repeat the message name must be set before the press: OnLButtonDown registers
 * it and starts the timer, OnTimer posts it, and OnLButtonUp stops the timer.
 */
#include "plugins/common/sxbutton.h"

#include "platform/host/services.h"
#include "platform/resources/modules.h"

#include <algorithm>

using namespace host;

CSXButton::CSXButton()
{
    onMessage(WM_LBUTTONDOWN, [this](WPARAM w, LPARAM l) {
        OnLButtonDown(static_cast<UINT>(w), pointFromLParam(l));
        return LRESULT(0);
    });
    onMessage(WM_LBUTTONUP, [this](WPARAM w, LPARAM l) {
        OnLButtonUp(static_cast<UINT>(w), pointFromLParam(l));
        return LRESULT(0);
    });
    onMessage(WM_TIMER, [this](WPARAM w, LPARAM) {
        OnTimer(w);
        return LRESULT(0);
    });
}

CSXButton::~CSXButton()
{
    m_hIcon = QImage();
    m_hBitmap = QImage();
    m_hBitmapDisabled = QImage();
}

void CSXButton::Redraw()
{
    // The setters may run before the window is created; the values are then just stored for the
    // first paint.
    if (IsWindow())
        Invalidate(true);
}

int CSXButton::SetIcon(unsigned id, int cx, int cy)
{
    // The earlier icon goes before the new one is looked up, so a failed load returns 0 with no
    // icon set.
    m_hIcon = QImage();
    const resources::HMODULE module = resources::FindResourceHandle(resources::RT_GROUP_ICON, id);
    QImage icon = module ? LoadIconImage(module, id, cx, cy) : QImage();
    if (icon.isNull())
        return 0;
    m_hIcon = std::move(icon);
    m_nImageWidth = cx;
    m_nImageHeight = cy;
    m_hBitmap = QImage();
    m_hBitmapDisabled = QImage();
    Redraw();
    return 1;
}

int CSXButton::SetBitmap(unsigned id, int cx, int cy)
{
    return SetBitmapCommon(id, cx, cy, 0, 0);
}

int CSXButton::SetMaskedBitmap(unsigned id, int cx, int cy, COLORREF mask)
{
    return SetBitmapCommon(id, cx, cy, mask, 1);
}

int CSXButton::SetBitmapCommon(unsigned id, int cx, int cy, COLORREF mask, int useMask)
{
    const resources::HMODULE module = resources::FindResourceHandle(resources::RT_BITMAP, id);
    // Makes one face, and runs twice because the mask colour becomes the button face colour in the
    // normal picture and white in the disabled one. Without a mask both faces come out alike. A
    // missing module or a size of zero or less gives a null image.
    const auto made = [&](COLORREF target) {
        if (!module || cx <= 0 || cy <= 0)
            return QImage();
        const QImage bitmap = CreateMappedBitmap(
            module, id, useMask ? std::optional(std::make_pair(mask, target)) : std::nullopt);
        return bitmap.isNull() ? bitmap
                               : bitmap.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    m_hBitmap = made(GetSysColor(COLOR_BTNFACE));
    m_hBitmapDisabled = made(RGB(255, 255, 255));
    // Both faces are needed. An icon set earlier is dropped only past this check, so it survives a
    // failure here.
    if (m_hBitmap.isNull() || m_hBitmapDisabled.isNull())
        return 0;
    m_nImageWidth = cx;
    m_nImageHeight = cy;
    m_hIcon = QImage();
    Redraw();
    return 1;
}

void CSXButton::SetColorTab(COLORREF color)
{
    m_bColorTab = 1;
    m_crColorTab = color;
    Redraw();
}

int CSXButton::SetDefaultButton(int isDefault)
{
    // The owner, where there is one, is told of the default button in preference to the parent.
    if (Window* target = GetOwner() ? GetOwner() : GetParent())
        target->SendMessage(DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    const int previous = std::exchange(m_bDefault, isDefault);
    Redraw();
    return previous;
}

// A layout setter: the new value, the layout it belongs to, a redraw; the
// previous value.
template <class T> T CSXButton::setLayout(T& member, T value, int autoPosition)
{
    m_bAutoPosition = autoPosition;
    const T previous = std::exchange(member, value);
    Redraw();
    return previous;
}

int CSXButton::SetImageOffset(int offset)
{
    return setLayout(m_nImageOffset, offset, 1);
}

int CSXButton::SetTextOffset(int offset)
{
    return setLayout(m_nTextOffset, offset, 1);
}

QPoint CSXButton::SetImagePos(QPoint position)
{
    return setLayout(m_ptImagePos, position, 0);
}

QPoint CSXButton::SetTextPos(QPoint position)
{
    return setLayout(m_ptTextPos, position, 0);
}

int CSXButton::HasImage() const
{
    return (!m_hIcon.isNull() || !m_hBitmap.isNull()) ? 1 : 0;
}

void CSXButton::SetMessageNameLeftButtonDown(const QString& name)
{
    m_bNotify = name.isEmpty() ? 0 : 1;
    if (!name.isEmpty())
        m_strMessageName = name;
}

void CSXButton::SetIntervalNotifyLeftButtonDown(int32_t milliseconds)
{
    m_nInterval = milliseconds;
    // Only a running timer is set anew; otherwise the interval waits for the next press. Zero or a
    // negative interval becomes 1 millisecond.
    if (m_nTimer)
        m_nTimer = SetTimer(m_nTimerId, static_cast<UINT>(std::max(milliseconds, 1)));
}

void CSXButton::CheckPointForCentering(QPoint& point, int width, int height) const
{
    const QRect client = GetClientRect();
    // A coordinate of -1 means centred on that axis, each axis by itself. An image 32 wide in a
    // client area 80 wide lands at 24; a text wider than the area gets a negative start.
    if (point.x() == -1)
        point.setX((client.width() - width) / 2);
    if (point.y() == -1)
        point.setY((client.height() - height) / 2);
}

void CSXButton::DrawItem(DRAWITEMSTRUCT* d)
{
    DC& dc = *d->hDC;
    QRect r = d->rcItem;
    const UINT state = d->itemState;
    const bool pressed = state & ODS_SELECTED;
    const bool disabled = state & ODS_DISABLED;
    const bool focusOnly = d->itemAction == ODA_FOCUS;
    const int shift = pressed ? 1 : 0;
    const unsigned drawFlags = disabled ? DSS_DISABLED : DSS_NORMAL;
    // A default button's face shrinks by one pixel on each side, which leaves room for the black
    // frame drawn on the full rectangle.
    if (m_bDefault)
        r.adjust(1, 1, -1, -1);
    // A focus-only call leaves the face, image and caption as they are and goes straight to the
    // focus rectangle.
    if (!focusOnly) {
        if (m_bDefault) {
            dc.SelectPen(1, RGB(0, 0, 0));
            dc.FrameRectangle(d->rcItem);
        }
        dc.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        if (m_bColorTab) {
            dc.SelectPen(1, m_crColorTab);
            const int left = r.left() + 1 + shift;
            const int top = r.top() + 1 + shift;
            // Eight rows, each ending one pixel further left than the one above, form a triangle
            // in the top left corner: row 0 runs towards left + 7, row 7 towards left.
            for (int k = 0; k < 8; ++k) {
                dc.MoveTo(left, top + k);
                dc.LineTo(left + 7 - k, top + k);
            }
        }
        const QString caption = GetWindowText();
        if (HasImage()) {
            // In the automatic layout an image alone is centred both ways; beside a caption it
            // starts at the image offset and is centred only in height.
            QPoint at = m_bAutoPosition
                            ? (caption.isEmpty() ? QPoint(-1, -1) : QPoint(m_nImageOffset + r.left(), -1))
                            : m_ptImagePos;
            CheckPointForCentering(at, m_nImageWidth, m_nImageHeight);
            // The pressed shift comes after centring, since adding it earlier would turn the -1
            // mark into 0.
            at += QPoint(shift, shift);
            const QImage& image = !m_hIcon.isNull() ? m_hIcon : (disabled ? m_hBitmapDisabled : m_hBitmap);
            dc.DrawStateImage(at, QSize(m_nImageWidth, m_nImageHeight), image, drawFlags);
        }
        if (!caption.isEmpty()) {
            const QSize extent = dc.GetTextExtent(caption);
            QPoint at;
            if (m_bAutoPosition && HasImage()) {
                const int client = GetClientRect().width();
                // The caption is centred in the room right of the image. With a client width of
                // 100, offsets 8 and 4, an image 16 wide and a text 40 wide, spare is 32 and the
                // text starts at 8 + 16 + 16 + 4 = 44. A text too long gives spare 0 and starts at
                // 28.
                const int spare =
                    std::max(0, client - m_nTextOffset - m_nImageWidth - m_nImageOffset - extent.width());
                at = QPoint(m_nTextOffset + spare / 2 + m_nImageWidth + m_nImageOffset, -1);
            } else if (m_bAutoPosition) {
                at = QPoint(-1, -1);
            } else {
                at = m_ptTextPos;
            }
            // Noted now because centring overwrites the -1; a caption centred in height is then
            // raised by one pixel.
            const bool centredY = at.y() == -1;
            CheckPointForCentering(at, extent.width(), extent.height());
            at += QPoint(shift, shift);
            if (centredY)
                at.ry() -= 1;
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc.DrawStateText(at, caption, DST_PREFIXTEXT | drawFlags);
        }
    }
    // Reached when the focus bit differs from the last draw, whether gained or lost, or when a
    // full repaint finds the button focused. A disabled button gets no rectangle.
    if (!disabled && (((state ^ m_nLastState) & ODS_FOCUS) || (!focusOnly && (state & ODS_FOCUS)))) {
        // The inset is 3 pixels, less on a small face: a height of 24 gives 3, a height of 8 gives
        // 2.
        const int inset = std::min(3, std::min(r.width(), r.height()) / 4);
        dc.DrawFocusRect(r.adjusted(inset, inset, -inset, -inset));
    }
    m_nLastAction = d->itemAction;
    // Stored last, because the focus test above needs the state of the previous draw.
    m_nLastState = state;
}

bool CSXButton::PreTranslateMessage(MSG* msg)
{
    // Return acts as a click on this button: the parent gets WM_COMMAND with its id and
    // notification code 0. The key goes no further, even without a parent; a button with id 0
    // leaves it to the base class.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && GetDlgCtrlID() != 0) {
        if (Window* parent = GetParent())
            parent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), 0),
                                reinterpret_cast<LPARAM>(this));
        return true;
    }
    return Button::PreTranslateMessage(msg);
}

void CSXButton::OnLButtonDown(UINT, QPoint)
{
    if (m_bNotify) {
        // The name is registered at the first press that needs it, and later presses reuse the
        // number.
        if (m_nMessage == 0)
            m_nMessage = RegisterWindowMessage(m_strMessageName);
        m_nTimer = SetTimer(m_nTimerId, static_cast<UINT>(std::max(m_nInterval, 1)));
    }
    Default();
}

void CSXButton::OnTimer(uintptr_t id)
{
    // Only the auto-repeat timer posts, so the first message comes one interval after the press,
    // not with it.
    if (id == m_nTimerId)
        if (Window* parent = GetParent())
            parent->PostMessage(m_nMessage, 0, 0);
    Default();
}

void CSXButton::OnLButtonUp(UINT, QPoint)
{
    KillTimer(m_nTimerId);
    // Zero marks the timer as stopped, so that a later interval change does not start it again.
    m_nTimer = 0;
    Default();
}
