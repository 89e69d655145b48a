/*
 * Keeps menus and tool bars as plain Band and Tool objects and turns them into Qt widgets. A
 * changed value, such as a caption, goes straight to the existing widget through Tool::sync(); a
 * changed structure sets m_dirty and waits for rebuild(), which deletes the widgets and makes them
 * anew. Events from widgets pass through fromWidget(), which counts them, so that a rebuild asked
 * for inside a handler is put off until neither an event nor an open menu still needs the old
 * widgets.
 */
#include "platform/forms/bar.h"

#include "platform/errors/vberror.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace forms {

namespace {

// The missing key travels as the error's source. Being noreturn, it can end a function that must
// return a reference.
[[noreturn]] void notFound(const QString& what)
{
    vb::Raise(35601, what, QStringLiteral("Element not found"));
}

// Keys match without regard to case; the comparison folds each character
// alone, so keys of other lengths never match (and need no comparing).
bool sameKey(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A combo tool's box: tells the bar before its list opens.
class ToolCombo : public QComboBox {
public:
    // Runs before the base class opens the list, so entries added by the handler are already in
    // the list shown.
    std::function<void()> beforeDrop;
    using QComboBox::QComboBox;
    void showPopup() override
    {
        if (beforeDrop)
            beforeDrop();
        QComboBox::showPopup();
    }
};

// Runs a function on chosen events of the object it watches.
class Watcher : public QObject {
public:
    // The parent owns the watcher, so the filter ends with it. The function's result decides the
    // event's fate: true stops it, false lets it go on.
    Watcher(QObject* parent, std::function<bool(QEvent*)> fn) : QObject(parent), m_fn(std::move(fn)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override { return m_fn(e); }

private:
    std::function<bool(QEvent*)> m_fn;
};

} // namespace

// ---- Tool ----

void Tool::sync()
{
    if (m_combo) {
        // Without the block, refilling the box would send currentIndexChanged and editTextChanged,
        // and their handlers would write half-updated values back into this tool.
        QSignalBlocker block(m_combo);
        // The counts are compared first; the item loop then runs only over lists of equal length.
        // An unchanged list is left alone.
        if (m_combo->count() != m_list.size() || [&] {
                for (int i = 0; i < m_list.size(); ++i)
                    if (m_combo->itemText(i) != m_list.at(i))
                        return true;
                return false;
            }())
        {
            m_combo->clear();
            m_combo->addItems(m_list);
        }
        // The index goes first, because selecting an entry also writes its text into the edit
        // field; the tool's own text, which may be typed and in no entry, is then put over it.
        m_combo->setCurrentIndex(m_listIndex);
        if (m_combo->isEditable() && m_combo->currentText() != m_text)
            m_combo->setEditText(m_text);
        m_combo->setEnabled(m_enabled);
        m_combo->setToolTip(m_tip);
        if (m_width > 0)
            m_combo->setFixedWidth(toPixels(m_width));
    }
    // A tool that is not on screen has no action; its values wait in the members until
    // makeAction() calls sync().
    if (!m_action)
        return;
    if (m_type != ToolTypeSeparator && !m_combo) {
        m_action->setText(m_caption);
        // Only a new picture is set: setting an icon always reports the
        // action changed, and a menu bar that hears of a change to the menu
        // it is opening from the keyboard closes that menu again.
        const QVariant pictureKey = m_picture.isNull() ? QVariant() : QVariant(m_picture.cacheKey());
        // The key of the last picture is kept on the action itself, so a newly made action has
        // none and takes its picture at the first sync.
        if (m_action->property("plmPicture") != pictureKey) {
            m_action->setIcon(m_picture.isNull() ? QIcon() : QIcon(m_picture));
            m_action->setProperty("plmPicture", pictureKey);
        }
        // Qt ignores setChecked() on an action that is not checkable, so a plain tool becomes
        // checkable for as long as it is checked.
        m_action->setCheckable(m_type == ToolTypeToggle || m_checked);
        m_action->setChecked(m_checked);
    }
    // Without a tip the caption serves, less its mnemonic marks: "&Open" gives "Open".
    m_action->setToolTip(m_tip.isEmpty() ? QString(m_caption).remove(u'&') : m_tip);
    m_action->setEnabled(m_enabled);
    m_action->setVisible(m_visible);
}

void Tool::setCaption(const QString& caption)
{
    m_caption = caption;
    sync();
}

void Tool::setToolTipText(const QString& tip)
{
    m_tip = tip;
    sync();
}

void Tool::setWidth(int twips)
{
    m_width = twips;
    sync();
}

void Tool::setEnabled(bool on)
{
    // The same value again (a sync sets it at every entry) changes nothing.
    if (on == m_enabled)
        return;
    m_enabled = on;
    sync();
}

void Tool::setVisible(bool on)
{
    m_visible = on;
    sync();
}

void Tool::setChecked(bool on)
{
    m_checked = on;
    sync();
}

// The type decides which widget is made, so sync() cannot apply it; the change shows after the
// next rebuild.
void Tool::setType(int type)
{
    m_type = type;
    if (m_bar)
        m_bar->m_dirty = true;
}

void Tool::setSubBand(const QString& bandKey)
{
    if (bandKey == m_subBand)
        return;
    m_subBand = bandKey;
    if (m_bar)
        m_bar->m_dirty = true;
}

void Tool::setPicture(int slot, const QPixmap& picture, int32_t)
{
    // Only slot 0 is shown; pictures for other slots are ignored.
    if (slot != 0)
        return;
    m_picture = picture;
    sync();
}

void Tool::setText(const QString& text)
{
    // This test also ends the round trip from the edit field: its signal calls setText(), and the
    // same text arriving again raises no second TextChange.
    if (text == m_text)
        return;
    m_text = text;
    sync();
    if (m_bar && m_bar->TextChange)
        m_bar->TextChange(*this);
}

// Accepts -1 for no selection up to the last entry, so -1 to 2 for three entries. Selecting -1
// keeps the present text. The box is brought up to date before ComboSelChange runs, so the handler
// sees the new state.
void Tool::setListIndex(int index)
{
    if (index < -1 || index >= m_list.size())
        vb::Raise(380, m_key, QStringLiteral("Invalid property value"));
    if (index == m_listIndex)
        return;
    m_listIndex = index;
    if (index >= 0)
        m_text = m_list.at(index);
    sync();
    if (m_bar && m_bar->ComboSelChange)
        m_bar->ComboSelChange(*this);
}

void Tool::AddItem(const QString& item)
{
    m_list << item;
    sync();
}

QString Tool::ListItem(int index) const
{
    if (index < 0 || index >= m_list.size())
        vb::Raise(380, m_key, QStringLiteral("Invalid property value"));
    return m_list.at(index);
}

// The text stays: sync() empties the box and then writes m_text back into its edit field.
void Tool::ClearList()
{
    m_list.clear();
    m_listIndex = -1;
    sync();
}

// ---- Band ----

void Band::setVisible(bool on)
{
    m_visible = on;
    if (m_widget)
        m_widget->setVisible(on);
}

// Looks at this band's own tools, not at those of its child bands; with duplicate keys the first
// one wins.
Tool& Band::Tools(const QString& key)
{
    for (auto& t : m_tools)
        if (sameKey(t->m_key, key))
            return *t;
    notFound(m_key + u'.' + key);
}

Tool& Band::Tools(int index)
{
    if (index < 0 || index >= int(m_tools.size()))
        vb::Raise(35600, m_key, QStringLiteral("Index out of bounds"));
    return *m_tools[std::size_t(index)];
}

bool Band::hasTool(const QString& key) const
{
    for (const auto& t : m_tools)
        if (sameKey(t->m_key, key))
            return true;
    return false;
}

// The band gets a copy of its own, so later changes to the tool passed in do not reach it. A
// position outside the list appends: with three tools, 1 inserts before the second, while -1 and 3
// both add at the end.
Tool& Band::InsertTool(int position, const Tool& tool)
{
    auto copy = std::make_unique<Tool>(tool);
    copy->m_band = this;
    copy->m_bar = m_bar;
    // The source may be on screen already; keeping its action or box would make the copy's sync()
    // write into the source's widgets.
    copy->m_action = nullptr;
    copy->m_combo = nullptr;
    Tool& ref = *copy;
    if (position < 0 || position >= int(m_tools.size()))
        m_tools.push_back(std::move(copy));
    else
        m_tools.insert(m_tools.begin() + position, std::move(copy));
    if (m_bar)
        m_bar->m_dirty = true;
    return ref;
}

Band& Band::AddChildBand(const QString& key)
{
    auto b = std::make_unique<Band>();
    b->m_bar = m_bar;
    b->m_key = key;
    b->m_role = BandRole::ToolBar;
    m_children.push_back(std::move(b));
    return *m_children.back();
}

Band& Band::ChildBands(int index)
{
    if (index < 0 || index >= int(m_children.size()))
        vb::Raise(35600, m_key, QStringLiteral("Index out of bounds"));
    return *m_children[std::size_t(index)];
}

// A pending rebuild is asked for first, so that the height can come from the present tools. A
// hidden band, or one without a widget, has height 0.
int Band::Height() const
{
    if (m_bar && m_bar->m_dirty)
        m_bar->rebuild();
    return m_widget && m_visible ? toTwips(m_widget->sizeHint().height()) : 0;
}

void Band::Refresh()
{
    if (m_bar)
        m_bar->rebuild();
}

// The position is in pixels within the window. The menu deletes itself on closing, which empties
// its QPointer in m_popups; such leftovers are dropped at the next popup. The list is needed
// because the menu belongs to the window, not to the bar's widget whose children inUse() searches.
void Band::PopupMenu(int x, int y)
{
    if (!m_bar || !m_bar->widget())
        return;
    QWidget* w = m_bar->existingWidget()->window();
    auto* menu = new QMenu(w);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_bar->fillMenu(menu, *this, 0);
    std::erase_if(m_bar->m_popups, [](const QPointer<QMenu>& m) { return m.isNull(); });
    m_bar->m_popups.emplace_back(menu);
    // The actions belong to the menu and go with it, so this band's tools let go of them as it
    // hides.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] {
        for (auto& t : m_tools)
            t->m_action = nullptr;
    });
    menu->popup(w->mapToGlobal(QPoint(x, y)));
}

// ---- Bar ----

QWidget* Bar::create(QWidget* parent)
{
    // A new window starts empty: references to bands and tools handed out earlier end here.
    m_bands.clear();
    m_tools.clear();
    m_title.clear();
    m_dirty = false;
    m_rebuildQueued = false; // a call queued on a window that went is dropped
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view area is a sibling of the bar, not its child, so it can be placed elsewhere in the
    // window; viewBandWidget() hands it out.
    m_view = new QWidget(parent);
    auto* vl = new QVBoxLayout(m_view);
    vl->setContentsMargins(0, 0, 0, 0);
    m_view->hide();
    // The bar stands at the top of its window over the whole width.
    parent->installEventFilter(new Watcher(w, [w](QEvent* e) {
        // The watcher is a child of w, so the filter is removed together with the bar. Returning
        // false lets the window handle its resize as well.
        if (e->type() == QEvent::Resize && w->parentWidget())
            w->setGeometry(0, 0, w->parentWidget()->width(), w->sizeHint().height());
        return false;
    }));
    return w;
}

// Forgets the widgets but keeps bands and tools as data. Child bands are visited one level deep,
// as in syncAll() and rebuild().
void Bar::release()
{
    for (auto& b : m_bands) {
        b->m_widget = nullptr;
        for (auto& t : b->m_tools)
            t->m_action = nullptr, t->m_combo = nullptr;
        for (auto& c : b->m_children) {
            c->m_widget = nullptr;
            for (auto& t : c->m_tools)
                t->m_action = nullptr, t->m_combo = nullptr;
        }
    }
    m_view = nullptr;
}

Band& Bar::AddBand(const QString& key, BandRole role)
{
    // Comes before the band is added, because create() empties the list and would take a band
    // added earlier with it.
    widget();
    auto b = std::make_unique<Band>();
    b->m_bar = this;
    b->m_key = key;
    b->m_role = role;
    m_bands.push_back(std::move(b));
    m_dirty = true;
    return *m_bands.back();
}

// Returns null for an unknown key where Bands() raises, so a tool naming a missing sub-band can
// still be shown as a plain entry.
Band* Bar::findBand(const QString& key)
{
    for (auto& b : m_bands)
        if (sameKey(b->m_key, key))
            return b.get();
    return nullptr;
}

Band& Bar::Bands(const QString& key)
{
    widget();
    if (Band* b = findBand(key))
        return *b;
    notFound(key);
}

int Bar::BandCount()
{
    widget();
    return int(m_bands.size());
}

// The tool goes into the bar's own list, which rebuild() does not draw, so nothing is marked as
// changed. It appears once InsertTool() has copied it into a band.
Tool& Bar::AddTool(int id, const QString& key)
{
    widget();
    auto t = std::make_unique<Tool>();
    t->m_bar = this;
    t->m_id = id;
    t->m_key = key;
    t->m_caption = key;
    m_tools.push_back(std::move(t));
    return *m_tools.back();
}

Tool& Bar::Tools(const QString& key)
{
    widget();
    for (auto& t : m_tools)
        if (sameKey(t->m_key, key))
            return *t;
    notFound(key);
}

int Bar::ToolCount()
{
    widget();
    return int(m_tools.size());
}

void Bar::RecalcLayout()
{
    rebuild();
}

// True while deleting the widgets would pull them from under running code or an open menu: during
// an event, with a popup showing, or with a menu open below the bar.
bool Bar::inUse() const
{
    if (m_eventDepth > 0)
        return true;
    for (const QPointer<QMenu>& m : m_popups)
        if (m && m->isVisible())
            return true;
    if (QWidget* w = existingWidget())
        for (const QMenu* m : w->findChildren<QMenu*>())
            if (m->isVisible())
                return true;
    return false;
}

// Queues at most one rebuild on the event loop. The call is tied to w and dropped if that widget
// goes; the weak pointer covers the bar itself going first.
void Bar::rebuildWhenFree()
{
    QWidget* w = existingWidget();
    if (!w || !m_dirty || m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    const std::weak_ptr<const bool> alive = m_alive;
    QMetaObject::invokeMethod(
        w,
        [this, w, alive] {
            if (alive.expired())
                return;
            // Cleared before the tests below, so that the end of an event or the timer can queue
            // the next attempt.
            m_rebuildQueued = false;
            if (!m_dirty || m_eventDepth > 0) // the event's end asks again
                return;
            if (inUse()) { // a menu is still open: look again shortly
                QTimer::singleShot(50, w, [this, alive] {
                    if (!alive.expired())
                        rebuildWhenFree();
                });
                return;
            }
            rebuild();
        },
        Qt::QueuedConnection);
}

// Runs a handler with the bar marked as in use. If a click handler inserts a tool and calls
// RecalcLayout(), the depth is 1, so rebuild() only queues itself; the widgets are replaced from
// the event loop after the click has returned. The count is lowered in a destructor, so it stays
// right when the handler throws, and only the outermost event asks for the rebuild.
void Bar::fromWidget(const std::function<void()>& event)
{
    struct Depth {
        Bar* bar;
        explicit Depth(Bar* b) : bar(b) { ++bar->m_eventDepth; }
        ~Depth()
        {
            if (--bar->m_eventDepth == 0 && bar->m_dirty)
                bar->rebuildWhenFree();
        }
    } depth(this);
    event();
}

void Bar::syncAll()
{
    for (auto& b : m_bands) {
        for (auto& t : b->m_tools)
            t->sync();
        for (auto& c : b->m_children)
            for (auto& t : c->m_tools)
                t->sync();
        if (b->m_widget)
            b->m_widget->setVisible(b->m_visible);
    }
    if (m_titleLabel)
        m_titleLabel->setText(m_title);
}

void Bar::setTitleText(const QString& text)
{
    m_title = text;
    // The label is made by rebuild() together with the menu bar; until then the title waits in
    // m_title.
    if (m_titleLabel)
        m_titleLabel->setText(text);
    else
        m_dirty = true;
}

void Bar::Refresh()
{
    rebuild();
}

QWidget* Bar::viewBandWidget()
{
    widget();
    if (m_dirty)
        rebuild();
    return m_view;
}

void Bar::toolTriggered(Tool& tool)
{
    if (!tool.m_enabled || !tool.m_visible || tool.m_type == ToolTypeSeparator)
        return;
    // Qt has already flipped a checkable action before reporting the click. For a toggle the tool
    // follows it; for other tools sync() sets the action back to the tool's own state.
    if (tool.m_type == ToolTypeToggle)
        tool.setChecked(!tool.m_checked);
    else
        tool.sync();
    if (ToolClick)
        ToolClick(tool);
}

// Clicks a tool by its keys and returns false when it is disabled or hidden; unknown keys raise an
// error. The band's own tools take precedence over those of its child bands.
bool Bar::clickTool(const QString& bandKey, const QString& toolKey)
{
    Band* band = &Bands(bandKey);
    if (m_dirty)
        rebuild();
    Tool* tool = nullptr;
    if (band->hasTool(toolKey))
        tool = &band->Tools(toolKey);
    for (auto& child : band->m_children)
        if (!tool && child->hasTool(toolKey))
            tool = &child->Tools(toolKey);
    if (!tool)
        notFound(bandKey + u'.' + toolKey);
    if (!tool->m_enabled || !tool->m_visible)
        return false;
    // Triggering the action takes the same route as a user's click. A tool without a usable
    // action, as in a popup that is not open, is handled directly.
    if (tool->m_action && tool->m_action->isEnabled())
        tool->m_action->trigger();
    else
        toolTriggered(*tool);
    return true;
}

QAction* Bar::makeAction(Tool& tool, QObject* parent)
{
    auto* a = new QAction(parent);
    if (tool.m_type == ToolTypeSeparator)
        a->setSeparator(true);
    Tool* t = &tool;
    // Capturing the tool's address works because tools are held by pointer: inserting others moves
    // the pointers, not the tools. The connection ends with the action.
    QObject::connect(a, &QAction::triggered, a, [this, t] { fromWidget([&] { toolTriggered(*t); }); });
    tool.m_action = a;
    tool.sync();
    return a;
}

// A handler refuses the opening by setting cancel to a value other than 0; without a handler the
// band opens.
bool Bar::openBand(const QString& bandKey)
{
    Band& band = Bands(bandKey);
    int16_t cancel = 0;
    if (BandOpen)
        BandOpen(band, cancel);
    return cancel == 0;
}

void Bar::fillMenu(QMenu* menu, Band& band, int depth)
{
    // The key is captured instead of the band, which is looked up again at each opening.
    const QString key = band.m_key;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, key] {
        fromWidget([&] {
            // The menu is only about to show here, so the close is queued to take effect after it
            // has opened.
            if (!openBand(key))
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
        });
    });
    for (auto& t : band.m_tools) {
        // The limit ends the nesting when bands name each other. A band naming itself gives menus
        // at depths 0 to 8 as a popup; at depth 8 the tool becomes a plain entry.
        if (!t->m_subBand.isEmpty() && depth < 8) {
            if (Band* sub = findBand(t->m_subBand)) {
                QMenu* m = menu->addMenu(t->m_caption);
                t->m_action = m->menuAction();
                t->sync();
                fillMenu(m, *sub, depth + 1);
                continue;
            }
        }
        menu->addAction(makeAction(*t, menu));
    }
}

void Bar::rebuild()
{
    QWidget* w = widget();
    if (!w)
        return;
    // With an unchanged structure the widgets stay and only take the present values.
    if (!m_dirty) {
        syncAll();
        if (w->parentWidget())
            w->setGeometry(0, 0, w->parentWidget()->width(), w->sizeHint().height());
        return;
    }
    if (inUse()) {
        rebuildWhenFree();
        return;
    }
    m_dirty = false;
    auto* layout = static_cast<QVBoxLayout*>(w->layout());
    // A layout item does not own its widget, so both are deleted. The menus, actions, boxes and
    // watchers are children of these bars and go with them.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget())
            delete item->widget();
        delete item;
    }
    auto* vl = static_cast<QVBoxLayout*>(m_view->layout());
    while (QLayoutItem* item = vl->takeAt(0)) {
        // The stretch below the child bars is an item without a widget.
        if (item->widget())
            delete item->widget();
        delete item;
    }
    // Stays hidden unless a view band turns up below.
    m_view->hide();
    auto addTools = [this](QToolBar* bar, Band& band) {
        for (auto& t : band.m_tools) {
            if (t->m_type == ToolTypeCombo) {
                auto* c = new ToolCombo(bar);
                c->setEditable(true);
                c->setInsertPolicy(QComboBox::NoInsert);
                c->setMinimumWidth(120);
                Tool* tool = t.get();
                t->m_combo = c;
                // A tool bar shows and hides an embedded widget through the action returned here,
                // which is why sync() sets visibility on the action and not on the box.
                t->m_action = bar->addWidget(c);
                c->beforeDrop = [this, tool] {
                    if (ComboDrop)
                        fromWidget([&] { ComboDrop(*tool); });
                };
                // Clearing the selection reports -1, which is left out, as is the index the tool
                // already has.
                QObject::connect(c, &QComboBox::currentIndexChanged, c, [this, tool](int i) {
                    if (i >= 0 && i != tool->m_listIndex)
                        fromWidget([&] { tool->setListIndex(i); });
                });
                QObject::connect(c, &QComboBox::editTextChanged, c, [this, tool](const QString& s) {
                    fromWidget([&] { tool->setText(s); });
                });
                auto keys = [this, tool](QEvent* e) {
                    if (e->type() == QEvent::FocusIn && ToolGotFocus)
                        fromWidget([&] { ToolGotFocus(*tool); });
                    if (e->type() != QEvent::KeyPress || !ComboKeyPress)
                        return false;
                    auto* k = static_cast<QKeyEvent*>(e);
                    // Return and Enter give 13, Escape 27, other keys their first character. Keys
                    // without text, such as the arrows, give 0 and go on to the box unreported.
                    int16_t ascii = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? 13
                                    : k->key() == Qt::Key_Escape                           ? 27
                                    : k->text().isEmpty()                                  ? 0
                                                          : int16_t(k->text().at(0).unicode());
                    if (ascii == 0)
                        return false;
                    fromWidget([&] { ComboKeyPress(*tool, ascii); });
                    // The handler may set the code to 0 to swallow the key; the filter then
                    // returns true and the box does not see it.
                    return ascii == 0;
                };
                c->installEventFilter(new Watcher(c, keys));
                if (c->lineEdit())
                    c->lineEdit()->installEventFilter(new Watcher(c, keys));
                t->sync();
            } else {
                bar->addAction(makeAction(*t, bar));
            }
        }
    };
    for (auto& band : m_bands) {
        band->m_widget = nullptr;
        switch (band->m_role) {
        case BandRole::MenuBar: {
            auto* mb = new QMenuBar(w);
            // Keeps the menu bar inside the window, where its height counts and its corner holds
            // the title, instead of in a desktop-wide menu bar.
            mb->setNativeMenuBar(false);
            for (auto& t : band->m_tools) {
                Band* sub = t->m_subBand.isEmpty() ? nullptr : findBand(t->m_subBand);
                if (sub) {
                    QMenu* m = mb->addMenu(t->m_caption);
                    t->m_action = m->menuAction();
                    t->sync();
                    fillMenu(m, *sub, 1);
                } else {
                    mb->addAction(makeAction(*t, mb));
                }
            }
            m_titleLabel = new QLabel(m_title, mb);
            m_titleLabel->setContentsMargins(0, 0, 8, 0);
            mb->setCornerWidget(m_titleLabel, Qt::TopRightCorner);
            layout->addWidget(mb);
            band->m_widget = mb;
            break;
        }
        case BandRole::ToolBar: {
            auto* tb = new QToolBar(band->m_key, w);
            tb->setIconSize(QSize(20, 20));
            tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
            addTools(tb, *band);
            layout->addWidget(tb);
            band->m_widget = tb;
            break;
        }
        case BandRole::ViewBand: {
            for (auto& child : band->m_children) {
                auto* tb = new QToolBar(child->m_key, m_view);
                tb->setOrientation(Qt::Vertical);
                tb->setIconSize(QSize(32, 32));
                tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                addTools(tb, *child);
                vl->addWidget(tb);
                child->m_widget = tb;
            }
            // Takes up the spare height, so the child bars stay together at the top.
            vl->addStretch(1);
            band->m_widget = m_view;
            m_view->setVisible(band->m_visible);
            break;
        }
        // These bands get no widget of their own: fillMenu() builds their menus when a tool names
        // them or PopupMenu() shows them.
        case BandRole::Menu:
        case BandRole::Popup: break;
        }
        if (band->m_widget)
            band->m_widget->setVisible(band->m_visible);
    }
    // The new bars may differ in height, and no resize of the window would follow to correct it.
    if (w->parentWidget())
        w->setGeometry(0, 0, w->parentWidget()->width(), w->sizeHint().height());
}

} // namespace forms
