/*
 * Fills and lays out the about window and opens its web link. Form_Load does most of the work: it
 * applies the user's font, sets the captions from the language texts, and then adjusts button
 * heights and the link's width to the measured text. The web address comes from webAddress, is
 * shown as the caption of LabelURL, and is read back from there on a click. GetKeyValue stands
 * apart as a static registry reader that touches no window state.
 */
#include "pelmora/smallwindows/frmabout.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/smallwindows/link_label.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "platform/forms/pictures.h"
#include "platform/msgbox/msgbox.h"
#include "platform/registry/key.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "platform/system/paths.h"

#include <QFileInfo>

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

using SmallWindows::text;

namespace {

// The address of the language library, or its built-in default.
QString webAddress()
{
    // The same id serves for the lookup in the library and for the built-in English table, so both
    // name the same text.
    const int id = SmallWindows::webAddressTextId(true);
    QString address;
    try {
        bool asDataFile = true;
        const uint32_t handle = SprachenStrings::LoadLibraryC(prog().LanguageLibraryPath, asDataFile);
        if (handle != 0) {
            // Frees the library on leaving the block, also when LoadLangString throws.
            struct Release {
                uint32_t h;
                ~Release() { resources::FreeLibrary(h); }
            } release{handle};
            address = SprachenStrings::LoadLangString(handle, id);
        }
    } catch (...) {
        // A failure to load is not reported: the emptied address makes the return below fall back
        // to the built-in text, as a zero handle does.
        address.clear();
    }
    return address.isEmpty() ? LanguageTexts::english().value(uint32_t(id)) : address;
}

// The text with its blank nearest the middle made a line break.
QString inTwoLines(const QString& caption)
{
    // For "System Info" the length is 11 and the middle 5, so the blank at index 6 becomes the
    // break. Of two blanks equally near, the first wins, because only a smaller distance replaces
    // it. A caption without a blank comes back unchanged.
    const int middle = int(caption.size()) / 2;
    int best = -1;
    for (int i = 0; i < int(caption.size()); ++i)
        if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - middle) < std::abs(best - middle)))
            best = i;
    if (best < 0)
        return caption;
    QString two = caption;
    two[best] = QLatin1Char('\n');
    return two;
}

} // namespace

frmAbout::frmAbout() : Form(QStringLiteral("frmAbout"))
{
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdSysInfo.Click = [this] { cmdSysInfo_Click(); };
    LabelURL.Click = [this] { LabelURL_Click(); };
    // The window's own surface passes no mouse events; its labels and
    // picture, which cover it, pass theirs on.
    const auto move = [this](int16_t b, int16_t s, float x, float y) { Form_MouseMove(b, s, x, y); };
    // LabelURL is not in this list, so moving over the link does not run the cursor reset in
    // Form_MouseMove.
    for (forms::Control* c : std::vector<forms::Control*>{&lblTitle, &lblDescription, &lblVersion, &Image1, &lblDisclaimer})
        c->MouseMove = move;
}

frmAbout& frmAbout::instance()
{
    static frmAbout form;
    return form;
}

void frmAbout::design()
{
    setFixedBorder(true);
    setMinMaxButtons(false, false);
    Move(0, 0, 4560, 3300);
    Image1.Move(0, 120, 480, 480);
    lblTitle.Move(0, 660, 4560, 420);
    lblDescription.Move(0, 1080, 4560, 285);
    lblVersion.Move(0, 1365, 4560, 285);
    LabelURL.Move(0, 1680, 4560, 285);
    lblDisclaimer.Move(0, 2010, 4560, 255);
    cmdOK.Move(480, 2400, 1575, 375);
    cmdOK.setDefault(true);
    // OK is both default and cancel button, so Enter and Esc both lead to cmdOK_Click.
    cmdOK.setCancel(true);
    cmdSysInfo.Move(2445, 2400, 1575, 375);
}

void frmAbout::Form_Load()
{
    trappedVoid("frmAbout", "Form_Load", [&] {
        // The user's font is applied before the loop, which then reads each label's font and
        // changes only its size. The other way round, the individual sizes could be lost.
        Allgemein::SetFont(*this, prog().UserSizeFont, prog().UserFont);

        struct Line {
            forms::Label* label;
            double size;
        };
        const Line lines[] = {{&lblTitle, 16}, {&lblDescription, 10}, {&lblVersion, 10}, {&LabelURL, 10}, {&lblDisclaimer, 8}};
        for (const Line& l : lines) {
            forms::Font f = l.label->Font();
            f.Size = l.size;
            l.label->setFont(f);
            // Each label is stretched to the window's width, so centring its text centres it in
            // the window.
            l.label->Move(0, l.label->Top(), Width(), l.label->Height());
            l.label->setAlignment(forms::vbCenter);
        }
        LabelURL.setForeColor(SmallWindows::kLinkBlue);
        forms::Font link = LabelURL.Font();
        link.Underline = true;
        LabelURL.setFont(link);

        setCaption(text(449) + QStringLiteral("-Info"));

        cmdSysInfo.setCaption(text(744));
        const forms::Font windowFont = Font();
        if (Allgemein::GetStringSize(cmdSysInfo.Caption(), windowFont.Name, int16_t(windowFont.Size)) >
            cmdSysInfo.Width()) {
            // Makes room for two lines when the caption is wider than the button. From the design
            // values the height becomes 2 * 375 - 100 = 650 and the top 2400 - 100 = 2300; OK
            // takes the same values so that the two stay level.
            cmdSysInfo.setHeight(2 * cmdSysInfo.Height() - 100);
            cmdSysInfo.setTop(cmdSysInfo.Top() - 100);
            cmdOK.setHeight(cmdSysInfo.Height());
            cmdOK.setTop(cmdSysInfo.Top());
            // The button does not wrap its text itself: break it at the
            // blank nearest its middle so that it fills both lines.
            cmdSysInfo.setCaption(inTwoLines(cmdSysInfo.Caption()));
        }

        lblTitle.setCaption(text(449));
        lblDescription.setCaption(text(463));
        lblDisclaimer.setCaption(text(947));

        const QString address = webAddress();
        LabelURL.setCaption(address);
        LabelURL.setMousePointer(forms::vbCustom);
        cmdOK.setCaption(text(691));

        const forms::AppObject& app = forms::App();
        lblVersion.setCaption(text(754) + QLatin1Char(' ') + QString::number(app.Major) + QLatin1Char('.') +
                              QString::number(app.Minor) + QLatin1Char('.') + QString::number(app.Revision));

        Move((forms::Screen::Width() - Width()) / 2, (forms::Screen::Height() - Height()) / 2);

        const QPixmap icon = forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon);
        Image1.setStretch(true);
        Image1.setPicture(icon);
        // Centres the picture: with a window width of 4560 and an image width of 480 the left edge
        // is 2040.
        Image1.setLeft((Width() - Image1.Width()) / 2);

        // Narrows the link label to its text, so that the empty space beside the address is not
        // part of the link. The 10 must match the size given to LabelURL in the table above. A
        // measured width of 2000 gives a label of 2100, placed at (4560 - 2100) / 2 = 1230.
        const int32_t urlWidth = Allgemein::GetStringWidth(address, LabelURL.Font().Name, 10) + 100;
        LabelURL.Move((Width() - urlWidth) / 2, LabelURL.Top(), urlWidth, LabelURL.Height());

        setIcon(icon);
    });
}

void frmAbout::Form_MouseMove(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/)
{
    Allgemein::ResetMousCursor(*this);
}

void frmAbout::cmdOK_Click()
{
    trappedVoid("frmAbout", "cmdOK_Click", [&] { Unload(); });
}

void frmAbout::cmdSysInfo_Click()
{
    trappedVoid("frmAbout", "cmdSysInfo_Click", [&] { StartSysInfo(); });
}

// A program named by a registry value is not the user's choice: nothing is
// started, and the box says so.
void frmAbout::StartSysInfo()
{
    msgbox::MsgBox(text(743), msgbox::vbOKOnly);
}

// True means the value was found, not that `value` was filled, so a caller should preset `value`
// to tell the cases apart. When the key or value cannot be read, it is cleared and the result is
// false.
bool frmAbout::GetKeyValue(uint32_t root, const QString& keyName, const QString& valueName, QString& value)
{
    const registry::Key key(root, keyName, registry::KEY_READ);
    constexpr uint32_t BufferSize = 1024;
    std::array<uint8_t, BufferSize> buffer{};
    uint32_t type = registry::REG_NONE;
    // Goes in as the buffer's capacity and comes back as the number of bytes read, which the
    // conversions below depend on. Data longer than 1024 bytes makes the query fail.
    uint32_t size = BufferSize;
    // The key is tested first, so no query is made on a key that did not open.
    if (!key || registry::RegQueryValueEx(key.key(), valueName, &type, buffer.data(), &size) !=
                    registry::ERROR_SUCCESS) {
        value.clear();
        return false;
    }
    if (type == registry::REG_SZ) {
        value = registry::textOf(buffer.data(), size);
    } else if (type == registry::REG_DWORD) {
        // A Long, as the caller reads it.
        if (const std::optional<int32_t> number = registry::numberOf(type, buffer.data(), size))
            value = QString::number(*number);
    }
    return true;
}

void frmAbout::LabelURL_Click()
{
    SmallWindows::openWebAddressLabel(*this, LabelURL.Caption(), true);
}
