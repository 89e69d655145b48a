#pragma once
// Columns that take the widths their contents need within the grid's width.

namespace forms {

class Grid;

// From now on the grid's columns, as shown, are as wide as their widest text
// (caption included) where there is room, the widest taking what is left;
// where there is not, the narrow ones keep their width and the others share
// what is left equally. The widths the program sets (Columns().Width) stay
// as set; the shown ones follow the rows, the window's size and every
// width change. Set after the window is loaded.
void fitColumnsToContents(Grid& grid);

} // namespace forms
