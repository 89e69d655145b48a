#pragma once
// The one progress and cancel window of Pelmora. A long operation opens it
// with Start, writes a line per step with SetText, asks GetState between the
// steps whether to go on, and closes it with Quit.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <functional>

class Status_Anzeige : public forms::Form {
public:
    static Status_Anzeige& instance();

    void Start(const QString& caption, forms::Form* owner, int16_t quiet);
    void SetText(const QString& text);
    int16_t GetState();
    void Quit();

    forms::Label Text{this, QStringLiteral("Text")};
    forms::CommandButton Abbrechen{this, QStringLiteral("Abbrechen")};
    forms::CommandButton OK{this, QStringLiteral("OK")};
    forms::ProgressBar ProgressBar{this, QStringLiteral("ProgressBar")};

    // Window-level variables (int16 booleans, True = -1); they outlive an unload.
    int16_t KeepGoing = 0;
    int16_t Inactive = -1;

    // How the user's font is applied (Allgemein.SetFont); set by the
    // foundation, cleared by prog().reset().
    static std::function<void(forms::Form&)>& setFont();

    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift) override;
    void Form_KeyUp(int16_t& KeyCode, int16_t Shift) override;

private:
    Status_Anzeige();
    void design() override;
    void Abbrechen_KeyDown(int16_t& KeyCode, int16_t Shift);
    void Abbrechen_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void OK_Click();
    void centreOver(forms::Form& owner);
    // Lets the window draw only while a user can see it: a run without a
    // display, or a window off the screen, does not repaint its step text
    // for every entry of a long operation.
    void drawOnlyWhenSeen();
    // Enter or Esc whose press this window saw (key-up alone asks nothing).
    int16_t m_keyPressed = 0;
};
