#pragma once
// The forward search the counterpart rules share: rows are found by one key
// field through the table's index (or, in a large group of rows that share
// it, by keys made from more of their fields), from the first row on, and each
// is offered to the caller's tests until one passes.

#include "platform/adodb/field_names.h"
#include "platform/adodb/recordset.h"

#include <QString>

#include <vector>

namespace Verwaltung::detail {

// Moves forward from the current row, `skip` rows on, to the next row whose
// field at `ordinal` equals `value` without regard to case; past the last row
// when none.
inline void findForward(adodb::Recordset& table, int ordinal, const QString& value, int skip)
{
    table.Find(adodb::Criterion{ordinal, vb::Variant(value)}, skip, adodb::adSearchForward);
}

// Puts the table back at a position AbsolutePosition gave (a deleted row,
// adPosUnknown, cannot be gone back to; the table then stays at its end).
inline void restorePosition(adodb::Recordset& table, int position)
{
    if (position != adodb::adPosUnknown)
        table.setAbsolutePosition(position);
}

// Moves forward from the current row, `skip` rows on, to the nearest row that
// holds one of `keys` of the key maker `index`; past the last row when none.
inline void findNearestKey(adodb::Recordset& table, const adodb::RowKeys& index, const std::vector<QString>& keys,
                           int skip)
{
    const int before = table.AbsolutePosition();
    if (keys.size() == 1 || before < 1) {
        table.FindKey(index, keys.front(), skip, adodb::adSearchForward);
        return;
    }
    table.FindNearestKey(index, keys, skip);
}

// A text's key for comparisons that ignore letter case: equal for any two
// texts that QString::compare finds equal without regard to case (each
// character folded as that comparison folds it).
inline QString caseKey(const QString& text)
{
    return adodb::foldCase(text);
}

// Groups of rows that share a key field's value larger than this are
// searched by keys that tell their rows apart; smaller ones row by row
// (setKeyedSearchFrom).
int keyedGroup();

// From the first row, `next(table, skip)` finds the next candidate (skip 0
// from the current row, 1 after it) and `accept()` tests the current one.
// True: the table stands on the first accepted row. False: back where it was.
template <class Next, class Accept> bool firstAccepted(adodb::Recordset& table, Next&& next, Accept&& accept)
{
    const int position = table.AbsolutePosition();
    if (table.RecordCount() > 0)
        table.MoveFirst();
    for (next(table, 0); !table.isEOF(); next(table, 1))
        if (accept())
            return true;
    restorePosition(table, position);
    return false;
}

} // namespace Verwaltung::detail
