#pragma once
// SprachenStrings: loading the language texts from the language library of
// LanguageLibraryPath, with the built-in English texts as the fallback.

#include <QString>

#include <cstdint>
#include <functional>

namespace SprachenStrings {

// Loads the library, fills every text from it or with English, releases it.
// Traps nothing itself: an error reaches the caller.
void LoadLanguageTexts();
// Handle of the library, 0 after a reported failure.
uint32_t LoadLibraryC(const QString& path, bool& asDataFile);
// One text of the library; raises the system's error code when it is
// missing or empty.
QString LoadLangString(uint32_t handle, int32_t id);
// Fills every text from LanguageLibraryHandle; on the first failing read
// reports it and falls back to English.
void set_str_variable_Res();
// Every text English, the library path and Sprache those of "0809".
void SetDefaultTexts();

// A language code as the libraries are named: upper-case hexadecimal digits,
// four as a rule ("0407", "0C0A"), fewer for small identifiers ("07F").
// Nothing else may reach a file path.
bool isLanguageCode(const QString& code);
// HomeDir, "\Lng\PLMRES", the code and ".dll".
QString libraryPath(const QString& code);
// The sentence that says a language's library is not installed and that
// the texts are English.
QString notInstalledText(const QString& code, const QString& path);

// Where the chosen language's help file is set (Allgemein.SetHelp, called
// with Sprache after every load). Until one is installed nothing happens.
using HelpSetter = std::function<void(const QString& code)>;
void setHelpSetter(HelpSetter setter);

} // namespace SprachenStrings
