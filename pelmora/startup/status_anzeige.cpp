#include "pelmora/startup/status_anzeige.h"

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/forms/colors.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/pictures.h"
#include "platform/msgbox/msgbox.h"

#include <QWidget>

namespace {

constexpr int16_t True = -1;
constexpr int16_t False = 0;

QString text(int id)
{
    const QString& t = prog().LanguageTexts[id];
    return t.isEmpty() ? LanguageTexts::english().value(uint32_t(id)) : t;
}

// A silent run calls SetText and GetState once or twice per entry: it looks
// at the window system every few milliseconds, which keeps a shown window
// responsive. Elsewhere each step lets every event run, as code and the
// person at the window expect.
constexpr int kSilentEventsEveryMs = 20;

void letEventsRun()
{
    if (prog().GlobalCommandSilent != False)
        forms::DoEventsEvery(kSilentEventsEveryMs);
    else
        forms::DoEvents();
}

bool isCancelKey(int16_t keyCode)
{
    return keyCode == 13 || keyCode == 27;
}

} // namespace

Status_Anzeige::Status_Anzeige() : Form(QStringLiteral("Status_Anzeige"))
{
    Abbrechen.KeyDown = [this](int16_t& k, int16_t s) { Abbrechen_KeyDown(k, s); };
    Abbrechen.MouseDown = [this](int16_t b, int16_t s, float x, float y) { Abbrechen_MouseDown(b, s, x, y); };
    OK.Click = [this] { OK_Click(); };
}

Status_Anzeige& Status_Anzeige::instance()
{
    static Status_Anzeige form;
    return form;
}

std::function<void(forms::Form&)>& Status_Anzeige::setFont()
{
    static std::function<void(forms::Form&)> hook;
    static const ClearOnReset clear([] { hook = nullptr; });
    return hook;
}

void Status_Anzeige::design()
{
    setFixedBorder(true);
    setControlBox(false);
    setMinMaxButtons(false, false);
    setBackColor(forms::vbActiveBorder);
    Move(0, 0, 3900, 1635);
    Text.Move(0, 200, 3492, 732);
    Text.setAlignment(forms::vbCenter);
    Text.setWordWrap(true);
    Abbrechen.Move(0, 0, 1332, 372);
    OK.setCaption(QStringLiteral("OK"));
    OK.Move(0, 0, 735, 375);
    OK.setVisible(false);
    ProgressBar.Move(0, 1635 - 132, 3900, 132);
    ProgressBar.setVisible(false);
}

void Status_Anzeige::Form_Load()
{
    trappedVoid("Status_Anzeige", "Form_Load", [&] {
        if (setFont())
            setFont()(*this);
        setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));
        Text.setLeft((Width() - Text.Width()) / 2);
        Text.setTop(200);
        // The step text keeps the size given here: a new text then asks no
        // layout pass of the window, which a long run would otherwise pay
        // once per entry.
        if (QWidget* label = Text.widget())
            label->setFixedSize(label->size());
        OK.setTop(Text.Top() + Text.Height() + 100);
        Abbrechen.setTop(OK.Top());
        Abbrechen.setLeft((Width() - Abbrechen.Width()) / 2);
        OK.Move(Abbrechen.Left(), OK.Top(), Abbrechen.Width(), OK.Height());
        setHeight(OK.Top() + OK.Height() + 200);
        setKeyPreview(true);
        Abbrechen.setDefault(false);
        Abbrechen.setCancel(false);
        OK.setDefault(false);
        OK.setCancel(false);
        Abbrechen.setCaption(text(453));
    });
}

void Status_Anzeige::centreOver(forms::Form& owner)
{
    Move(owner.Left() + (owner.Width() - Width()) / 2, owner.Top() + (owner.Height() - Height()) / 2);
}

void Status_Anzeige::drawOnlyWhenSeen()
{
    // Turned back on, the window draws what it holds at once.
    if (QWidget* w = isLoaded() ? window() : nullptr) {
        const bool seen = onScreen();
        if (w->updatesEnabled() != seen)
            w->setUpdatesEnabled(seen);
    }
}

void Status_Anzeige::Form_Resize()
{
    trappedVoid("Status_Anzeige", "Form_Resize", [&] {
        // Centred over the main window; while that is not loaded the window
        // stays where Start put it.
        if (auto* main = static_cast<forms::Form*>(const_cast<void*>(forms::loaded::find(QStringLiteral("Main_Form")))))
            centreOver(*main);
    });
}

void Status_Anzeige::Start(const QString& caption, forms::Form* owner, int16_t quiet)
{
    trappedVoid("Status_Anzeige", "Start", [&] {
        Inactive = quiet;
        if (quiet != False)
            return;
        if (owner)
            centreOver(*owner);
        m_keyPressed = 0;
        Show(forms::vbModeless, owner);
        drawOnlyWhenSeen();
        KeepGoing = True;
        setCaption(caption);
        Text.setCaption(QString());
    });
}

void Status_Anzeige::SetText(const QString& stepText)
{
    trappedVoid("Status_Anzeige", "SetText", [&] {
        letEventsRun();
        if (Inactive != False)
            return;
        drawOnlyWhenSeen();
        Text.setStepCaption(stepText);
    });
}

int16_t Status_Anzeige::GetState()
{
    int16_t result = True;
    trappedVoid("Status_Anzeige", "GetState", [&] {
        letEventsRun();
        result = True;
        if (Inactive == False) {
            setVisible(true);
            drawOnlyWhenSeen();
            if (KeepGoing == False) {
                const int answer = msgbox::MsgBox(text(939), msgbox::vbQuestion | msgbox::vbYesNo, prog().AppTitle);
                if (answer == msgbox::vbYes) {
                    result = False;
                } else {
                    KeepGoing = True;
                    result = True;
                }
            }
        }
        if (prog().GlobalOutsideUnload != False) {
            Allgemein::TraceVarItem(QStringLiteral("GlobalOutsideUnload"),
                                    QString::number(prog().GlobalOutsideUnload),
                                    QStringLiteral("Status_Anzeige"), QStringLiteral("GetState"));
            result = False;
        }
    });
    return result;
}

void Status_Anzeige::Quit()
{
    trappedVoid("Status_Anzeige", "Quit", [&] {
        Inactive = True;
        if (!isLoaded())
            return; // nothing to close (Quit without Start)
        OK.setVisible(false);
        Abbrechen.setVisible(true);
        Unload();
    });
}

void Status_Anzeige::Form_KeyDown(int16_t& KeyCode, int16_t)
{
    trappedVoid("Status_Anzeige", "Form_KeyDown", [&] {
        if (isCancelKey(KeyCode)) {
            m_keyPressed = KeyCode;
            KeepGoing = False;
        }
    });
}

void Status_Anzeige::Form_KeyUp(int16_t& KeyCode, int16_t)
{
    // The release of an Enter or Esc whose press came to another window (the
    // Enter that started the command) is not a cancel request.
    if (isCancelKey(KeyCode) && m_keyPressed == KeyCode)
        KeepGoing = False;
    if (isCancelKey(KeyCode))
        m_keyPressed = 0;
}

void Status_Anzeige::Abbrechen_KeyDown(int16_t& KeyCode, int16_t)
{
    trappedVoid("Status_Anzeige", "Abbrechen_KeyDown", [&] {
        if (isCancelKey(KeyCode))
            KeepGoing = False;
    });
}

void Status_Anzeige::Abbrechen_MouseDown(int16_t Button, int16_t, float, float)
{
    trappedVoid("Status_Anzeige", "Abbrechen_MouseDown", [&] {
        if (Button == 1)
            KeepGoing = False;
    });
}

void Status_Anzeige::OK_Click()
{
    trappedVoid("Status_Anzeige", "OK_Click", [&] { Quit(); });
}
