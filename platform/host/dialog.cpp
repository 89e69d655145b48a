/*
 * Builds a live window from a dialog template and turns its keys into results. Create scales the
 * template to pixels, makes the window, sets its font, makes the controls in template order and
 * then calls OnInitDialog. Each control goes to the object bound to its id, or else to a new one
 * kept in m_owned. Return and Escape are sent as WM_COMMAND, which DefWindowProc hands to OnOK or
 * OnCancel; by default these store a result and hide the window.
 */
#include "platform/host/dialog.h"

#include <QFontMetrics>

namespace host {

namespace {

// Windows' dialog base units: the average width of the letters, rounded,
// and the font's height.
QSize baseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing the 52 letters' width by 26 gives twice the average, so adding 1 before halving
    // rounds it: 340 pixels give 13, then 14 / 2 = 7, for a true average of 6.5.
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

// A control of the template made by a window object of its kind.
bool createAs(Window* control, Dialog* dialog, const DialogControl& spec, const QRect& pixels)
{
    // A bound object arrives as a plain Window, so the cast checks that its class fits the
    // template's kind; a mismatch returns false. Custom takes a Window of any class.
    switch (spec.kind) {
    case DialogControl::Kind::Button:
        if (auto* button = dynamic_cast<Button*>(control))
            return button->Create(spec.text, spec.style, pixels, dialog, spec.id);
        return false;
    case DialogControl::Kind::Static:
        if (auto* label = dynamic_cast<Static*>(control))
            return label->Create(spec.text, spec.style, pixels, dialog, spec.id);
        return false;
    case DialogControl::Kind::Custom: return control->CreateChild(dialog, pixels, spec.id, spec.text);
    case DialogControl::Kind::Slider:
        if (auto* slider = dynamic_cast<SliderCtrl*>(control))
            return slider->Create(pixels, dialog, spec.id);
        return false;
    case DialogControl::Kind::CheckBox:
        if (auto* box = dynamic_cast<CheckBox*>(control))
            return box->Create(spec.text, pixels, dialog, spec.id);
        return false;
    }
    return false;
}

std::unique_ptr<Window> makeOwned(DialogControl::Kind kind)
{
    switch (kind) {
    case DialogControl::Kind::Button: return std::make_unique<Button>();
    case DialogControl::Kind::Static: return std::make_unique<Static>();
    case DialogControl::Kind::Custom: return std::make_unique<Window>();
    case DialogControl::Kind::Slider: return std::make_unique<SliderCtrl>();
    case DialogControl::Kind::CheckBox: return std::make_unique<CheckBox>();
    }
    return nullptr;
}

} // namespace

Dialog::Dialog(DialogTemplate dialogTemplate) : m_template(std::move(dialogTemplate)) {}

Dialog::~Dialog()
{
    // The owned controls go before the dialog's window.
    m_owned.clear();
}

// Only the pointer is stored, so the object must still exist when Create runs. If an id is bound
// twice, the earlier binding wins, because makeControl stops at the first match.
void Dialog::bindControl(int id, Window* control)
{
    m_bound.emplace_back(id, control);
}

QFont Dialog::dialogFont() const
{
    QFont font(m_template.fontName, m_template.pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QRect Dialog::MapDialogRect(const QRect& du) const
{
    // Integer division drops fractions. With base units of 6 by 13, a rectangle at (7, 7) sized 50
    // by 14 lands at (10, 11) sized 75 by 22.
    const QSize base = baseUnits(dialogFont());
    const auto x = [&](int v) { return v * base.width() / 4; };
    const auto y = [&](int v) { return v * base.height() / 8; };
    return QRect(x(du.left()), y(du.top()), x(du.width()), y(du.height()));
}

bool Dialog::Create(Window* parent)
{
    const QRect pixels = MapDialogRect(QRect(QPoint(0, 0), m_template.size));
    if (!CreateChild(parent, pixels, m_template.id))
        return false;
    // MapDialogRect measured this same font, and child widgets inherit it, so texts keep in scale
    // with their rectangles.
    widget()->setFont(dialogFont());
    for (const DialogControl& control : m_template.controls)
        makeControl(control);
    OnInitDialog();
    return true;
}

bool Dialog::makeControl(const DialogControl& spec)
{
    const QRect pixels = MapDialogRect(spec.rect);
    // Only the type bits are compared, as the style may carry others. A later default button
    // replaces an earlier one.
    if ((spec.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && spec.kind == DialogControl::Kind::Button)
        m_defaultId = spec.id;
    for (const auto& [id, control] : m_bound)
        if (id == spec.id)
            return createAs(control, this, spec, pixels);
    std::unique_ptr<Window> owned = makeOwned(spec.kind);
    if (!owned || !createAs(owned.get(), this, spec, pixels))
        return false;
    m_owned.push_back(std::move(owned));
    return true;
}

bool Dialog::OnInitDialog()
{
    return true;
}

void Dialog::OnOK()
{
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void Dialog::EndDialog(int result)
{
    m_endResult = result;
    ShowWindow(SW_HIDE);
}

bool Dialog::IsDialogMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return false;
    if (msg->wParam == VK_RETURN) {
        // Without a default button Return acts as IDOK. With one, its own id is sent, and
        // DefWindowProc ends the dialog only if that id is IDOK or IDCANCEL.
        SendMessage(WM_COMMAND,
                    MAKEWPARAM(static_cast<unsigned>(m_defaultId ? m_defaultId : IDOK), BN_CLICKED), 0);
        return true;
    }
    if (msg->wParam == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    return false;
}

LRESULT Dialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DM_SETDEFID: m_defaultId = static_cast<int>(wParam); return 1;
    case DM_GETDEFID: return m_defaultId ? static_cast<LRESULT>(MAKELPARAM(m_defaultId, DC_HASDEFID)) : 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            OnOK();
        else if (LOWORD(wParam) == IDCANCEL)
            OnCancel();
        return 0;
    default: return Window::DefWindowProc(message, wParam, lParam);
    }
}

} // namespace host
