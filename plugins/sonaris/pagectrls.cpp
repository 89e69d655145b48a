#include "plugins/sonaris/pagectrls.h"

#include "platform/host/widgets_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

namespace sonaris {

namespace {

// A Qt widget that draws its own face and reports to its window.
template <class Base> class NativeWidget : public host::detail::Bridge<Base> {
public:
    using host::detail::Bridge<Base>::Bridge;

protected:
    bool ownerPainted() const override { return false; }
};

void notifyParent(host::Window* control, unsigned code)
{
    if (host::Window* parent = control->GetParent())
        parent->SendMessage(host::WM_COMMAND,
                            host::MAKEWPARAM(static_cast<unsigned>(control->GetDlgCtrlID()), code),
                            reinterpret_cast<host::LPARAM>(control));
}

template <class W> W* widgetAs(const host::Window* window)
{
    return window->widget() ? window->widget()->findChild<W*>(QString(), Qt::FindDirectChildrenOnly)
                            : nullptr;
}

template <class W> W* self(const host::Window* window)
{
    return qobject_cast<W*>(window->widget());
}

} // namespace

bool Control::place(const QRect& rect, host::Window* parent, int id, const QString& text)
{
    if (!parent || !parent->widget())
        return false;
    return attachWidget(parent, makeWidget(parent->widget()), rect, id, text);
}

// Tab control ---------------------------------------------------------------

bool TabCtrl::Create(const QRect& rect, host::Window* parent, int id)
{
    return place(rect, parent, id);
}

QWidget* TabCtrl::makeWidget(QWidget* parent)
{
    auto* box = new host::detail::PlainWidget(this, parent);
    auto* bar = new QTabBar(box);
    bar->setDrawBase(true);
    bar->move(2, 2);
    QObject::connect(bar, &QTabBar::currentChanged, box, [this](int) { notifyParent(this, NC_SELCHANGE); });
    return box;
}

void TabCtrl::InsertItem(int index, const QString& text)
{
    if (auto* bar = widgetAs<QTabBar>(this)) {
        const QSignalBlocker quiet(bar);
        bar->insertTab(index, text);
        bar->adjustSize();
    }
}

void TabCtrl::SetItemText(int index, const QString& text)
{
    if (auto* bar = widgetAs<QTabBar>(this)) {
        bar->setTabText(index, text);
        bar->adjustSize();
    }
}

int TabCtrl::GetCurSel() const
{
    const auto* bar = widgetAs<QTabBar>(this);
    return bar ? bar->currentIndex() : -1;
}

void TabCtrl::SetCurSel(int index)
{
    if (auto* bar = widgetAs<QTabBar>(this)) {
        const QSignalBlocker quiet(bar);
        bar->setCurrentIndex(index);
    }
}

int TabCtrl::tabHeight() const
{
    const auto* bar = widgetAs<QTabBar>(this);
    return bar ? bar->sizeHint().height() : 0;
}

// List ----------------------------------------------------------------------

bool ListCtrl::Create(const QRect& rect, host::Window* parent, int id)
{
    return place(rect, parent, id);
}

QWidget* ListCtrl::makeWidget(QWidget* parent)
{
    auto* tree = new NativeWidget<QTreeWidget>(this, parent);
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setColumnCount(0);
    tree->setIconSize(QSize(12, 12));
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [this, tree](QTreeWidgetItem* item, int) {
        clickRow(tree->indexOfTopLevelItem(item));
    });
    return tree;
}

void ListCtrl::clickRow(int row)
{
    auto* tree = self<QTreeWidget>(this);
    m_clicked = tree && row >= 0 && row < tree->topLevelItemCount() ? row : -1;
    if (m_clicked >= 0)
        tree->setCurrentItem(tree->topLevelItem(m_clicked));
    notifyParent(this, NC_CLICK);
}

void ListCtrl::SetHeaderVisible(bool visible)
{
    if (auto* tree = self<QTreeWidget>(this))
        tree->setHeaderHidden(!visible);
}

void ListCtrl::InsertColumn(int column, const QString& heading, int width, bool centred)
{
    auto* tree = self<QTreeWidget>(this);
    if (!tree)
        return;
    if (tree->columnCount() <= column)
        tree->setColumnCount(column + 1);
    tree->headerItem()->setText(column, heading);
    tree->headerItem()->setTextAlignment(column, centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    tree->setColumnWidth(column, width);
    tree->setProperty(("centred" + QByteArray::number(column)).constData(), centred);
}

int ListCtrl::InsertItem(int row, const QString& text, int image)
{
    auto* tree = self<QTreeWidget>(this);
    if (!tree)
        return -1;
    row = std::clamp(row, 0, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    tree->insertTopLevelItem(row, item);
    for (int c = 0; c < tree->columnCount(); ++c)
        if (tree->property(("centred" + QByteArray::number(c)).constData()).toBool())
            item->setTextAlignment(c, Qt::AlignCenter);
    item->setText(0, text);
    SetItemImage(row, image);
    return row;
}

void ListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (auto* tree = self<QTreeWidget>(this); tree && row >= 0 && row < tree->topLevelItemCount())
        tree->topLevelItem(row)->setText(column, text);
}

QString ListCtrl::GetItemText(int row, int column) const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree && row >= 0 && row < tree->topLevelItemCount() ? tree->topLevelItem(row)->text(column) : QString();
}

void ListCtrl::SetItemImage(int row, int image)
{
    auto* tree = self<QTreeWidget>(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount())
        return;
    QTreeWidgetItem* item = tree->topLevelItem(row);
    item->setData(0, Qt::UserRole, image);
    item->setIcon(0, image >= 0 && image < static_cast<int>(m_images.size()) ? m_images[image] : QIcon());
}

int ListCtrl::GetItemImage(int row) const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree && row >= 0 && row < tree->topLevelItemCount()
               ? tree->topLevelItem(row)->data(0, Qt::UserRole).toInt()
               : -1;
}

void ListCtrl::SetItemSelected(int row, bool selected)
{
    if (auto* tree = self<QTreeWidget>(this); tree && row >= 0 && row < tree->topLevelItemCount()) {
        const QSignalBlocker quiet(tree);
        tree->topLevelItem(row)->setSelected(selected);
        if (selected)
            tree->scrollToItem(tree->topLevelItem(row));
    }
}

bool ListCtrl::IsItemSelected(int row) const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree && row >= 0 && row < tree->topLevelItemCount() && tree->topLevelItem(row)->isSelected();
}

int ListCtrl::GetItemCount() const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree ? tree->topLevelItemCount() : 0;
}

void ListCtrl::DeleteAllItems()
{
    if (auto* tree = self<QTreeWidget>(this))
        tree->clear();
}

// Drop-down list ------------------------------------------------------------

bool ComboBox::Create(const QRect& rect, host::Window* parent, int id)
{
    return place(rect, parent, id);
}

QWidget* ComboBox::makeWidget(QWidget* parent)
{
    auto* combo = new NativeWidget<QComboBox>(this, parent);
    QObject::connect(combo, &QComboBox::activated, combo, [this](int) { notifyParent(this, NC_SELCHANGE); });
    return combo;
}

void ComboBox::ResetContent()
{
    if (auto* combo = self<QComboBox>(this))
        combo->clear();
}

int ComboBox::AddString(const QString& text)
{
    auto* combo = self<QComboBox>(this);
    if (!combo)
        return -1;
    combo->addItem(text);
    return combo->count() - 1;
}

int ComboBox::GetCount() const
{
    const auto* combo = self<QComboBox>(this);
    return combo ? combo->count() : 0;
}

int ComboBox::GetCurSel() const
{
    const auto* combo = self<QComboBox>(this);
    return combo ? combo->currentIndex() : -1;
}

void ComboBox::SetCurSel(int index)
{
    if (auto* combo = self<QComboBox>(this))
        combo->setCurrentIndex(index);
}

QString ComboBox::GetLBText(int index) const
{
    const auto* combo = self<QComboBox>(this);
    return combo ? combo->itemText(index) : QString();
}

void ComboBox::choose(int index)
{
    auto* combo = self<QComboBox>(this);
    if (!combo || !combo->isEnabled() || index < 0 || index >= combo->count())
        return;
    combo->setCurrentIndex(index);
    notifyParent(this, NC_SELCHANGE);
}

// Radio buttons and check boxes ---------------------------------------------

bool OptionButton::Create(Kind kind, const QString& caption, const QRect& rect, host::Window* parent, int id)
{
    m_kind = kind;
    return place(rect, parent, id, caption);
}

QWidget* OptionButton::makeWidget(QWidget* parent)
{
    QAbstractButton* button = nullptr;
    if (m_kind == Kind::Radio)
        button = new NativeWidget<QRadioButton>(this, parent);
    else
        button = new NativeWidget<QCheckBox>(this, parent);
    QObject::connect(button, &QAbstractButton::clicked, button, [this](bool) { notifyParent(this, host::BN_CLICKED); });
    return button;
}

int OptionButton::GetCheck() const
{
    const auto* button = self<QAbstractButton>(this);
    return button && button->isChecked() ? 1 : 0;
}

void OptionButton::SetCheck(int check)
{
    if (auto* button = self<QAbstractButton>(this))
        button->setChecked(check != 0);
}

void OptionButton::click()
{
    if (auto* button = self<QAbstractButton>(this); button && button->isEnabled())
        button->click();
}

// Edit and picture ----------------------------------------------------------

bool Edit::Create(const QRect& rect, host::Window* parent, int id)
{
    return place(rect, parent, id);
}

QWidget* Edit::makeWidget(QWidget* parent)
{
    return new NativeWidget<QLineEdit>(this, parent);
}

void Edit::SetText(const QString& text)
{
    if (auto* edit = self<QLineEdit>(this))
        edit->setText(text);
}

QString Edit::GetText() const
{
    const auto* edit = self<QLineEdit>(this);
    return edit ? edit->text() : QString();
}

bool Picture::Create(const QIcon& icon, const QRect& rect, host::Window* parent, int id)
{
    m_icon = icon;
    return place(rect, parent, id);
}

QWidget* Picture::makeWidget(QWidget* parent)
{
    auto* label = new NativeWidget<QLabel>(this, parent);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(m_icon.pixmap(16, 16));
    return label;
}

// Track bar -----------------------------------------------------------------

bool TrackBar::Create(const QRect& rect, host::Window* parent, int id)
{
    return place(rect, parent, id);
}

QWidget* TrackBar::makeWidget(QWidget* parent)
{
    auto* slider = new NativeWidget<QSlider>(this, parent);
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(slider, &QSlider::sliderReleased, slider, [this] { notifyParent(this, NC_RELEASEDCAPTURE); });
    return slider;
}

void TrackBar::SetRange(int low, int high)
{
    if (auto* slider = self<QSlider>(this))
        slider->setRange(low, high);
}

void TrackBar::SetPos(int position)
{
    if (auto* slider = self<QSlider>(this)) {
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
}

int TrackBar::GetPos() const
{
    const auto* slider = self<QSlider>(this);
    return slider ? slider->value() : 0;
}

int TrackBar::GetRangeMin() const
{
    const auto* slider = self<QSlider>(this);
    return slider ? slider->minimum() : 0;
}

int TrackBar::GetRangeMax() const
{
    const auto* slider = self<QSlider>(this);
    return slider ? slider->maximum() : 0;
}

void TrackBar::dragTo(int position)
{
    auto* slider = self<QSlider>(this);
    if (!slider || !slider->isEnabled())
        return;
    slider->setSliderDown(true);
    slider->setSliderPosition(position);
    slider->setSliderDown(false);
}

} // namespace sonaris
