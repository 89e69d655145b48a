#pragma once
// The columns of the main window's two grids: which are shown, their
// captions, tips, widths and value lists from the language texts, the sort
// order, and the width the text column gets of what is left; and the
// language applied to the main window.

class QFont;

namespace PLMADODB {

void SetvCalColCaption();
void vCardSetColCaption();
void SetAllColCaptions();
void FitCalGridColumns();
void FitCardGridColumns();
// The width (twips) of the columns of the wider view in `font`, with room
// for a subject and a name: the grids' share of the window's opening width.
int OpeningGridWidth(const QFont& font);

} // namespace PLMADODB

namespace Allgemein {

// Reloads the language texts and writes them into the main window.
void SetLanguage();
// The language texts of the grids, the banner and the date-range controls.
void StringZuweisung();

} // namespace Allgemein
