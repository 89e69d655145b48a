/*
 * Carries out the script commands that act as a person's mouse and keyboard, and prints what a
 * control shows. runInputCommand looks a control up by its id in the scene's page, works out a
 * point inside it, and the mouse helpers translate that point to the top-level window, which gets
 * the event through QTest. Key commands skip the lookup and go to the window that keyWindow picks.
 * A command that cannot be done comes back as a text, which Script::run prints with its line; an
 * empty string means success. Nothing is remembered from one command to the next.
 */
#include "host/app/scriptinput.h"

#include "platform/host/services.h"
#include "platform/host/window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <cstdio>

namespace hostapp {

namespace {

// The n-th (from 1) shown control of that id below `under`, depth first.
host::Window* findShown(host::Window* under, int id, int& n)
{
    // The count n is shared by the whole recursion and falls only on a shown match. With n = 2 the
    // first match lowers it to 1 and the search goes on, below that match first; the next match
    // brings it to 0 and is returned.
    for (host::Window* child : under->children()) {
        if (child->GetDlgCtrlID() == id && child->widget() && child->widget()->isVisible() && --n == 0)
            return child;
        if (host::Window* found = findShown(child, id, n))
            return found;
    }
    return nullptr;
}

// Either widget is set and error is empty, or widget is null and error says why.
struct Target {
    QWidget* widget = nullptr;
    QString error;
};

// "ID" or "ID:N" in the current page.
Target control(const QString& ref, const ScriptScene& scene)
{
    bool ok = false;
    const int id = ref.section(u':', 0, 0).toInt(&ok);
    // toInt gives 0 for text that is no number, so "12:x" is refused by the n < 1 test although ok
    // covers only the id.
    int n = ref.contains(u':') ? ref.section(u':', 1).toInt() : 1;
    if (!ok || n < 1)
        return {nullptr, QStringLiteral("not a control: %1").arg(ref)};
    if (!scene.page)
        return {nullptr, QStringLiteral("no plug-in page")};
    host::Window* found = findShown(scene.page, id, n);
    if (!found)
        return {nullptr, QStringLiteral("no shown control %1").arg(ref)};
    return {found->widget(), {}};
}

// Where a point of `widget` lies in its top-level window; the window gets
// the events through the window system.
QWindow* windowAt(QWidget* widget, QPoint& point)
{
    // The point is rewritten in place, from the widget's coordinates to those of its window.
    QWidget* top = widget->window();
    point = widget->mapTo(top, point);
    return top->windowHandle();
}

void press(QWidget* widget, QPoint at)
{
    // The point must be translated before the QTest call uses it, hence a statement of its own.
    // The parameter is a copy, so the caller's point stays in widget coordinates.
    QWindow* window = windowAt(widget, at);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
}

void moveTo(QWidget* widget, QPoint at)
{
    QWindow* window = windowAt(widget, at);
    QTest::mouseMove(window, at);
}

void release(QWidget* widget, QPoint at)
{
    QWindow* window = windowAt(widget, at);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
}

void click(QWidget* widget, QPoint at)
{
    QWindow* window = windowAt(widget, at);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

// A press, a few moves, and the release at the end point.
void drag(QWidget* widget, QPoint from, QPoint to)
{
    press(widget, from);
    constexpr int kSteps = 6;
    // Multiplying before dividing makes the last step land exactly on the end point: from x = 10
    // to x = 70 the moves go to 20, 30, 40, 50, 60 and 70, and the release follows at 70.
    for (int i = 1; i <= kSteps; ++i)
        moveTo(widget, from + (to - from) * i / kSteps);
    release(widget, to);
}

// Where a person clicks a control: a radio button or a check box on its
// mark and text, anything else in its middle.
QPoint clickPoint(QWidget* w)
{
    const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
    if (radio || qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(w);
        // initFrom fills in only the general state; without the text the style would reckon the
        // click area for an empty caption.
        option.text = static_cast<QAbstractButton*>(w)->text();
        return w->style()
            ->subElementRect(radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, w)
            .center();
    }
    return w->rect().center();
}

QString clickTab(QTabBar* bar, int index)
{
    // The bar is null when a control that was named has no tab bar inside it.
    if (!bar || index < 0 || index >= bar->count())
        return QStringLiteral("no tab %1").arg(index);
    click(bar, bar->tabRect(index).center());
    return {};
}

// The names are compared exactly, capitals included.
const std::pair<const char*, Qt::Key> kKeys[] = {
    {"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape}, {"Tab", Qt::Key_Tab},   {"Space", Qt::Key_Space},
    {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
};

// Keys go to the window that is shown in front: the modal dialog, else the
// host's window.
QWindow* keyWindow()
{
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    // Without an active window any visible plain window will do; dialogs, popups and tool tips
    // have other window types. The loop does not stop at a match, so the last one counts.
    if (!front) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::Window)
                front = top;
    }
    return front ? front->windowHandle() : nullptr;
}

// What a person sees of a control, in one line.
QString describe(QWidget* w)
{
    QStringList parts{w->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")};
    const auto text = [](const QString& t) { return QStringLiteral("text=\"%1\"").arg(t); };
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->isCheckable())
            parts << (button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        // findChild looks only below w, so a control that is itself a slider is found by the cast.
        parts << text(button->text());
    } else if (auto* slider = w->findChild<QSlider*>(); slider || qobject_cast<QSlider*>(w)) {
        if (!slider)
            slider = qobject_cast<QSlider*>(w);
        parts << QStringLiteral("value=%1 range=%2..%3").arg(slider->value()).arg(slider->minimum()).arg(slider->maximum());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        parts << QStringLiteral("count=%1").arg(combo->count()) << text(combo->currentText());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        parts << text(label->text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        parts << text(edit->text());
    } else if (!w->windowTitle().isEmpty()) {
        // A control that paints its own text keeps it as its title.
        parts << text(w->windowTitle());
    }
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (!view)
        view = w->findChild<QAbstractItemView*>();
    // A combo box is left out because the view found inside it would be its popup list.
    if (view && view->model() && !qobject_cast<QComboBox*>(w)) {
        QStringList selected;
        const int rows = view->model()->rowCount();
        for (int r = 0; r < rows; ++r)
            if (view->selectionModel() && view->selectionModel()->isRowSelected(r, {}))
                selected << QString::number(r);
        parts << QStringLiteral("rows=%1 selected=%2").arg(rows).arg(selected.join(u','));
        // Only the first 64 rows have their text printed, and only from column 0: a selected row
        // 70 appears in "selected=" but gets no "row70=".
        for (int r = 0; r < rows && r < 64; ++r)
            if (selected.contains(QString::number(r)))
                parts << QStringLiteral("row%1=\"%2\"").arg(r).arg(view->model()->index(r, 0).data().toString());
    }
    return parts.join(u' ');
}

} // namespace

bool isInputCommand(const QString& command)
{
    // Each name needs its own branch in runInputCommand, since whatever is left over there is
    // treated as "slide".
    static const QStringList commands{QStringLiteral("click"), QStringLiteral("drag"), QStringLiteral("slide"),
                                      QStringLiteral("row"),   QStringLiteral("tab"),  QStringLiteral("type"),
                                      QStringLiteral("key"),   QStringLiteral("state")};
    return commands.contains(command);
}

QString runInputCommand(const QString& command, const QStringList& words, const ScriptScene& scene)
{
    // A missing word or one that is no number counts as 0, so "row 5" without a row clicks row 0.
    const auto number = [&](int i) { return words.value(i).toInt(); };
    if (command == u"tab") {
        // A single word is a tab of the host; with two, the first names the control that holds the
        // tab bar.
        if (words.size() == 1)
            return clickTab(scene.hostTabs, number(0));
        const Target t = control(words.value(0), scene);
        if (!t.widget)
            return t.error;
        return clickTab(t.widget->findChild<QTabBar*>(), number(1));
    }
    if (command == u"type" || command == u"key") {
        QWindow* window = keyWindow();
        if (!window)
            return QStringLiteral("no window for keys");
        if (command == u"type") {
            // The words were split at blanks, so a run of several blanks is typed as one. Qt's key
            // codes for letters are those of the capitals: "a" is sent as Key_A with the text "a".
            for (const QChar c : words.join(u' '))
                QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                                    Qt::NoModifier);
            return {};
        }
        for (const auto& [name, key] : kKeys)
            if (words.value(0) == QLatin1String(name)) {
                QTest::keyClick(window, key);
                return {};
            }
        return QStringLiteral("unknown key %1").arg(words.value(0));
    }

    const Target t = control(words.value(0), scene);
    if (!t.widget)
        return t.error;
    QWidget* w = t.widget;
    if (command == u"state") {
        std::printf("state %s: %s\n", qPrintable(words.value(0)), qPrintable(describe(w)));
        // Output to a pipe is buffered, so the flush lets a reader see the answer before the next
        // command runs.
        std::fflush(stdout);
        return {};
    }
    if (command == u"click") {
        // Both coordinates are needed; with X alone the usual click point is taken.
        click(w, words.size() >= 3 ? QPoint(number(1), number(2)) : clickPoint(w));
        return {};
    }
    if (command == u"drag") {
        if (words.size() < 5)
            return QStringLiteral("drag needs two points");
        drag(w, QPoint(number(1), number(2)), QPoint(number(3), number(4)));
        return {};
    }
    if (command == u"row") {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view)
            view = w->findChild<QAbstractItemView*>();
        const QModelIndex index = view ? view->model()->index(number(1), 0) : QModelIndex();
        if (!index.isValid())
            return QStringLiteral("no row %1").arg(number(1));
        // Scrolling comes first, because visualRect gives the row's present place in the viewport
        // and a row out of sight would lie outside it. The click goes to the viewport for the same
        // coordinates.
        view->scrollTo(index);
        click(view->viewport(), view->visualRect(index).center());
        return {};
    }
    // slide: the handle dragged to the place of the value.
    auto* slider = qobject_cast<QSlider*>(w);
    if (!slider)
        slider = w->findChild<QSlider*>();
    if (!slider)
        return QStringLiteral("no slider %1").arg(words.value(0));
    // QSlider's own initStyleOption is protected, so the option is filled by hand for the style to
    // place handle and groove.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const bool across = slider->orientation() == Qt::Horizontal;
    // The handle's leading edge can travel only the groove's length less its own. With a
    // horizontal groove of 200 at x = 0, a handle of 20 and a range of 0 to 10, value 5 gives span
    // 180, offset 90 and a target x of 90 + 10 = 100. A value beyond the range goes to the nearer
    // end.
    const int span = across ? groove.width() - handle.width() : groove.height() - handle.height();
    const int offset = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), number(1), span,
                                                       option.upsideDown);
    QPoint to = handle.center();
    if (across)
        to.setX(groove.x() + offset + handle.width() / 2);
    else
        to.setY(groove.y() + offset + handle.height() / 2);
    drag(slider, handle.center(), to);
    return {};
}

QWidget* shownWindow(QWidget* main)
{
    // A modal dialog covers the host for the user, so it is the window that "grab" saves while it
    // is open.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : main;
}

} // namespace hostapp
