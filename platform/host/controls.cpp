/*
 * Implements the dialog layer's push button and static text, whose looks follow from their style
 * bits. Painting an owner-drawn button runs from OnPaint() through drawRequest(), which gathers
 * the present state, to DrawItem(), which a subclass overrides; other button types leave OnPaint()
 * at once. Static draws its own text through the DC.
 */
#include "platform/host/controls.h"

#include "platform/host/dc.h"
#include "platform/host/widgets_p.h"

namespace host {

bool Button::Create(const QString& caption, UINT style, const QRect& rect, Window* parent, int id)
{
    m_style = style;
    return createControl(parent, rect, id, caption);
}

QWidget* Button::makeWidget(QWidget* parent)
{
    auto* widget = new detail::ButtonWidget(this, parent);
    // The type is a number in the low four bits, not a set of flags: BS_OWNERDRAW (0xB) also
    // contains the bit of BS_DEFPUSHBUTTON, so the masked value is compared whole.
    widget->ownerDraw = (m_style & BS_TYPEMASK) == BS_OWNERDRAW;
    widget->setAutoDefault(false);
    QObject::connect(widget, &QPushButton::clicked, widget, [this] { notifyCommand(BN_CLICKED); });
    return widget;
}

void Button::SetButtonStyle(UINT style, bool redraw)
{
    m_style = style;
    if (auto* widget = dynamic_cast<detail::ButtonWidget*>(this->widget()))
        widget->ownerDraw = (style & BS_TYPEMASK) == BS_OWNERDRAW;
    if (redraw)
        Invalidate();
}

bool Button::isPressed() const
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget());
    return button && button->isDown();
}

void Button::DrawItem(DRAWITEMSTRUCT*) {}

// The result points to dc, so it must not be kept beyond the paint it was made for.
DRAWITEMSTRUCT Button::drawRequest(DC& dc, UINT action) const
{
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_BUTTON;
    d.CtlID = static_cast<UINT>(GetDlgCtrlID());
    d.itemAction = action;
    if (isPressed())
        d.itemState |= ODS_SELECTED;
    if (!IsWindowEnabled())
        d.itemState |= ODS_DISABLED;
    if (hasFocus())
        d.itemState |= ODS_FOCUS;
    d.hwndItem = const_cast<Button*>(this);
    d.hDC = &dc;
    d.rcItem = GetClientRect();
    return d;
}

void Button::OnPaint(DC& dc)
{
    if ((m_style & BS_TYPEMASK) != BS_OWNERDRAW)
        return;
    // The system tells an owner-drawn button of a focus change with a
    // focus-only drawing before any full one; the full one follows at once
    // here, as every paint draws the whole face.
    DRAWITEMSTRUCT d = drawRequest(dc, ODA_DRAWENTIRE);
    // XOR leaves the bits that changed: 0x0001 before and 0x0011 now gives 0x0010, a focus change.
    // m_lastState starts at 0, so a first paint with the focus counts as one too.
    if ((d.itemState ^ m_lastState) & ODS_FOCUS) {
        DRAWITEMSTRUCT focus = drawRequest(dc, ODA_FOCUS);
        DrawItem(&focus);
    }
    m_lastState = d.itemState;
    DrawItem(&d);
}

bool Static::Create(const QString& text, UINT style, const QRect& rect, Window* parent, int id)
{
    m_style = style;
    return createControl(parent, rect, id, text);
}

void Static::OnPaint(DC& dc)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const unsigned align = (m_style & 3) == SS_CENTER  ? DT_CENTER
                           : (m_style & 3) == SS_RIGHT ? DT_RIGHT
                                                       : DT_LEFT;
    // Without DT_SINGLELINE the DC wraps long text at word boundaries, and without DT_NOPREFIX it
    // takes "&" as a marker.
    dc.DrawText(GetWindowText(), GetClientRect(), align);
}

} // namespace host
