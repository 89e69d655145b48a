/*
 * Implements the form's controls on top of Qt widgets, giving each the properties and events of
 * the classic Basic controls. A control's create() builds its Qt widget, connects the widget's
 * signals and resets the fields that shadow its state; most accessors then reach the widget
 * through widget(), while code that must not need one asks existing() and tests for null. The
 * fields holding the last known value or index decide whether a Qt signal is a real change, and
 * they are stored before the handler runs, so a handler reads the new state. Setting a value from
 * code often raises the same event as a person's click, whereas filling a combo box raises none.
 */
#include "platform/forms/controls.h"

#include "platform/errors/vberror.h"
#include "platform/forms/screen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace forms {

namespace {

// An unknown value counts as left. The vertical part is always top, which suits labels;
// TextBox::setAlignment swaps it for centred.
Qt::Alignment qtAlignment(int alignment)
{
    switch (alignment) {
    case vbRightJustify: return Qt::AlignRight | Qt::AlignTop;
    case vbCenter: return Qt::AlignHCenter | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Only the horizontal part counts, so top or centred text gives the same answer. Whatever is
// neither right nor centred reads as left.
int vbAlignment(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return vbRightJustify;
    if (a & Qt::AlignHCenter)
        return vbCenter;
    return vbLeftJustify;
}

// A label that raises Click on a release over itself, and takes a held step
// caption before it draws.
class ClickLabel : public QLabel {
public:
    // Keeps pointers to the control's own members rather than copies, so a handler assigned after
    // the label was built is still found. Those members must therefore live as long as the label
    // handles events.
    ClickLabel(QWidget* parent, std::function<void()>* click, Label::HeldStep* step = nullptr)
        : QLabel(parent), m_click(click), m_step(step)
    {
    }

    // The held flag is cleared before the text is set, so the repaint that setText asks for finds
    // nothing held and does not set it again.
    void releaseStep()
    {
        if (!m_step || !m_step->held)
            return;
        m_step->held = false;
        setText(std::exchange(m_step->caption, QString()));
    }

protected:
    bool event(QEvent* e) override
    {
        // Has to come before the base class handles the paint, or the label would draw the old
        // caption once more.
        if (e->type() == QEvent::Paint)
            releaseStep();
        return QLabel::event(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        // Qt sends the release to the widget that took the press, even when the mouse has since
        // left it. Testing the position lets a person cancel a click by dragging off the label.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && *m_click)
            (*m_click)();
    }

private:
    std::function<void()>* m_click;
    Label::HeldStep* m_step;
};

// A combo box that tells before its list opens.
class DropDownCombo : public QComboBox {
public:
    DropDownCombo(QWidget* parent, std::function<void()>* dropDown) : QComboBox(parent), m_dropDown(dropDown) {}

    void showPopup() override
    {
        // Runs before the list is shown, so a handler can still fill or change the items that are
        // about to appear.
        if (*m_dropDown)
            (*m_dropDown)();
        QComboBox::showPopup();
    }

private:
    std::function<void()>* m_dropDown;
};

// The check box: a click toggles between 0 and 1 (also from 2, grey).
class VbCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Setting the grey state switches Qt's box to three states, after which its own stepping would
    // pass through grey on clicks. This override keeps a person's clicks to on and off.
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

} // namespace

// ---- Label ----

QWidget* Label::create(QWidget* parent)
{
    // The new label starts without automatic size and without a held caption, so the fields must
    // say the same.
    m_autoSize = false;
    m_step = {};
    auto* l = new ClickLabel(parent, &Click, &m_step);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A caption is shown as written: a name with angle brackets is no markup
    // (and no caption is searched for markup each time it is set).
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* Label::label()
{
    return static_cast<QLabel*>(widget());
}

QString Label::Caption()
{
    QLabel* l = label();
    if (!l)
        return QString();
    // A caption still waiting for a paint is put in place first, so a reader gets the text last
    // set and not the one on the label.
    static_cast<ClickLabel*>(l)->releaseStep();
    return l->text();
}

void Label::setCaption(const QString& caption)
{
    QLabel* l = label();
    if (!l)
        return;
    // Drops any held step caption; otherwise the next paint would put that older text over this
    // newer one.
    m_step = {};
    l->setText(caption);
    fit();
}

// Stores the caption for the next paint or read instead of setting it at once. Three calls with
// "A", "B" and "C" between two paints cost a single setText, with "C".
void Label::setStepCaption(const QString& caption)
{
    QLabel* l = label();
    if (!l)
        return;
    // Holding is only for labels of fixed size (minimum equal to maximum) that do not size
    // themselves. Elsewhere the text can affect the size, so it is set straight away, as it is
    // whenever Screen::ShowsWindows() is true.
    if (m_autoSize || Screen::ShowsWindows() || l->minimumSize() != l->maximumSize()) {
        setCaption(caption);
        return;
    }
    m_step.held = true;
    m_step.caption = caption;
}

int Label::Alignment() { return label() ? vbAlignment(label()->alignment()) : 0; }
void Label::setAlignment(int alignment)
{
    if (label())
        label()->setAlignment(qtAlignment(alignment));
}

bool Label::WordWrap() { return label() && label()->wordWrap(); }
void Label::setWordWrap(bool on)
{
    if (label())
        label()->setWordWrap(on);
    fit();
}

bool Label::AutoSize()
{
    // Asked for first because create() resets m_autoSize: the field is only meaningful once the
    // label has been built.
    widget();
    return m_autoSize;
}

void Label::setAutoSize(bool on)
{
    // The label must exist before the field is stored, since a later create() would set it back to
    // false.
    widget();
    m_autoSize = on;
    fit();
}

// Called after each change of caption, wrapping or automatic size. A wrapped label keeps its width
// and takes the height its text needs there; an unwrapped one takes both from its size hint. Uses
// existing(), so it does nothing without a label.
void Label::fit()
{
    QLabel* l = static_cast<QLabel*>(existing());
    if (!l || !m_autoSize)
        return;
    if (l->wordWrap())
        l->resize(l->width(), l->heightForWidth(l->width()));
    else
        l->resize(l->sizeHint());
}

void Label::setBackStyle(int style)
{
    if (label())
        label()->setAutoFillBackground(style != 0);
}

// ---- TextBox ----

TextBox::TextBox(Form* form, QString name, bool multiLine) : Control(form, std::move(name)), m_multiLine(multiLine) {}

QWidget* TextBox::create(QWidget* parent)
{
    // An empty m_last matches the empty new editor, so the first text that arrives counts as a
    // change.
    m_last.clear();
    m_maxLength = 0;
    if (m_multiLine) {
        auto* e = new QPlainTextEdit(parent);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { changed(); });
        return e;
    }
    auto* e = new QLineEdit(parent);
    QObject::connect(e, &QLineEdit::textChanged, e, [this] { changed(); });
    return e;
}

// Exactly one of line() and plain() can be non-null, depending on m_multiLine, so callers must
// branch on that flag before using either.
QLineEdit* TextBox::line() { return m_multiLine ? nullptr : static_cast<QLineEdit*>(widget()); }
QPlainTextEdit* TextBox::plain() { return m_multiLine ? static_cast<QPlainTextEdit*>(widget()) : nullptr; }

// Turns Qt's text signals into Change, raised only when the text really differs: QPlainTextEdit
// also signals for mere formatting.
void TextBox::changed()
{
    if (!existing())
        return;
    QString now = m_multiLine ? static_cast<QPlainTextEdit*>(existing())->toPlainText()
                              : static_cast<QLineEdit*>(existing())->text();
    // QPlainTextEdit has no length limit of its own, so the text is cut here. With a limit of 5,
    // "abcdefg" becomes "abcde"; setPlainText signals again, and that nested call compares and
    // raises Change. Returning here keeps the outer call from raising it a second time.
    if (m_multiLine && m_maxLength > 0 && now.size() > m_maxLength) {
        now.truncate(m_maxLength);
        static_cast<QPlainTextEdit*>(existing())->setPlainText(now);
        return;
    }
    if (now == m_last)
        return;
    // Stored before the event, so a handler that sets the same text again causes no further
    // Change.
    m_last = now;
    raise(Change);
}

QString TextBox::Text()
{
    if (!widget())
        return {};
    return m_multiLine ? plain()->toPlainText() : line()->text();
}

void TextBox::setText(const QString& text)
{
    if (!widget())
        return;
    const QString t = m_maxLength > 0 && !m_multiLine ? text : text;
    if (m_multiLine)
        plain()->setPlainText(t);
    else
        line()->setText(t);
}

int TextBox::SelStart()
{
    if (!widget())
        return 0;
    if (m_multiLine)
        return plain()->textCursor().selectionStart();
    // QLineEdit gives -1 as selection start when nothing is selected, so the caret position stands
    // in for it.
    return line()->hasSelectedText() ? line()->selectionStart() : line()->cursorPosition();
}

void TextBox::setSelStart(int start)
{
    if (!widget())
        return;
    if (m_multiLine) {
        auto c = plain()->textCursor();
        // QTextCursor refuses a position past the end, so a start that is too large is brought
        // back to the end of the text.
        c.setPosition(std::min(start, int(plain()->toPlainText().size())));
        plain()->setTextCursor(c);
    } else {
        line()->setCursorPosition(start);
    }
}

int TextBox::SelLength()
{
    if (!widget())
        return 0;
    if (m_multiLine)
        return plain()->textCursor().selectionEnd() - plain()->textCursor().selectionStart();
    return int(line()->selectedText().size());
}

void TextBox::setSelLength(int length)
{
    if (!widget())
        return;
    const int start = SelStart();
    if (m_multiLine) {
        auto c = plain()->textCursor();
        c.setPosition(start);
        // The anchor stays at the start while the position moves to the end of the selection,
        // capped at the text's length. In a text of 10 characters, start 7 and length 5 select the
        // last 3.
        c.setPosition(std::min(start + length, int(plain()->toPlainText().size())), QTextCursor::KeepAnchor);
        plain()->setTextCursor(c);
    } else {
        line()->setSelection(start, length);
    }
}

bool TextBox::Locked()
{
    if (!widget())
        return false;
    return m_multiLine ? plain()->isReadOnly() : line()->isReadOnly();
}

void TextBox::setLocked(bool on)
{
    if (!widget())
        return;
    if (m_multiLine)
        plain()->setReadOnly(on);
    else
        line()->setReadOnly(on);
}

int TextBox::MaxLength()
{
    widget();
    return m_maxLength;
}

void TextBox::setMaxLength(int length)
{
    if (!widget())
        return;
    // 0 means no limit, and negative lengths become 0. A single-line box then gets 32767, Qt's own
    // default, and cuts its text at once; a multi-line box applies the limit in changed(), at the
    // next change of its text.
    m_maxLength = std::max(0, length);
    if (!m_multiLine)
        line()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

int TextBox::Alignment()
{
    if (!widget() || m_multiLine)
        return 0;
    return vbAlignment(line()->alignment());
}

void TextBox::setAlignment(int alignment)
{
    // Only the horizontal part is taken over; a single line stays centred vertically. Multi-line
    // boxes ignore the setting and always read as 0.
    if (widget() && !m_multiLine)
        line()->setAlignment((qtAlignment(alignment) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

// ---- Buttons ----

QString ButtonControl::Caption()
{
    // The cast is unchecked: the create() of any class using this must return a QAbstractButton.
    return widget() ? static_cast<QAbstractButton*>(existing())->text() : QString();
}

void ButtonControl::setCaption(const QString& caption)
{
    if (widget())
        static_cast<QAbstractButton*>(existing())->setText(caption);
}

// ---- CommandButton ----

QWidget* CommandButton::create(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    // In a dialog, Qt would otherwise make a button the default merely because it has the focus,
    // against what m_default says.
    b->setAutoDefault(false);
    b->setDefault(m_default);
    QObject::connect(b, &QPushButton::clicked, b, [this] { raise(Click); });
    return b;
}

void CommandButton::setDefault(bool on)
{
    // Kept in the field as well, so a setting made before the button exists is applied by
    // create().
    m_default = on;
    // Drawn as the default; the window's key routing does the clicking.
    if (auto* b = static_cast<QPushButton*>(existing()))
        b->setDefault(on);
}

void CommandButton::setValue(bool on)
{
    // Setting True acts as a click by raising the event directly, without Qt's clicked signal;
    // False does nothing.
    if (on && widget())
        raise(Click);
}

void CommandButton::setPicture(const QPixmap& picture)
{
    if (!widget())
        return;
    auto* b = static_cast<QPushButton*>(existing());
    b->setIcon(QIcon(picture));
    // Without this the picture would be drawn at the style's standard icon size.
    b->setIconSize(picture.size());
}

// ---- CheckBox ----

QWidget* CheckBox::create(QWidget* parent)
{
    m_value = 0;
    auto* b = new VbCheckBox(parent);
    // The one place where m_value changes after creation, for clicks and for setValue alike, so
    // both raise Click. Setting the state the box already has raises nothing.
    QObject::connect(b, &QCheckBox::stateChanged, b, [this](int state) {
        const int16_t v = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
        if (v == m_value)
            return;
        m_value = v;
        raise(Click);
    });
    return b;
}

QCheckBox* CheckBox::box() { return static_cast<QCheckBox*>(widget()); }

int16_t CheckBox::Value()
{
    widget();
    return m_value;
}

void CheckBox::setValue(int16_t value)
{
    if (!box())
        return;
    // Only 0 (off), 1 (on) and 2 (grey) are valid; anything else raises error 380. The field is
    // left to the stateChanged handler in create().
    if (value < 0 || value > 2)
        vb::Raise(380, Name(), QStringLiteral("Invalid property value"));
    box()->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// ---- OptionButton ----

QWidget* OptionButton::create(QWidget* parent)
{
    m_value = false;
    auto* b = new QRadioButton(parent);
    // Qt would group radio buttons by parent widget. Grouping is done in select() instead, which
    // also keeps each button's m_value in step.
    b->setAutoExclusive(false);
    QObject::connect(b, &QRadioButton::clicked, b, [this] { select(true); });
    return b;
}

QRadioButton* OptionButton::button() { return static_cast<QRadioButton*>(widget()); }

bool OptionButton::Value()
{
    widget();
    return m_value;
}

void OptionButton::setValue(bool on)
{
    if (!button())
        return;
    if (on) {
        select(true);
    } else if (m_value) {
        // Switching off raises no Click and chooses no other button, so a group can be left with
        // none chosen.
        m_value = false;
        button()->setChecked(false);
    }
}

void OptionButton::select(bool raiseClick)
{
    if (!existing())
        return;
    // Comes before the early return for a reason: with Qt's exclusivity off, clicking a chosen
    // button unchecks it, and this checks it again.
    static_cast<QRadioButton*>(existing())->setChecked(true);
    if (m_value)
        return;
    // The others of the group (same window, same container) go off.
    for (Control* c : Parent().controls()) {
        auto* o = dynamic_cast<OptionButton*>(c);
        // Buttons are matched by container, so option groups in different frames of one window
        // stay independent. The one going off raises no Click.
        if (o && o != this && o->container() == container() && o->m_value) {
            o->m_value = false;
            if (o->existing())
                static_cast<QRadioButton*>(o->existing())->setChecked(false);
        }
    }
    // Set after the others are off and before the event, so a Click handler sees exactly this
    // button chosen in its group.
    m_value = true;
    if (raiseClick)
        raise(Click);
}

// ---- Frame ----

namespace {

// A group box that draws nothing while it has no border: it only holds its
// controls, as a tab's page does.
class FrameBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    bool bordered = true;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (bordered)
            QGroupBox::paintEvent(e);
    }
};

} // namespace

QWidget* Frame::create(QWidget* parent)
{
    return new FrameBox(parent);
}

int Frame::BorderStyle() { return widget() && !static_cast<FrameBox*>(existing())->bordered ? 0 : 1; }
void Frame::setBorderStyle(int style)
{
    if (!widget())
        return;
    auto* box = static_cast<FrameBox*>(existing());
    box->bordered = style != 0;
    // bordered is a plain member that Qt knows nothing of, so the repaint has to be asked for.
    box->update();
}

QString Frame::Caption() { return widget() ? static_cast<QGroupBox*>(existing())->title() : QString(); }
void Frame::setCaption(const QString& caption)
{
    if (widget())
        static_cast<QGroupBox*>(existing())->setTitle(caption);
}

// ---- ComboBox ----

ComboBox::ComboBox(Form* form, QString name, int style) : Control(form, std::move(name)), m_style(style) {}

QWidget* ComboBox::create(QWidget* parent)
{
    m_lastIndex = -1;
    m_lastText.clear();
    auto* c = new DropDownCombo(parent, &DropDown);
    // Style 0 has an editable text; in other styles the text can only be one of the list's items.
    c->setEditable(m_style == 0);
    // Otherwise pressing Enter in the edit field would add the typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // Serves choices by a person and by setListIndex alike. Code that edits the list blocks this
    // signal and must update m_lastIndex itself, or a later choice could be taken for no change.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [this](int index) {
        if (index == m_lastIndex)
            return;
        m_lastIndex = index;
        raise(Click);
    });
    if (m_style == 0)
        QObject::connect(c, &QComboBox::editTextChanged, c, [this](const QString& text) {
            if (text == m_lastText)
                return;
            m_lastText = text;
            raise(Change);
        });
    return c;
}

QComboBox* ComboBox::combo() { return static_cast<QComboBox*>(widget()); }

void ComboBox::AddItem(const QString& item, int index)
{
    if (!combo())
        return;
    // Adding and removing items raise no Click and keep the edit text; an
    // item added to a list without a choice is not chosen. A sorted list puts
    // an appended item in its place; the chosen item stays chosen.
    const QString keep = combo()->currentText();
    QSignalBlocker block(combo());
    // An index given by the caller wins over sorting. Equal names, compared without case, go after
    // those present: adding "Bob" to "Ann", "bob" gives position 2.
    if (m_sorted && index < 0) {
        index = 0;
        while (index < combo()->count() && QString::compare(combo()->itemText(index), item, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    if (index < 0 || index > combo()->count())
        combo()->addItem(item);
    else
        combo()->insertItem(index, item);
    // Qt chooses the first item added to an empty list by itself; this takes that choice back.
    if (m_lastIndex < 0 && combo()->currentIndex() >= 0)
        combo()->setCurrentIndex(-1);
    // An item inserted above the chosen one moves it down, for example from 2 to 3. With signals
    // blocked, the new position has to be noted here.
    m_lastIndex = combo()->currentIndex();
    if (m_style == 0)
        combo()->setEditText(keep);
}

void ComboBox::RemoveItem(int index)
{
    if (!combo())
        return;
    if (index < 0 || index >= combo()->count())
        vb::Raise(5, Name());
    const QString keep = combo()->currentText();
    QSignalBlocker block(combo());
    combo()->removeItem(index);
    // Removing the chosen item can make Qt choose a neighbour; that is recorded as the current
    // index without a Click.
    m_lastIndex = combo()->currentIndex();
    if (m_style == 0)
        combo()->setEditText(keep);
}

void ComboBox::Clear()
{
    if (!combo())
        return;
    QSignalBlocker block(combo());
    combo()->clear();
    m_lastIndex = -1;
    if (m_style == 0)
        combo()->setEditText(QString());
    m_lastText.clear();
}

QString ComboBox::List(int index)
{
    if (!combo() || index < 0 || index >= combo()->count())
        return {};
    return combo()->itemText(index);
}

int ComboBox::ListCount() { return combo() ? combo()->count() : 0; }
int ComboBox::ListIndex() { return combo() ? combo()->currentIndex() : -1; }

void ComboBox::setListIndex(int index)
{
    if (!combo())
        return;
    if (index < -1 || index >= combo()->count())
        vb::Raise(380, Name(), QStringLiteral("Invalid property value"));
    combo()->setCurrentIndex(index);
}

QString ComboBox::Text() { return combo() ? combo()->currentText() : QString(); }

void ComboBox::dropDown()
{
    // Raises the event without opening the list; a disabled combo box raises nothing.
    if (combo() && combo()->isEnabled())
        raise(DropDown);
}

void ComboBox::setText(const QString& text)
{
    if (!combo())
        return;
    if (m_style == 0) {
        combo()->setEditText(text);
        return;
    }
    // MatchFixedString compares whole texts without regard to case, so "red" chooses "Red". A text
    // not in the list raises error 383.
    const int i = combo()->findText(text, Qt::MatchFixedString);
    if (i < 0)
        vb::Raise(383, Name(), QStringLiteral("'Text' property is read-only"));
    combo()->setCurrentIndex(i);
}

// ---- ListBox ----

QWidget* ListBox::create(QWidget* parent)
{
    m_lastIndex = -1;
    auto* l = new QListWidget(parent);
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int row) {
        if (row == m_lastIndex)
            return;
        m_lastIndex = row;
        raise(Click);
    });
    return l;
}

QListWidget* ListBox::list() { return static_cast<QListWidget*>(widget()); }

void ListBox::AddItem(const QString& item, int index)
{
    if (!list())
        return;
    QSignalBlocker block(list());
    if (index < 0 || index > list()->count())
        list()->addItem(item);
    else
        list()->insertItem(index, item);
    // Keeps a list without a chosen row that way after an item is added; the blocked signals mean
    // no Click.
    if (m_lastIndex < 0)
        list()->setCurrentRow(-1);
}

void ListBox::RemoveItem(int index)
{
    if (!list())
        return;
    if (index < 0 || index >= list()->count())
        vb::Raise(5, Name());
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete list()->takeItem(index);
    m_lastIndex = list()->currentRow();
}

void ListBox::Clear()
{
    if (!list())
        return;
    QSignalBlocker block(list());
    list()->clear();
    // The row signal is blocked during the clearing, so the field is reset by hand and choosing
    // row 0 afterwards counts as a change.
    m_lastIndex = -1;
}

QString ListBox::List(int index)
{
    if (!list() || index < 0 || index >= list()->count())
        return {};
    return list()->item(index)->text();
}

int ListBox::ListCount() { return list() ? list()->count() : 0; }
int ListBox::ListIndex() { return list() ? list()->currentRow() : -1; }

void ListBox::setListIndex(int index)
{
    if (!list())
        return;
    // -1 is allowed and means no choice. A different row raises Click through the handler set up
    // in create().
    if (index < -1 || index >= list()->count())
        vb::Raise(380, Name(), QStringLiteral("Invalid property value"));
    list()->setCurrentRow(index);
}

QString ListBox::Text()
{
    const int i = ListIndex();
    return i >= 0 ? List(i) : QString();
}

// ---- Image ----

QWidget* Image::create(QWidget* parent)
{
    return new ClickLabel(parent, &Click);
}

QLabel* Image::label() { return static_cast<QLabel*>(widget()); }

QPixmap Image::Picture() { return label() ? label()->pixmap() : QPixmap(); }

void Image::setPicture(const QPixmap& picture)
{
    if (!label())
        return;
    label()->setPixmap(picture);
    // An unstretched image takes the size of its picture. An empty picture leaves the size alone,
    // and a stretched image keeps its own size and scales the picture.
    if (!label()->hasScaledContents() && !picture.isNull())
        label()->resize(picture.size());
}

bool Image::Stretch() { return label() && label()->hasScaledContents(); }
void Image::setStretch(bool on)
{
    if (label())
        label()->setScaledContents(on);
}

// ---- ProgressBar ----

QWidget* ProgressBar::create(QWidget* parent)
{
    auto* b = new QProgressBar(parent);
    b->setRange(0, 100);
    // A new QProgressBar reads -1 until it is given a value; this starts Value inside the range.
    b->setValue(0);
    b->setTextVisible(false);
    return b;
}

QProgressBar* ProgressBar::bar() { return static_cast<QProgressBar*>(widget()); }
int ProgressBar::Min() { return bar() ? bar()->minimum() : 0; }
int ProgressBar::Max() { return bar() ? bar()->maximum() : 0; }
int ProgressBar::Value() { return bar() ? bar()->value() : 0; }
// Qt keeps the range in order: a minimum above the maximum raises the maximum with it, so 150 on a
// 0 to 100 bar gives 150 to 150. setMax does the same downwards.
void ProgressBar::setMin(int v)
{
    if (bar())
        bar()->setMinimum(v);
}
void ProgressBar::setMax(int v)
{
    if (bar())
        bar()->setMaximum(v);
}
void ProgressBar::setValue(int v)
{
    if (!bar())
        return;
    // Both ends of the range are allowed. Qt would silently ignore a value outside it, so error
    // 380 is raised here.
    if (v < bar()->minimum() || v > bar()->maximum())
        vb::Raise(380, Name(), QStringLiteral("Invalid property value"));
    bar()->setValue(v);
}

} // namespace forms
