#include "platform/forms/print_layout.h"

#include "platform/forms/richtext.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <variant>

namespace forms {

namespace {

using Cell = std::vector<RichRun>;
using Row = std::vector<Cell>;

struct Table {
    const RichParagraph* heading = nullptr;
    std::vector<const RichParagraph*> rows;
    int columns = 1;
};

using Item = std::variant<const RichParagraph*, Table>;

// One piece of a page: a paragraph, or rows [from, to) of a table (with its
// heading on top when it has one).
struct Piece {
    std::size_t item;
    int from = 0;
    int to = 0;
};

bool hasTab(const RichParagraph& p)
{
    return std::any_of(p.runs.begin(), p.runs.end(), [](const RichRun& r) { return r.text.contains(u'\t'); });
}

bool allBold(const RichParagraph& p)
{
    return !p.runs.empty() && std::all_of(p.runs.begin(), p.runs.end(), [](const RichRun& r) { return r.bold; });
}

// The paragraph's cells; a tab at the very end closes the last cell and
// opens none.
Row cellsOf(const RichParagraph& p)
{
    Row row(1);
    for (const RichRun& r : p.runs) {
        const QStringList pieces = r.text.split(u'\t');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                row.emplace_back();
            if (!pieces[i].isEmpty())
                row.back().push_back({pieces[i], r.bold});
        }
    }
    if (row.size() > 1 && row.back().empty())
        row.pop_back();
    return row;
}

int columnCount(const Table& t)
{
    std::size_t columns = t.heading ? cellsOf(*t.heading).size() : 1;
    for (const RichParagraph* p : t.rows)
        columns = std::max(columns, cellsOf(*p).size());
    return int(columns);
}

std::vector<Item> itemsOf(const RichDocument& document)
{
    std::vector<Item> items;
    const auto& paragraphs = document.paragraphs();
    for (std::size_t i = 0; i < paragraphs.size();) {
        if (!hasTab(paragraphs[i])) {
            items.emplace_back(&paragraphs[i++]);
            continue;
        }
        const std::vector<int>& stops = paragraphs[i].tabStops;
        Table t;
        if (allBold(paragraphs[i]) && i + 1 < paragraphs.size() && hasTab(paragraphs[i + 1]) &&
            paragraphs[i + 1].tabStops == stops && !allBold(paragraphs[i + 1]))
            t.heading = &paragraphs[i++];
        // A bold row after the first starts a table of its own.
        do
            t.rows.push_back(&paragraphs[i++]);
        while (i < paragraphs.size() && hasTab(paragraphs[i]) && paragraphs[i].tabStops == stops &&
               !allBold(paragraphs[i]));
        t.columns = columnCount(t);
        items.emplace_back(std::move(t));
    }
    return items;
}

void insertRuns(QTextCursor& cursor, const std::vector<RichRun>& runs)
{
    for (const RichRun& r : runs) {
        QTextCharFormat f;
        f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
        cursor.insertText(r.text, f);
    }
}

// Column widths in percent of the page: each column up to the next stop,
// the columns past the last stop share what is left of the page (at least
// an average column each); all scaled down together when they pass it.
QList<QTextLength> stopWidths(const std::vector<int>& stops, int columns, double pageWidth)
{
    std::vector<double> widths;
    double at = 0;
    for (int stop : stops) {
        if (int(widths.size()) == columns)
            break;
        widths.push_back(std::max(0.0, stop - at));
        at = std::max(at, double(stop));
    }
    const int rest = columns - int(widths.size());
    if (rest > 0) {
        const double average = widths.empty() ? pageWidth / columns : at / double(widths.size());
        const double each = std::max(average, (pageWidth - at) / rest);
        widths.insert(widths.end(), rest, each);
    }
    double total = 0;
    for (double w : widths)
        total += w;
    const double scale = 100.0 / std::max(total, pageWidth);
    QList<QTextLength> out;
    for (double w : widths)
        out.append(QTextLength(QTextLength::PercentageLength, w * scale));
    return out;
}

QTextTable* insertTable(QTextCursor& cursor, const Table& t, int from, int to, double pageWidth)
{
    std::vector<Row> rows;
    if (t.heading)
        rows.push_back(cellsOf(*t.heading));
    for (int r = from; r < to; ++r)
        rows.push_back(cellsOf(*t.rows[std::size_t(r)]));
    const int columns = t.columns;
    const std::vector<int>& stops = t.rows.front()->tabStops;

    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setMargin(0);
    // Room for the outer lines at the page's edges.
    format.setLeftMargin(1);
    format.setRightMargin(1);
    if (stops.empty()) {
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    } else {
        format.setBorderCollapse(true);
        format.setBorder(1);
        format.setBorderBrush(Qt::gray);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(stopWidths(stops, columns, pageWidth));
    }
    if (t.heading)
        format.setHeaderRowCount(1);

    QTextTable* table = cursor.insertTable(int(rows.size()), columns, format);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c) {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            insertRuns(cell, rows[std::size_t(r)][std::size_t(c)]);
        }
    cursor.movePosition(QTextCursor::End);
    return table;
}

// Where a piece went: its table, or the block of its paragraph.
struct Placed {
    QTextTable* table = nullptr;
    QTextBlock block;
};

// Writes the pieces into `out`, in order.
std::vector<Placed> build(QTextDocument& out, const std::vector<Item>& items, const std::vector<Piece>& pieces,
                          double pageWidth)
{
    std::vector<Placed> placed;
    QTextCursor cursor(&out);
    // The cursor's block already holds a paragraph; after a table it is the
    // empty block that follows it.
    bool blockUsed = false;
    // One change for the layout, not one per cell.
    cursor.beginEditBlock();
    for (const Piece& piece : pieces) {
        if (const auto* p = std::get_if<const RichParagraph*>(&items[piece.item])) {
            if (blockUsed)
                cursor.insertBlock(QTextBlockFormat());
            insertRuns(cursor, (*p)->runs);
            blockUsed = true;
            placed.push_back({nullptr, cursor.block()});
            continue;
        }
        // An empty paragraph before the table stays a blank line.
        if (blockUsed && cursor.block().length() <= 1)
            cursor.insertBlock(QTextBlockFormat());
        placed.push_back({insertTable(cursor, std::get<Table>(items[piece.item]), piece.from, piece.to, pageWidth), {}});
        blockUsed = false;
    }
    cursor.endEditBlock();
    return placed;
}

double topOf(const QTextDocument& doc, const QTextTableCell& cell)
{
    return doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top();
}

} // namespace

std::vector<std::unique_ptr<QTextDocument>>
layOutForPrint(const RichDocument& document, const std::function<std::unique_ptr<QTextDocument>()>& newDocument,
               double pageHeight, double pageWidthTwips)
{
    const std::vector<Item> items = itemsOf(document);
    std::vector<Piece> whole;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto* t = std::get_if<Table>(&items[i]);
        whole.push_back({i, 0, t ? int(t->rows.size()) : 0});
    }

    // The whole document laid out in one long page: where each paragraph
    // and each table row begins (a table's first row with the table's top
    // and heading), and how high each heading is.
    struct Unit {
        std::size_t item;
        int row;
        double top;
    };
    std::vector<Unit> units;
    std::vector<double> headingHeight(items.size(), 0);
    {
        std::unique_ptr<QTextDocument> measure = newDocument();
        const std::vector<Placed> placed = build(*measure, items, whole, pageWidthTwips);
        QAbstractTextDocumentLayout* layout = measure->documentLayout();
        for (std::size_t i = 0; i < items.size(); ++i) {
            QTextTable* table = placed[i].table;
            if (!table) {
                units.push_back({i, 0, layout->blockBoundingRect(placed[i].block).top()});
                continue;
            }
            const Table& t = std::get<Table>(items[i]);
            const int first = t.heading ? 1 : 0;
            const double tableTop = layout->frameBoundingRect(table).top();
            // Border and padding above a cell's text.
            const double inset = topOf(*measure, table->cellAt(0, 0)) - tableTop;
            if (t.heading)
                headingHeight[i] = topOf(*measure, table->cellAt(1, 0)) - topOf(*measure, table->cellAt(0, 0));
            units.push_back({i, 0, tableTop});
            for (int r = 1; r < int(t.rows.size()); ++r)
                units.push_back({i, r, topOf(*measure, table->cellAt(first + r, 0)) - inset});
        }
        units.push_back({items.size(), 0, measure->size().height()});
    }

    // Rows and paragraphs go on a page while they fit (with some room for
    // the borders a table gets where it is divided).
    const double room = pageHeight * 0.98;
    std::vector<std::vector<Piece>> pages(1);
    double y = 0;
    for (std::size_t k = 0; k + 1 < units.size(); ++k) {
        const Unit& u = units[k];
        const double height = units[k + 1].top - u.top;
        const bool row = std::holds_alternative<Table>(items[u.item]);
        if (y > 0 && y + height > room) {
            pages.emplace_back();
            y = 0;
            if (row && u.row > 0)
                y = headingHeight[u.item];
        }
        // A page does not begin with an empty line.
        if (!row && y == 0 && pages.size() > 1 && std::get<const RichParagraph*>(items[u.item])->runs.empty())
            continue;
        std::vector<Piece>& page = pages.back();
        if (row && !page.empty() && page.back().item == u.item)
            page.back().to = u.row + 1;
        else
            page.push_back({u.item, u.row, u.row + 1});
        y += height;
    }
    // The empty lines that ended the document stay off a page of their own.
    while (pages.size() > 1 && pages.back().empty())
        pages.pop_back();

    std::vector<std::unique_ptr<QTextDocument>> out;
    for (const std::vector<Piece>& page : pages) {
        out.push_back(newDocument());
        build(*out.back(), items, page, pageWidthTwips);
    }
    return out;
}

} // namespace forms
