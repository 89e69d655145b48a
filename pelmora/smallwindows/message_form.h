#pragma once
// The notice box: one notice text, an optional web-address link and OK,
// shown modally and centred over the main window.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class message_form : public forms::Form {
public:
    static message_form& instance();

    forms::Label LabelText{this, QStringLiteral("LabelText")};
    forms::Label LabelURL{this, QStringLiteral("LabelURL")};
    forms::CommandButton CommandOK{this, QStringLiteral("CommandOK")};

    void SetText(const QString& text);
    void ShowURL();
    void HideURL();
    // Modal, without an owner; returns when the window is closed.
    void ShowForm();

    void Form_Load() override;

private:
    message_form();
    void design() override;
    void CommandOK_Click();
    void LabelURL_Click();
};
