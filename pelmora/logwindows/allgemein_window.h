#pragma once
// The window, font and help helpers of the Allgemein module: the busy
// cursor, text measuring, the user's font on a window, the two shared font
// objects, the help file and the closing of the secondary windows.

#include "pelmora/foundation/logwindow_state.h"
#include "platform/forms/form.h"

#include <QString>

#include <cstdint>

namespace Allgemein {

// The window's mouse pointer becomes the hourglass (11) / the default (0).
void SwitchMousCursor(forms::Form& form);
void ResetMousCursor(forms::Form& form);

// The hourglass on a window for as long as the guard lives.
class BusyCursor {
public:
    explicit BusyCursor(forms::Form& form) : m_form(form) { SwitchMousCursor(m_form); }
    ~BusyCursor() { ResetMousCursor(m_form); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    forms::Form& m_form;
};

// Width of the text in twips as CheckLabel measures it in that face and
// size, plus 5 x size; 0 after a reported failure.
int16_t GetStringSize(const QString& text, const QString& fontName, int16_t size);
// The same as a 32-bit width, for texts that may be wider than 16 bits allow.
int32_t GetStringWidth(const QString& text, const QString& fontName, int32_t size);

// Applies UserFont to the window and its controls, and clears the face
// name and bold of UserSizeFont.
void SetFont(forms::Form& form, FontObject& UserSizeFont, const FontObject& UserFont);

// Fills both font objects and UserLocaleID from the settings FormFont
// (rewritten with the face name used) and FormFontSize.
void getFont(QString& FormFont, double FormFontSize, FontObject& UserSizeFont, FontObject& UserFont);

// The application's help file becomes HomeDir\HELPFILE_CVN50.hlp (the
// language code is not used).
void SetHelp(const QString& language);
// Opens the help file at its contents page in the desktop's viewer; a
// missing file is reported as the viewer reports it.
void CallHelp();

// Unloads every loaded window but Main_Form and Status_Anzeige.
void UnloadOtherForms();

// The shared font as the forms layer takes it (an empty face: the default).
forms::Font toFormsFont(const FontObject& font);

} // namespace Allgemein
