/*
 * Presents Qt's slider, check box, radio button, line edit and label as Windows-style controls.
 * Create() stores what makeWidget() will read and then calls createControl(); makeWidget() builds
 * the Qt widget and, for sliders and buttons, connects its signals to messages for the parent.
 * DefWindowProc() maps control messages onto the same methods that code calls directly. Those
 * methods cast widget() first, so without a matching widget setters do nothing and getters return
 * 0, unchecked or an empty string.
 */
#include "platform/host/commonctrls.h"

#include "platform/host/widgets_p.h"

#include <algorithm>

#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

namespace host {

namespace {

// Translates a Qt slider action into the scroll code for WM_HSCROLL. The actions that would reach
// the default, SliderNoAction and SliderMove, are filtered out by the caller in makeWidget().
unsigned scrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINELEFT;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINERIGHT;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGELEFT;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGERIGHT;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return SB_THUMBTRACK;
    }
}

} // namespace

bool SliderCtrl::Create(UINT style, const QRect& rect, Window* parent, int id)
{
    m_style = style;
    return createControl(parent, rect, id);
}

QWidget* SliderCtrl::makeWidget(QWidget* parent)
{
    auto* slider = new detail::NativeWidget<QSlider>(this, parent);
    slider->setOrientation(Qt::Horizontal);
    slider->setFocusPolicy(Qt::StrongFocus);
    if (m_style & TBS_AUTOTICKS) {
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
    } else {
        slider->setTickPosition(QSlider::NoTicks);
    }
    slider->setRange(0, 100);
    // A disabled slider looks disabled: a grey thumb and grey ticks, where
    // the style would draw its thumb as bright as an enabled one's.
    QPalette palette = slider->palette();
    // darker(140) divides the brightness by 1.4, so 210 becomes 150.
    const QColor grey = palette.color(QPalette::Active, QPalette::Button).darker(140);
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Light, QPalette::Midlight})
        palette.setColor(QPalette::Disabled, role, grey);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::Text));
    slider->setPalette(palette);
    // Each user action moves the position first, then the parent hears of it.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [this, slider](int action) {
        // Qt also raises SliderMove during a drag, which the sliderMoved connection below already
        // reports; letting it through would tell the parent twice.
        if (action == QAbstractSlider::SliderNoAction || action == QAbstractSlider::SliderMove)
            return;
        // When actionTriggered arrives, Qt has adjusted sliderPosition() but not yet value().
        // Setting the value here makes the two agree before the parent handles the message.
        const int wanted = slider->sliderPosition();
        slider->setValue(wanted);
        notify(scrollCode(action));
        // A key press or a click on the track is complete at once. While the thumb is held down,
        // the end is reported by the sliderReleased connection instead.
        if (!slider->isSliderDown())
            notify(SB_ENDSCROLL);
    });
    QObject::connect(slider, &QAbstractSlider::sliderMoved, slider, [this](int) { notify(SB_THUMBTRACK); });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [this] {
        notify(SB_THUMBPOSITION);
        notify(SB_ENDSCROLL);
    });
    return slider;
}

// The code goes into the low word and the position into the high word: SB_PAGERIGHT at 40 gives
// wParam 0x00280003. Only 16 bits of the position fit, so a receiver has to read a negative one as
// signed, or ask the slider in lParam. Without a parent nothing is sent.
void SliderCtrl::notify(unsigned code)
{
    if (Window* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(GetPos())),
                            reinterpret_cast<LPARAM>(this));
}

// Qt pulls the current value into the new range, so a slider at 80 given 0 to 50 ends at 50. The
// blocked signals keep that shift from observers.
void SliderCtrl::SetRange(int minimum, int maximum, bool redraw)
{
    if (auto* slider = qobject_cast<QSlider*>(widget())) {
        const QSignalBlocker quiet(slider);
        slider->setRange(minimum, maximum);
        if (redraw)
            slider->update();
    }
}

// Qt limits the position to the range: with 0 to 100, a request for 130 gives 100.
void SliderCtrl::SetPos(int position)
{
    if (auto* slider = qobject_cast<QSlider*>(widget())) {
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
}

void SliderCtrl::SetPageSize(int size)
{
    if (auto* slider = qobject_cast<QSlider*>(widget()))
        slider->setPageStep(size);
}

void SliderCtrl::SetLineSize(int size)
{
    if (auto* slider = qobject_cast<QSlider*>(widget()))
        slider->setSingleStep(size);
}

// sliderPosition() follows the thumb during a drag, so the SB_THUMBTRACK messages built from it
// carry the place under the user's hand.
int SliderCtrl::GetPos() const
{
    const auto* slider = qobject_cast<const QSlider*>(widget());
    return slider ? slider->sliderPosition() : 0;
}

int SliderCtrl::GetRangeMin() const
{
    const auto* slider = qobject_cast<const QSlider*>(widget());
    return slider ? slider->minimum() : 0;
}

int SliderCtrl::GetRangeMax() const
{
    const auto* slider = qobject_cast<const QSlider*>(widget());
    return slider ? slider->maximum() : 0;
}

LRESULT SliderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // The slider holds the mouse from a press anywhere on it, on the
        // thumb or beside it on the track, until the button is let go.
        m_captured = true;
        return Window::DefWindowProc(message, wParam, lParam);
    case WM_LBUTTONUP: {
        const LRESULT result = Window::DefWindowProc(message, wParam, lParam);
        if (m_captured) {
            // Cleared before the parent is told, so a further button-up that arrives during its
            // handler does not report a second release.
            m_captured = false;
            NMHDR released;
            released.code = NM_RELEASEDCAPTURE;
            notifyParent(released);
        }
        return result;
    }
    case TBM_GETPOS: return GetPos();
    case TBM_SETPOS: SetPos(static_cast<int>(lParam)); return 0;
    // lParam packs two signed 16-bit words, the minimum low and the maximum high: 0x0064FFF6 means
    // -10 to 100. Without the int16_t casts, -10 would be read as 65526.
    case TBM_SETRANGE: SetRange(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), wParam != 0); return 0;
    case TBM_SETPAGESIZE: SetPageSize(static_cast<int>(lParam)); return 0;
    case TBM_SETLINESIZE: SetLineSize(static_cast<int>(lParam)); return 0;
    default: return Window::DefWindowProc(message, wParam, lParam);
    }
}

bool CheckButton::Create(const QString& caption, const QRect& rect, Window* parent, int id)
{
    return createControl(parent, rect, id, caption);
}

QWidget* CheckBox::makeWidget(QWidget* parent)
{
    return reportClicks(new detail::NativeWidget<QCheckBox>(this, parent));
}

QWidget* RadioButton::makeWidget(QWidget* parent)
{
    return reportClicks(new detail::NativeWidget<QRadioButton>(this, parent));
}

// Listens to clicked rather than toggled, because setChecked() raises only the latter. For the
// same reason a radio button that is cleared by a click on its neighbour reports nothing itself.
QWidget* CheckButton::reportClicks(QAbstractButton* button)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { notifyCommand(BN_CLICKED); });
    return button;
}

int CheckButton::GetCheck() const
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget());
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// Any value other than BST_CHECKED clears the mark, so SetCheck(2) unchecks the button.
void CheckButton::SetCheck(int check)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
        const QSignalBlocker quiet(button);
        button->setChecked(check == BST_CHECKED);
    }
}

LRESULT CheckButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK: return GetCheck();
    case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
    default: return Window::DefWindowProc(message, wParam, lParam);
    }
}

bool Edit::Create(const QRect& rect, Window* parent, int id)
{
    return createControl(parent, rect, id);
}

// No signal is connected, so typing is not reported from here; the owner fetches the text with
// GetText().
QWidget* Edit::makeWidget(QWidget* parent)
{
    return new detail::NativeWidget<QLineEdit>(this, parent);
}

void Edit::SetText(const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->setText(text);
}

QString Edit::GetText() const
{
    const auto* edit = qobject_cast<const QLineEdit*>(widget());
    return edit ? edit->text() : QString();
}

bool IconStatic::Create(const QIcon& icon, const QRect& rect, Window* parent, int id)
{
    m_icon = icon;
    m_rect = rect;
    return createControl(parent, rect, id);
}

QWidget* IconStatic::makeWidget(QWidget* parent)
{
    auto* label = new detail::NativeWidget<QLabel>(this, parent);
    label->setAlignment(Qt::AlignCenter);
    // As large as the place allows, up to 32 x 32.
    const QSize place = m_rect.size();
    // A place of 40 x 24 gives 24 and one of 100 x 60 gives 32. The floor of 16 wins over the
    // place, so 10 x 10 still asks for a 16-pixel icon.
    const int side = std::max(16, std::min({place.width(), place.height(), 32}));
    label->setPixmap(m_icon.pixmap(side, side));
    return label;
}

} // namespace host
