#include "platform/host/commonctrls.h"

#include "platform/host/widgets_p.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QSlider>

namespace host {

namespace {

class SliderWidget : public detail::Bridge<QSlider> {
public:
    SliderWidget(Window* owner, QWidget* parent) : Bridge(owner, parent)
    {
        setOrientation(Qt::Horizontal);
        setTickPosition(QSlider::NoTicks);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool ownerPainted() const override { return false; }
};

class CheckWidget : public detail::Bridge<QCheckBox> {
public:
    using Bridge::Bridge;

protected:
    bool ownerPainted() const override { return false; }
};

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

bool SliderCtrl::Create(const QRect& rect, Window* parent, int id)
{
    if (!parent || !parent->widget())
        return false;
    return attachWidget(parent, makeWidget(parent->widget()), rect, id, {});
}

QWidget* SliderCtrl::makeWidget(QWidget* parent)
{
    auto* slider = new SliderWidget(this, parent);
    slider->setRange(0, 100);
    // Each user action moves the position first, then the parent hears of it.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [this, slider](int action) {
        if (action == QAbstractSlider::SliderNoAction || action == QAbstractSlider::SliderMove)
            return;
        const int wanted = slider->sliderPosition();
        slider->setValue(wanted);
        notify(scrollCode(action));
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

void SliderCtrl::notify(unsigned code)
{
    if (Window* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(GetPos())),
                            reinterpret_cast<LPARAM>(this));
}

void SliderCtrl::SetRange(int minimum, int maximum, bool redraw)
{
    if (auto* slider = qobject_cast<QSlider*>(widget())) {
        const QSignalBlocker quiet(slider);
        slider->setRange(minimum, maximum);
        if (redraw)
            slider->update();
    }
}

void SliderCtrl::SetPos(int position)
{
    if (auto* slider = qobject_cast<QSlider*>(widget())) {
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
}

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
    case TBM_GETPOS: return GetPos();
    case TBM_SETPOS: SetPos(static_cast<int>(lParam)); return 0;
    case TBM_SETRANGE: SetRange(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), wParam != 0); return 0;
    default: return Window::DefWindowProc(message, wParam, lParam);
    }
}

bool CheckBox::Create(const QString& caption, const QRect& rect, Window* parent, int id)
{
    if (!parent || !parent->widget())
        return false;
    return attachWidget(parent, makeWidget(parent->widget()), rect, id, caption);
}

QWidget* CheckBox::makeWidget(QWidget* parent)
{
    auto* box = new CheckWidget(this, parent);
    QObject::connect(box, &QCheckBox::clicked, box, [this] {
        if (Window* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), BN_CLICKED),
                                reinterpret_cast<LPARAM>(this));
    });
    return box;
}

int CheckBox::GetCheck() const
{
    const auto* box = qobject_cast<const QCheckBox*>(widget());
    return box && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CheckBox::SetCheck(int check)
{
    if (auto* box = qobject_cast<QCheckBox*>(widget())) {
        const QSignalBlocker quiet(box);
        box->setChecked(check == BST_CHECKED);
    }
}

LRESULT CheckBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK: return GetCheck();
    case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
    default: return Window::DefWindowProc(message, wParam, lParam);
    }
}

} // namespace host
