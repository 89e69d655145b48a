#pragma once
// The start picture of the interactive start. The start-up loads it under the
// hourglass and the main window's first timer tick unloads it; it is never
// shown.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class frmSplash : public forms::Form {
public:
    static frmSplash& instance();

    forms::Image Image1{this, QStringLiteral("Image1")};
    forms::Label Label3{this, QStringLiteral("Label3")};
    forms::Label Label2{this, QStringLiteral("Label2")};
    forms::Label Label1{this, QStringLiteral("Label1")};
    forms::Label lblNameLong{this, QStringLiteral("lblNameLong")};
    forms::Label lblProduct{this, QStringLiteral("lblProduct")};
    forms::Label lblWarning{this, QStringLiteral("lblWarning")};
    forms::Label lblVersion{this, QStringLiteral("lblVersion")};

    void Form_Load() override;
    void Form_KeyPress(int16_t& KeyAscii) override;

private:
    frmSplash();
    void design() override;
};
