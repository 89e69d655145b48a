#pragma once
// Allgemein: choosing the language at start.

namespace Allgemein {

// Chooses Sprache when it is not set (from the user's language), builds
// LanguageLibraryPath and loads the texts. Errors are reported, not raised.
void setStartLanguage();

} // namespace Allgemein
