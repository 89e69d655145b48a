#pragma once
// The hidden helper window: the rich-text box that holds the log document
// for printing and saving, and the auto-sizing label on which text widths
// are measured. It is never shown.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

class CheckForm : public forms::Form {
public:
    static CheckForm& instance();

    forms::RichTextBox Printerausgabe{this, QStringLiteral("Printerausgabe")};
    forms::Label CheckLabel{this, QStringLiteral("CheckLabel")};

private:
    CheckForm();
    void design() override;
};
