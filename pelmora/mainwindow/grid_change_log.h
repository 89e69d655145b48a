#pragma once
// The record of the accepted cell updates of the grid row being edited: for
// each update the grid row, the column and the text the cell held before.
// Kept as records, so that any text (TABs and line breaks included) comes
// back as it was given. One log serves both grids, since only one grid is
// edited at a time.

#include <QString>

#include <cstdint>
#include <vector>

struct CellChange {
    int32_t row = 0;
    int16_t column = 0;
    QString oldText;
};

// What a row write-back learns of one column from the log.
struct ColumnMark {
    bool changed = false; // the field now differs from the first old text
    bool edited = false;  // the log holds a record of the column
};

class GridChangeLog {
public:
    void append(int32_t row, int16_t column, const QString& oldText);
    void clear() { m_records.clear(); }
    bool isEmpty() const { return m_records.empty(); }
    const std::vector<CellChange>& records() const { return m_records; }

    // Marks of the columns 1..columns (index 0 unused). Only the first record
    // of a column counts: it holds the value from before the row's editing
    // began; `differs(column, oldText)` says whether the field now differs
    // from it. Records of other columns are passed over.
    template <class Differs>
    std::vector<ColumnMark> evaluate(int columns, Differs&& differs) const
    {
        std::vector<ColumnMark> marks(std::size_t(columns + 1));
        for (const CellChange& r : m_records) {
            if (r.column < 1 || r.column > columns)
                continue;
            ColumnMark& m = marks[std::size_t(r.column)];
            if (m.edited)
                continue;
            m.changed = differs(int(r.column), r.oldText);
            m.edited = true;
        }
        return marks;
    }

private:
    std::vector<CellChange> m_records;
};
