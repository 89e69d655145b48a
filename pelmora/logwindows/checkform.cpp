/*
 * Sets up the hidden form whose rich-text box holds the log document and whose label measures
 * text.
 */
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
    // The document font: the box's default face at 8.25 points.
    forms::Font font = Printerausgabe.Font();
    font.Size = 8.25;
    Printerausgabe.setFont(font);
    CheckLabel.Move(0, 0, 0, 0);
    // The label starts at zero size and grows with its caption; the text measuring relies on that.
    CheckLabel.setAutoSize(true);
}
