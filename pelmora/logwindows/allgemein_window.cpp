/*
 * Helpers that the windows share: cursor, text measuring, fonts, help file and closing. The
 * settings pass through getFont into the two font objects of the program state, and SetFont later
 * puts UserFont on a window and its controls. Text is measured on the hidden CheckForm label, so a
 * measurement changes that label's font and caption. Most entry points run inside a trap that
 * reports a failure under the module and function name.
 */
#include "pelmora/logwindows/allgemein_window.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/checkform.h"
#include "platform/errors/numbers.h"
#include "platform/forms/bar.h"
#include "platform/forms/controls.h"
#include "platform/forms/datecontrol.h"
#include "platform/forms/grid.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/timer.h"
#include "platform/locale/localeinfo.h"
#include "platform/msgbox/msgbox.h"
#include "platform/system/paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

#include <cmath>

namespace Allgemein {

namespace {

// The application's default family, used wherever a stored face name is empty.
QString defaultFace()
{
    return QFont().family();
}

// Controls that carry no font of their own.
bool keepsNoFont(forms::Control* c)
{
    // A PictureBox also passes the cast to Image, so it is excluded by hand and does get a font.
    const bool image = dynamic_cast<forms::Image*>(c) && !dynamic_cast<forms::PictureBox*>(c);
    return image || dynamic_cast<forms::ProgressBar*>(c) || dynamic_cast<forms::Timer*>(c);
}

// Opens a help file in the desktop's viewer. Without the file the viewer
// says plainly that no help is installed; there is nothing to look for, so
// the box asks nothing.
bool openHelpFile(const QString& windowsPath)
{
    // The stored name is a Windows path; it is mapped to a local one before the file is looked
    // for, while the message shows the name as stored.
    const QString path = platform::mapPath(windowsPath);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        msgbox::MsgBox(QStringLiteral("No help file is installed (%1 was not found).").arg(windowsPath),
                       msgbox::vbOKOnly | msgbox::vbInformation, QStringLiteral("Help"));
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

forms::Font toFormsFont(const FontObject& font)
{
    forms::Font f;
    // An empty name means that the user chose no face, which is what getFont stores for
    // Default-Font.
    f.Name = font.Name.isEmpty() ? defaultFace() : font.Name;
    f.Size = font.Size;
    f.Bold = font.Bold;
    f.Charset = font.Charset;
    return f;
}

void SwitchMousCursor(forms::Form& form)
{
    trappedVoid("Allgemein", "SwitchMousCursor", [&] { form.setMousePointer(forms::vbHourglass); });
}

void ResetMousCursor(forms::Form& form)
{
    trappedVoid("Allgemein", "ResetMousCursor", [&] { form.setMousePointer(forms::vbDefault); });
}

namespace {

// The measured width in twips plus 5 x size, halves to the even neighbour.
long long measureText(const QString& text, const QString& fontName, int32_t size)
{
    // The label sizes itself to its caption, so the font must be set before the width is read.
    // Bold is switched off so that an earlier font cannot widen the result.
    forms::Label& label = CheckForm::instance().CheckLabel;
    forms::Font f = label.Font();
    f.Bold = false;
    f.Name = fontName.isEmpty() ? defaultFace() : fontName;
    f.Size = size;
    label.setFont(f);
    label.setCaption(text);
    const double sum = double(label.Width()) + 5.0 * size;
    // With size 8, a width of 1094.5 gives 1134.5 and becomes 1134, while 1095.5 gives 1135.5 and
    // becomes 1136.
    return static_cast<long long>(std::nearbyint(sum));
}

} // namespace

int16_t GetStringSize(const QString& text, const QString& fontName, int16_t size)
{
    return trapped("Allgemein", "GetStringSize", int16_t(0), [&] {
        // The product itself is thrown away; only its range check matters. Size 6553 gives 32765
        // and passes, 6554 gives 32770 and does not, whatever the text.
        static_cast<void>(vb::mul16(int16_t(5), size)); // 5 x size must fit 16 bits
        return vb::checked16(measureText(text, fontName, size));
    });
}

int32_t GetStringWidth(const QString& text, const QString& fontName, int32_t size)
{
    return trapped("Allgemein", "GetStringWidth", int32_t(0), [&] {
        const long long width = measureText(text, fontName, size);
        // The sum is held in 64 bits, so the range can be tested before narrowing; a value outside
        // it is raised as an overflow and the trap returns 0.
        if (width > INT32_MAX || width < INT32_MIN)
            vb::Raise(vb::err::Overflow, QStringLiteral("Allgemein"));
        return int32_t(width);
    });
}

void SetFont(forms::Form& form, FontObject& UserSizeFont, const FontObject& UserFont)
{
    trappedVoid("Allgemein", "SetFont", [&] {
        // Happens before the early return below, so it holds for the windows whose controls are
        // skipped too.
        UserSizeFont.Name.clear();
        UserSizeFont.Bold = false;
        const forms::Font user = toFormsFont(UserFont);
        form.setFont(user);
        const QString& name = form.Name();
        // These three windows take the font on the form only; their controls keep the fonts they
        // have.
        if (name == QLatin1String("message_form") || name == QLatin1String("frmSplash") ||
            name == QLatin1String("frmAbout"))
            return;
        for (forms::Control* c : form.controls()) {
            if (keepsNoFont(c))
                continue;
            // The banner keeps its weight and takes the user's face at a fixed 14 points, whatever
            // size the user chose.
            if (c->Name() == QLatin1String("BannerLabel")) {
                forms::Font f = c->Font();
                f.Name = user.Name;
                f.Size = 14;
                c->setFont(f);
                continue;
            }
            // A date control takes over the face alone; its own size and weight stay.
            if (auto* date = dynamic_cast<forms::DateControl*>(c)) {
                forms::Font f = date->Font();
                f.Name = user.Name;
                date->setFont(f);
                continue;
            }
            c->setFont(user);
            if (auto* bar = dynamic_cast<forms::Bar*>(c)) {
                // The bar's layout depends on its font, so it is worked out again after the font
                // is set.
                bar->RecalcLayout();
            } else if (auto* grid = dynamic_cast<forms::Grid*>(c)) {
                QHeaderView* header = grid->view()->horizontalHeader();
                header->setFont(user.toQFont());
                // 285 twips are 19 pixels at 96 dpi. The height is only ever raised, so a header
                // that already asks for more keeps it.
                const int minimum = forms::toPixels(285);
                if (header->minimumHeight() < minimum)
                    header->setMinimumHeight(minimum);
            }
        }
    });
}

void getFont(QString& FormFont, double FormFontSize, FontObject& UserSizeFont, FontObject& UserFont)
{
    trappedVoid("Allgemein", "getFont", [&] {
        ProgramState& p = prog();
        p.UserLocaleID.clear();
        p.UserLocaleID = QString::number(locale::GetUserDefaultLCID());
        // Charset 0 leaves the charset of both font objects as it was.
        const int charset = locale::charsetForLcid(locale::LCID(p.UserLocaleID.toUInt()));
        if (charset != 0) {
            UserSizeFont.Charset = charset;
            UserFont.Charset = charset;
        }
        // Default-Font leaves the face names empty, so the default family is filled in when the
        // font is used. In a silent run the setting is taken over as it stands.
        if (p.GlobalCommandSilent != 0 || FormFont != QLatin1String("Default-Font")) {
            UserSizeFont.Name = FormFont;
            UserSizeFont.Size = FormFontSize;
            UserFont.Name = FormFont;
            UserFont.Size = FormFontSize;
            FormFont = UserSizeFont.Name;
            FormFont = UserFont.Name;
        } else {
            UserSizeFont.Name.clear();
            UserSizeFont.Size = FormFontSize;
            UserFont.Name.clear();
            UserFont.Size = FormFontSize;
        }
        UserFont.Bold = false;
        UserSizeFont.Bold = false;
    });
}

void SetHelp(const QString& /*language*/)
{
    trappedVoid("Allgemein", "SetHelp", [&] {
        prog().AppHelpFile = prog().HomeDir + QStringLiteral("\\HELPFILE_CVN50") + QStringLiteral(".hlp");
    });
}

void CallHelp()
{
    trappedVoid("Allgemein", "CallHelp", [&] {
        // The desktop's viewer opens the file at its start, the contents page.
        openHelpFile(prog().AppHelpFile);
    });
}

void UnloadOtherForms()
{
    // The names are collected first because unloading changes the set of loaded windows during the
    // loop.
    const QStringList names = forms::loaded::names();
    for (const QString& name : names) {
        if (name == QLatin1String("Main_Form") || name == QLatin1String("Status_Anzeige"))
            continue;
        // Looked up again by name, since closing one window may have closed another on the list;
        // such a name is passed over.
        auto* form = static_cast<forms::Form*>(const_cast<void*>(forms::loaded::find(name)));
        if (form)
            form->Unload();
    }
}

} // namespace Allgemein
