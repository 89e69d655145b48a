#pragma once
// The framework's dialog of the plug-in host's dialog layer: a window made
// from a template (its size and font, and its controls with their ids, kinds
// and rectangles in dialog units), with the default button, Enter and
// Escape, and OnInitDialog.
//
// A member control object takes over the template's control of its id when
// it is bound before Create (the template's subclassing); every other
// template control is made by the dialog itself.

#include "platform/host/commonctrls.h"
#include "platform/host/controls.h"
#include "platform/host/window.h"

#include <QFont>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace host {

struct DialogControl {
    enum class Kind { Button, Static, Custom, Slider, CheckBox };
    Kind kind = Kind::Static;
    int id = 0;
    QRect rect; // dialog units
    QString text;
    UINT style = 0;
};

struct DialogTemplate {
    int id = 0;
    QSize size; // dialog units
    QString fontName = QStringLiteral("MS Sans Serif");
    int pointSize = 8;
    std::vector<DialogControl> controls;
};

class Dialog : public Window {
public:
    explicit Dialog(DialogTemplate dialogTemplate);
    ~Dialog() override;

    // The member object takes the template control of that id.
    void bindControl(int id, Window* control);
    // Makes the dialog as a modeless child of the parent (a top-level window
    // without one), its controls, then OnInitDialog; false when it cannot.
    bool Create(Window* parent);

    // Pixels of a rectangle in dialog units, by the dialog font's base units.
    QRect MapDialogRect(const QRect& dialogUnits) const;
    QFont dialogFont() const;
    const DialogTemplate& dialogTemplate() const { return m_template; }

    // The default button's id (DM_GETDEFID without its marker); 0 for none.
    int defaultId() const { return m_defaultId; }
    // The result EndDialog gave; -1 while none.
    int endResult() const { return m_endResult; }

    bool IsDialogMessage(MSG* msg) override;

protected:
    virtual bool OnInitDialog();
    // Enter and Escape (IDOK and IDCANCEL) end the dialog unless overridden.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool makeControl(const DialogControl& control);

    DialogTemplate m_template;
    std::vector<std::pair<int, Window*>> m_bound;
    std::vector<std::unique_ptr<Window>> m_owned;
    int m_defaultId = 0;
    int m_endResult = -1;
};

} // namespace host
