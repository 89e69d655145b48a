#pragma once
// The columns of the main window's two grids: which are shown, their
// captions, tips, widths and value lists from the language texts, the sort
// order, and the width the text column gets of what is left; and the
// language applied to the main window.

namespace PLMADODB {

void SetvCalColCaption();
void vCardSetColCaption();
void SetAllColCaptions();
void FitCalGridColumns();
void FitCardGridColumns();

} // namespace PLMADODB

namespace Allgemein {

// Reloads the language texts and writes them into the main window.
void SetLanguage();
// The language texts of the grids, the banner and the date-range controls.
void StringZuweisung();

} // namespace Allgemein
