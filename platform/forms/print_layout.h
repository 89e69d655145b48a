#pragma once
// A rich-text document laid out for paper. Paragraphs without a tab are
// printed as they are. A run of paragraphs with tabs and the same tab stops
// is a table: each tab starts the next cell and the tab stops give the column
// widths (scaled down when they pass the page). A first row that is bold
// throughout is the heading; it comes again at the top of every page the
// table goes on, and no row is cut by a page break. A run without tab stops
// of its own gets columns as wide as their texts, without lines.

#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace forms {

class RichDocument;

// The pages of `document`, one text document each. `newDocument` makes an
// empty one with the font, paint device and page width set; `pageHeight` is
// in the same units, `pageWidthTwips` the printable width. A page whose
// content is taller than the page (one very tall row) goes on over pages of
// its own.
std::vector<std::unique_ptr<QTextDocument>>
layOutForPrint(const RichDocument& document, const std::function<std::unique_ptr<QTextDocument>()>& newDocument,
               double pageHeight, double pageWidthTwips);

} // namespace forms
