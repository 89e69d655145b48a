#pragma once
// Puts the contact editor into the program: the main window's link (over
// Main_Form) and the main window's New and Open commands of the contact
// view, which open the editor; every other operation stays with the one
// installed before. The start-up calls it once, after the areas below.

namespace CardEditor {

void installContactEditor();

// Main_Form.vCardNewEntry / vCardEintragOpen: the editor on a new contact
// (an empty working row with the contact defaults) or on the contact grid's
// current row.
void vCardNewEntry();
void vCardOpenEntry();

} // namespace CardEditor
