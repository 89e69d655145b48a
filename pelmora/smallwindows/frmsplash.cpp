/*
 * Shows a picture in a fixed window without a control box, centred on the screen and sized to the
 * image. The design step also sets up several text labels, which Form_Load hides before the window
 * takes its final size. Nothing here unloads the window, so whoever shows it has to close it.
 */
#include "pelmora/smallwindows/frmsplash.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/forms/colors.h"
#include "platform/forms/pictures.h"

frmSplash::frmSplash() : Form(QStringLiteral("frmSplash")) {}

frmSplash& frmSplash::instance()
{
    static frmSplash form;
    return form;
}

void frmSplash::design()
{
    setFixedBorder(true);
    setControlBox(false);
    setMinMaxButtons(false, false);
    // Key preview sends keystrokes to the form first; Form_KeyPress receives them and does
    // nothing.
    setKeyPreview(true);
    setBackColor(forms::vbActiveBorder);
    Move(0, 0, 5640, 6570);
    Image1.Move(0, 0, 5088, 3060);

    const int32_t teal = forms::RGB(0, 128, 128);
    struct Big {
        forms::Label* label;
        const char* caption;
        int top;
    };
    const Big big[] = {{&Label3, "Orvanta", 3200}, {&Label2, "Pel", 3800}, {&Label1, "mora", 4400}};
    for (const Big& b : big) {
        forms::Font f = b.label->Font();
        f.Size = 24;
        f.Bold = true;
        b.label->setFont(f);
        b.label->setForeColor(teal);
        b.label->setCaption(QString::fromLatin1(b.caption));
        b.label->Move(240, b.top, 5000, 600);
    }
    forms::Font bold = lblNameLong.Font();
    bold.Bold = true;
    lblNameLong.setFont(bold);
    lblNameLong.setCaption(QStringLiteral("Orvanta Pelmora"));
    lblNameLong.Move(240, 5040, 5000, 255);
    lblProduct.setCaption(QStringLiteral("for mobile organizer"));
    lblProduct.Move(240, 5340, 5000, 255);
    lblWarning.setAutoSize(true);
    lblWarning.setCaption(QStringLiteral("Prototype"));
    lblWarning.Move(240, 5700);
    lblVersion.setAutoSize(true);
    lblVersion.setCaption(QStringLiteral("Version"));
    lblVersion.Move(240, 6000);
}

void frmSplash::Form_Load()
{
    trappedVoid("frmSplash", "Form_Load", [&] {
        Image1.setPicture(forms::pictures::LoadResPicture(QStringLiteral("SPLASHK62")));
        // Hides every label set up in design, leaving only the picture visible.
        for (forms::Label* l : {&lblNameLong, &lblProduct, &lblVersion, &lblWarning, &Label1, &Label2, &Label3})
            l->setVisible(false);
        // The picture is set before its size is read, and the window is resized before it is
        // centred, since Move works with the new width and height.
        setWidth(Image1.Width());
        setHeight(Image1.Height());
        Move((forms::Screen::Width() - Width()) / 2, (forms::Screen::Height() - Height()) / 2);
    });
}

void frmSplash::Form_KeyPress(int16_t& /*KeyAscii*/)
{
    trappedVoid("frmSplash", "Form_KeyPress", [] {});
}
