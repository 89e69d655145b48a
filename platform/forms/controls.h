#pragma once
// The standard controls: labels, text boxes, buttons, check and option
// buttons, frames, combo and list boxes, images and the progress bar.

#include "platform/forms/form.h"

#include <QPixmap>
#include <QStringList>

#include <deque>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QComboBox;
class QListWidget;
class QProgressBar;

namespace forms {

// Text alignment of labels and text boxes.
inline constexpr int vbLeftJustify = 0;
inline constexpr int vbRightJustify = 1;
inline constexpr int vbCenter = 2;

class Label : public Control {
public:
    using Control::Control;
    QString Caption();
    void setCaption(const QString& caption);
    // A caption that changes at every step of a long run. Where no display
    // shows windows and the label has a fixed size, it reaches the widget
    // only when the label is drawn or its caption is read: the steps then
    // cost no widget update each. Elsewhere it is setCaption.
    void setStepCaption(const QString& caption);
    int Alignment();
    void setAlignment(int alignment);
    bool WordWrap();
    void setWordWrap(bool on);
    bool AutoSize();
    void setAutoSize(bool on);
    // 0 transparent, 1 opaque.
    void setBackStyle(int style);

    // The step caption the widget has yet to be given (setStepCaption).
    struct HeldStep {
        bool held = false;
        QString caption;
    };

protected:
    QWidget* create(QWidget* parent) override;

private:
    void fit();
    QLabel* label();
    bool m_autoSize = false;
    HeldStep m_step;
};

class TextBox : public Control {
public:
    TextBox(Form* form, QString name, bool multiLine = false);
    QString Text();
    void setText(const QString& text);
    int SelStart();
    void setSelStart(int start);
    int SelLength();
    void setSelLength(int length);
    bool Locked();
    void setLocked(bool on);
    int MaxLength();
    void setMaxLength(int length);
    int Alignment();
    void setAlignment(int alignment);
    bool isMultiLine() const { return m_multiLine; }

    std::function<void()> Change;

protected:
    QWidget* create(QWidget* parent) override;

private:
    void changed();
    QLineEdit* line();
    QPlainTextEdit* plain();
    bool m_multiLine;
    QString m_last;
    int m_maxLength = 0;
};

// Command, check and option buttons: the caption is the button's text.
class ButtonControl : public Control {
public:
    using Control::Control;
    QString Caption();
    void setCaption(const QString& caption);
};

class CommandButton : public ButtonControl {
public:
    using ButtonControl::ButtonControl;
    // Enter anywhere in the window clicks the default button (the button
    // with the focus while it has it), Esc the cancel button.
    void setDefault(bool on);
    void setCancel(bool on) { m_cancel = on; }
    bool isDefault() const { return m_default; }
    bool isCancel() const { return m_cancel; }
    // Setting True clicks the button.
    void setValue(bool on);
    void setPicture(const QPixmap& picture);

protected:
    QWidget* create(QWidget* parent) override;

private:
    bool m_default = false;
    bool m_cancel = false;
};

// Values 0 unchecked, 1 checked, 2 greyed.
class CheckBox : public ButtonControl {
public:
    using ButtonControl::ButtonControl;
    int16_t Value();
    void setValue(int16_t value);

protected:
    QWidget* create(QWidget* parent) override;

private:
    QCheckBox* box();
    int16_t m_value = 0;
};

// Option buttons with the same container form one group: setting one True
// sets the others False.
class OptionButton : public ButtonControl {
public:
    using ButtonControl::ButtonControl;
    bool Value();
    void setValue(bool on);

protected:
    QWidget* create(QWidget* parent) override;

private:
    friend class Form;
    void select(bool raiseClick);
    QRadioButton* button();
    bool m_value = false;
};

// A control array: elements named "Name(i)" with one event taking the index.
template <class T>
class ControlArray {
public:
    ControlArray(Form* form, const QString& name, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_items.emplace_back(form, QStringLiteral("%1(%2)").arg(name).arg(i));
            m_items.back().Click = [this, i] {
                if (Click)
                    Click(int16_t(i));
            };
        }
    }
    T& operator()(int index) { return m_items.at(std::size_t(index)); }
    int Count() const { return int(m_items.size()); }
    int LBound() const { return 0; }
    int UBound() const { return Count() - 1; }

    std::function<void(int16_t Index)> Click;

private:
    std::deque<T> m_items;
};

class Frame : public Control {
public:
    using Control::Control;
    QString Caption();
    void setCaption(const QString& caption);
    // 1 (the default): a line with the caption around the frame; 0: no line
    // and no caption, the frame only holds its controls.
    int BorderStyle();
    void setBorderStyle(int style);

protected:
    QWidget* create(QWidget* parent) override;
};

// Style 0: editable drop-down combo; 2: drop-down list.
class ComboBox : public Control {
public:
    ComboBox(Form* form, QString name, int style = 2);
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    QString List(int index);
    int ListCount();
    int ListIndex();
    void setListIndex(int index);
    QString Text();
    void setText(const QString& text);
    // Design time: AddItem without an index keeps the list in alphabetical
    // order (case ignored).
    void setSorted(bool on) { m_sorted = on; }
    bool Sorted() const { return m_sorted; }
    // Open the list as a person's click on its arrow would (raises DropDown).
    void dropDown();

    std::function<void()> Change;
    // The list is about to open.
    std::function<void()> DropDown;

protected:
    QWidget* create(QWidget* parent) override;

private:
    QComboBox* combo();
    int m_style;
    bool m_sorted = false;
    int m_lastIndex = -1;
    QString m_lastText;
};

class ListBox : public Control {
public:
    using Control::Control;
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    QString List(int index);
    int ListCount();
    int ListIndex();
    void setListIndex(int index);
    QString Text();

protected:
    QWidget* create(QWidget* parent) override;

private:
    QListWidget* list();
    int m_lastIndex = -1;
};

class Image : public Control {
public:
    using Control::Control;
    QPixmap Picture();
    void setPicture(const QPixmap& picture);
    bool Stretch();
    void setStretch(bool on);

protected:
    QWidget* create(QWidget* parent) override;

private:
    QLabel* label();
};

class PictureBox : public Image {
public:
    using Image::Image;
};

class ProgressBar : public Control {
public:
    using Control::Control;
    int Min();
    int Max();
    int Value();
    void setMin(int v);
    void setMax(int v);
    void setValue(int v);

protected:
    QWidget* create(QWidget* parent) override;

private:
    QProgressBar* bar();
};

} // namespace forms
