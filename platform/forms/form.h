#pragma once
// A window of the forms layer over a Qt widget.
//
// A window class derives from Form and holds its controls as members. The
// widgets exist only while the window is loaded: Load creates them, runs
// design() (the design-time values) and then Form_Load; Unload asks
// Form_QueryUnload and Form_Unload and then destroys them. Touching any
// property of the window or of one of its controls loads it first, without
// showing it. Events are virtual methods (Form_*) on the window and
// std::function members on the controls; setting a value from code raises
// the control's Click or Change inside the setter when the value changes.

#include "platform/forms/fonts.h"
#include "platform/forms/screen.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QEventLoop;

namespace forms {

class Control;
class FormWindow;

// Show styles and unload modes.
inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;
inline constexpr int16_t vbFormControlMenu = 0;
inline constexpr int16_t vbFormCode = 1;
inline constexpr int16_t vbAppWindows = 2;
inline constexpr int16_t vbAppTaskManager = 3;
inline constexpr int16_t vbFormOwner = 5;

// Mouse pointers.
inline constexpr int vbDefault = 0;
inline constexpr int vbHourglass = 11;
inline constexpr int vbCustom = 99;

// Shift state bits of key and mouse events.
inline constexpr int16_t vbShiftMask = 1;
inline constexpr int16_t vbCtrlMask = 2;
inline constexpr int16_t vbAltMask = 4;

// The forms layer's key codes from Qt's keys and back (13 Enter, 27 Esc, ...).
int16_t keyCodeFromQt(int qtKey);
int qtKeyFromKeyCode(int16_t keyCode);
int16_t shiftFromQt(Qt::KeyboardModifiers modifiers);

// The position and size setters of windows and controls (twips), each a
// Move of the owner that keeps the other values.
template <class Owner>
class TwipsGeometry {
public:
    void setLeft(int twips) { self().Move(twips, self().Top()); }
    void setTop(int twips) { self().Move(self().Left(), twips); }
    void setWidth(int twips) { self().Move(self().Left(), self().Top(), twips, self().Height()); }
    void setHeight(int twips) { self().Move(self().Left(), self().Top(), self().Width(), twips); }

private:
    Owner& self() { return static_cast<Owner&>(*this); }
};

class Form : public TwipsGeometry<Form> {
public:
    explicit Form(QString name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const QString& Name() const { return m_name; }

    void Load();
    bool isLoaded() const { return m_window != nullptr; }
    bool isMainWindow() const { return m_mainWindow; }
    // Modeless returns at once, the window in front as the active one (its
    // first control takes the keys); modal runs a nested loop until the
    // window is hidden or unloaded. The first time after its load, a window that
    // code has not placed opens centred over its owner (without one, over
    // the main window, or else on the screen), and every window but the
    // main one opens inside the screen's available area.
    void Show(int style = vbModeless, Form* owner = nullptr);
    void Hide();
    // QueryUnload(Cancel, mode) -> Form_Unload(Cancel) -> destroyed.
    // False when a handler cancelled (the window stays loaded).
    bool Unload(int16_t mode = vbFormCode);
    void Refresh();
    void SetFocus();
    void ZOrder(int position = 0);

    QString Caption();
    void setCaption(const QString& caption);
    bool Visible();
    void setVisible(bool visible);
    // Whether a user can see the window: loaded, shown and not minimised, on
    // a platform that shows windows, and at least partly inside a screen.
    // Never loads the window.
    bool onScreen() const;
    bool Enabled();
    void setEnabled(bool enabled);
    // 0 normal, 1 minimised, 2 maximised.
    int WindowState();
    void setWindowState(int state);

    // Outer geometry in twips.
    int Left();
    int Top();
    int Width();
    int Height();
    void Move(int left, int top, int width = -1, int height = -1);
    // The inner (client) size in twips.
    int ScaleWidth();
    int ScaleHeight();

    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    void setMouseIcon(const QPixmap& icon);
    bool KeyPreview();
    void setKeyPreview(bool on);
    int32_t BackColor();
    void setBackColor(int32_t bgr);
    void setIcon(const QPixmap& icon);
    void setTopmost(bool on);
    forms::Font Font();
    void setFont(const forms::Font& font);

    // The window widget (loads the window).
    QWidget* window();
    // Whether a modal Show of this window is running.
    bool isShownModally() const { return m_modalLoop != nullptr; }
    const std::vector<Control*>& controls() const { return m_controls; }

    // Events of the window.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int16_t& /*Cancel*/, int16_t /*UnloadMode*/) {}
    virtual void Form_Unload(int16_t& /*Cancel*/) {}
    virtual void Form_KeyDown(int16_t& /*KeyCode*/, int16_t /*Shift*/) {}
    virtual void Form_KeyUp(int16_t& /*KeyCode*/, int16_t /*Shift*/) {}
    virtual void Form_KeyPress(int16_t& /*KeyAscii*/) {}
    // The window has just been shown (the first time or after a hide),
    // before it is drawn: work that only a seen window needs can wait for it.
    virtual void windowShown() {}
    // Whether Esc closes the window as its close box does (design time).
    bool escapeCloses() const { return m_escapeCloses; }

protected:
    // Design-time values of the window and its controls; runs on every
    // load, after the widgets exist and before Form_Load.
    virtual void design() {}
    // Border and buttons of the window (design time).
    void setFixedBorder(bool fixed);
    void setControlBox(bool on);
    void setMinMaxButtons(bool min, bool max);
    // The program's main window: the others open over it (design time).
    void setMainWindow(bool on) { m_mainWindow = on; }
    // Esc closes the window as its close box does, where no control of it
    // used the key and it has no cancel button (design time).
    void setEscapeCloses(bool on) { m_escapeCloses = on; }

private:
    friend class Control;
    friend class FormWindow;
    void add(Control* control);
    void remove(Control* control);
    void ensureLoaded();
    void applyFlags();
    void queryClose();
    void destroyWidgets();
    void placeOver(Form* owner);
    void keepInsideScreen();
    bool otherTopmostShown() const;
    QSize expectedFrameSize(const QWidget* like) const;

    QString m_name;
    FormWindow* m_window = nullptr;
    std::vector<Control*> m_controls;
    QEventLoop* m_modalLoop = nullptr;
    bool m_loading = false;
    int m_mousePointer = 0;
    QImage m_mouseIcon;
    bool m_keyPreview = false;
    bool m_fixedBorder = false;
    bool m_controlBox = true;
    bool m_minButton = true;
    bool m_maxButton = true;
    bool m_topmost = false;
    bool m_mainWindow = false;
    bool m_escapeCloses = false;
    // Since the window's load: code gave it a place; it has been shown.
    bool m_placed = false;
    bool m_shown = false;
};

// A control of a window. Its widget exists while the window is loaded;
// every property access loads the window first.
class Control : public TwipsGeometry<Control> {
public:
    Control(Form* form, QString name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& Name() const { return m_name; }
    Form& Parent() const { return *m_form; }
    // Put this control inside another (a frame or a tab page); design time:
    // before the window is loaded, or in its design step, where its place
    // given then is inside the container.
    Control* container() const { return m_container; }
    void setContainer(Control* container, int page = 0);

    int Left();
    int Top();
    int Width();
    int Height();
    void Move(int left, int top, int width = -1, int height = -1);
    bool Visible();
    void setVisible(bool visible);
    bool Enabled();
    void setEnabled(bool enabled);
    QString ToolTipText();
    void setToolTipText(const QString& text);
    int TabIndex();
    void setTabIndex(int index);
    bool TabStop();
    void setTabStop(bool on);
    forms::Font Font();
    void setFont(const forms::Font& font);
    int32_t ForeColor();
    void setForeColor(int32_t bgr);
    int32_t BackColor();
    void setBackColor(int32_t bgr);
    int MousePointer();
    void setMousePointer(int pointer);
    void setMouseIcon(const QPixmap& icon);
    QString Tag;
    void SetFocus();

    // The widget (loads the window).
    QWidget* widget();
    // The widget if the window is loaded, else null (does not load).
    QWidget* existingWidget() const;

    // Events.
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseDown;
    std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseUp;
    std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseMove;
    std::function<void(int16_t& KeyCode, int16_t Shift)> KeyDown;
    std::function<void(int16_t& KeyCode, int16_t Shift)> KeyUp;
    std::function<void(int16_t& KeyAscii)> KeyPress;

protected:
    // Make the widget with its default values.
    virtual QWidget* create(QWidget* parent) = 0;
    // The widget that holds children put into this control (page: of a tab control).
    virtual QWidget* childHost(int /*page*/) { return m_widget; }
    // The widget is about to go with its window.
    virtual void release() {}
    static void raise(const std::function<void()>& event)
    {
        if (event)
            event();
    }
    QWidget* existing() const { return m_widget; }

private:
    friend class Form;
    friend class FormWindow;
    void build(QWidget* windowWidget);
    void drop();
    // Moves the widget into its container's, where both exist.
    void enterContainer();

    Form* m_form;
    QString m_name;
    Control* m_container = nullptr;
    int m_containerPage = 0;
    QWidget* m_widget = nullptr;
    class EventRouter* m_router = nullptr;
    int m_mousePointer = 0;
    QImage m_mouseIcon;
};

} // namespace forms
