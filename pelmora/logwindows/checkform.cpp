#include "pelmora/logwindows/checkform.h"

CheckForm::CheckForm() : Form(QStringLiteral("CheckForm")) {}

CheckForm& CheckForm::instance()
{
    static CheckForm form;
    return form;
}

void CheckForm::design()
{
    Move(0, 0, 1095, 255);
    Printerausgabe.Move(0, 0, 1095, 255);
    CheckLabel.Move(0, 0, 0, 0);
    CheckLabel.setAutoSize(true);
}
