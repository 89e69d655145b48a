#pragma once
// The ring-tone plug-in as the host has it, on a phone with 40 fixed tones
// and two user-defined slots; the user's clicks, list choices and slider
// moves reach it through its windows as Qt delivers them.

#include "plugins/common/testing/plugin_test.h"
#include "plugins/sonaris/sonaris_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTreeWidget>

namespace sonaris::testing {

using plugins::testing::kSuite;

struct ToneNumbering {
    std::optional<int32_t> fixed = 40;
    std::optional<int32_t> userdef = 2;
    std::optional<int32_t> first = 1;
};

class DialogTest : public plugins::testing::PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        setNumbering(QStringLiteral("M62"), {});
    }

    rlx::PhoneDescription phoneDescription() const override
    {
        rlx::PhoneDescription phone;
        // Tones 1 to 42: 40 fixed ones, then the two user-defined slots 0 and 1.
        phone.toneFirst = 1;
        phone.toneLast = 42;
        phone.melodyFirst = 0;
        phone.melodyLast = 1;
        phone.tone = 5;
        phone.volume = 3;
        phone.soundMode = rlx::SoundRingOff | rlx::SoundVibrationOn;
        return phone;
    }

    // The phone's tone numbering under PhoneDependencies; a value left empty
    // is missing.
    static void setNumbering(const QString& phone, const ToneNumbering& n)
    {
        setPhoneDependencies(phone, {{"NumberFixRt", n.fixed}, {"NumberUserdefRt", n.userdef}, {"FirstUsedIndexRt", n.first}});
    }

    void openDialog(const QString& phoneName = QStringLiteral("M62")) { openPlugin(phoneName, QSize(600, 520)); }
    void closeDialog() { closePlugin(); }

    host::Window* dialog() { return plugin->DialogWindow(); }
    host::Window* item(int id)
    {
        host::Window* w = find(dialog(), id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // The pages: the tab control's children in the order they were made.
    host::Window* tonesPage() { return item(IDC_TAB)->children().at(0); }
    host::Window* melodiesPage() { return item(IDC_TAB)->children().at(1); }
    host::Window* in(host::Window* under, int id)
    {
        host::Window* w = find(under, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    using PluginTest::click;
    void click(int id) { click(item(id)); }
    void chooseTab(int index)
    {
        auto* bar = item(IDC_TAB)->widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        bar->setCurrentIndex(index);
        host::processMessages();
    }
    QTreeWidget* tonesList() { return qobject_cast<QTreeWidget*>(item(IDC_TONES)->widget()); }
    void clickTone(int row)
    {
        QTreeWidget* list = tonesList();
        ASSERT_TRUE(list->isEnabled());
        emit list->itemClicked(list->topLevelItem(row), 0);
        host::processMessages();
    }
    QSlider* volumeSlider() { return qobject_cast<QSlider*>(item(IDC_VOLUME)->widget()); }
    // The volume slider's thumb dragged with the mouse to a value and let go.
    void dragVolume(int to)
    {
        QSlider* s = volumeSlider();
        ASSERT_TRUE(s->isEnabled());
        const QPoint from = handleOf(s, s->sliderPosition());
        const QPoint target = handleOf(s, to);
        sliderMouse(s, QEvent::MouseButtonPress, from);
        sliderMouse(s, QEvent::MouseMove, (from + target) / 2);
        sliderMouse(s, QEvent::MouseMove, target);
        sliderMouse(s, QEvent::MouseButtonRelease, target);
        host::processMessages();
    }
    // A click on the volume slider's track, beside its thumb: left of it
    // (a page down) or right of it (a page up).
    void clickVolumeTrack(bool left)
    {
        QSlider* s = volumeSlider();
        ASSERT_TRUE(s->isEnabled());
        const QPoint thumb = handleOf(s, s->sliderPosition());
        const QPoint at(left ? 3 : s->width() - 3, thumb.y());
        sliderMouse(s, QEvent::MouseButtonPress, at);
        sliderMouse(s, QEvent::MouseButtonRelease, at);
        host::processMessages();
    }
    // The middle of the slider's thumb where it stands at a value.
    static QPoint handleOf(QSlider* s, int value)
    {
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = s->orientation();
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = value;
        option.sliderValue = value;
        option.tickPosition = s->tickPosition();
        option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
        return s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s).center();
    }
    static void sliderMouse(QSlider* s, QEvent::Type type, QPoint at)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(s->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    }
    QComboBox* slotCombo() { return qobject_cast<QComboBox*>(item(IDC_SLOT)->widget()); }
    void chooseSlot(int index)
    {
        QComboBox* c = slotCombo();
        c->setCurrentIndex(index);
        emit c->activated(index);
        host::processMessages();
    }
    bool checked(int id) { return qobject_cast<QAbstractButton*>(item(id)->widget())->isChecked(); }
    bool enabled(int id) { return item(id)->IsWindowEnabled(); }
    // The row texts of the tones list, with the rows marked active.
    QStringList toneRows()
    {
        QStringList rows;
        QTreeWidget* list = tonesList();
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            rows << list->topLevelItem(r)->text(0);
        return rows;
    }
    QList<int> selectedRows()
    {
        QList<int> rows;
        QTreeWidget* list = tonesList();
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            if (list->topLevelItem(r)->isSelected())
                rows << r;
        return rows;
    }

    // The simulated phone anew, as a phone of that model.
    void recreatePhone(const QString& model)
    {
        rlx::PhoneDescription d = phoneNow();
        QDir(phoneDir).removeRecursively();
        d.model = model;
        rlx::PhoneImage::create(phoneDir, d);
    }
    // The phone's settings as its image holds them.
    rlx::PhoneDescription phoneNow() const { return rlx::PhoneImage(phoneDir).description(); }
    QByteArray phoneMelody(int slot)
    {
        QFile f(phoneDir + QStringLiteral("/melody/%1.mid").arg(slot));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The phone calls made since the last look, by method name.
    QStringList calls(const QString& method)
    {
        QStringList found;
        for (const QString& line : rlx::callLog())
            if (line.contains(method))
                found << line;
        return found;
    }
};

} // namespace sonaris::testing
