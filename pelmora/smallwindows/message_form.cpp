/*
 * Lays the notice box out when it loads and centres it over the main window. The order counts: the
 * width comes from the measured notice text, the places of label, link and button come from that
 * width, and the window is centred last.
 */
#include "pelmora/smallwindows/message_form.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/smallwindows/link_label.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "platform/forms/pictures.h"

#include <algorithm>
#include <cmath>

using SmallWindows::text;

message_form::message_form() : Form(QStringLiteral("message_form"))
{
    CommandOK.Click = [this] { CommandOK_Click(); };
    LabelURL.Click = [this] { LabelURL_Click(); };
}

message_form& message_form::instance()
{
    // Built at the first use and kept until the program ends; closing the box unloads the window,
    // not this object.
    static message_form form;
    return form;
}

void message_form::design()
{
    setFixedBorder(true);
    setMinMaxButtons(false, false);
    Move(0, 0, 6585, 2415);
    LabelText.Move(100, 120, 6385, 855);
    LabelURL.Move(0, 1080, 2400, 285);
    CommandOK.Move(0, 1500, 1215, 375);
    // The button keeps its design font; the user's font reaches only the window.
    CommandOK.setFont(CommandOK.Font());
}

void message_form::SetText(const QString& text)
{
    LabelText.setCaption(text);
}

void message_form::ShowURL()
{
    LabelURL.setEnabled(true);
    LabelURL.setVisible(true);
}

void message_form::HideURL()
{
    LabelURL.setEnabled(false);
    LabelURL.setVisible(false);
}

void message_form::ShowForm()
{
    Show(forms::vbModal);
}

void message_form::Form_Load()
{
    const FontObject& user = prog().UserFont;
    Allgemein::SetFont(*this, prog().UserSizeFont, user);

    LabelURL.setCaption(prog().LanguageTexts[959]);
    LabelText.setCaption(text(962));

    // 32 bits: text 962 in a large font is wider than 16 bits can hold; and
    // never wider than the screen.
    const int size = int(std::nearbyint(user.Size));
    // Half the measured width lets a long text wrap instead of stretching the window: a text 9000
    // wide gives a window of 4500.
    const int32_t half = Allgemein::GetStringWidth(LabelText.Caption(), user.Name, size) / 2;
    setWidth(std::min(half, forms::Screen::Width()));

    forms::Font textFont = LabelText.Font();
    textFont.Name = Allgemein::toFormsFont(user).Name;
    textFont.Size = 10;
    LabelText.setFont(textFont);
    // The label breaks its text into lines at its width within its fixed height.
    LabelText.setWordWrap(true);
    // A margin of 100 on each side: a window 4500 wide leaves the label 4300.
    LabelText.Move(100, LabelText.Top(), Width() - 200, LabelText.Height());
    LabelText.setAlignment(forms::vbCenter);

    forms::Font linkFont = LabelURL.Font();
    linkFont.Name = textFont.Name;
    linkFont.Size = 10;
    linkFont.Underline = true;
    LabelURL.setFont(linkFont);
    // Measured at size 10, the link's own, not at the user's size. An address 2600 wide makes a
    // label of 3000, which starts at 750 in a window of 4500.
    const int32_t urlWidth = Allgemein::GetStringWidth(LabelURL.Caption(), user.Name, 10) + 400;
    LabelURL.Move((Width() - urlWidth) / 2, LabelURL.Top(), urlWidth, LabelURL.Height());
    LabelURL.setAlignment(forms::vbCenter);
    LabelURL.setForeColor(SmallWindows::kLinkBlue);
    LabelURL.setMousePointer(forms::vbCustom);

    CommandOK.setLeft((Width() - CommandOK.Width()) / 2);
    CommandOK.setCaption(text(691));

    setCaption(text(449) + QStringLiteral("-Info"));
    setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));

    // Needs the linked main window; without one, mainWindow() raises here.
    forms::Form& main = SmallWindows::mainWindow().mainForm();
    Move(main.Left() + (main.Width() - Width()) / 2, main.Top() + (main.Height() - Height()) / 2);
}

void message_form::CommandOK_Click()
{
    Unload();
}

void message_form::LabelURL_Click()
{
    // The match is exact here: for a model "kv62" the address opens without the suffix.
    SmallWindows::openWebAddressLabel(*this, LabelURL.Caption(), false);
}
