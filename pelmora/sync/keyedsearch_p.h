#pragma once
// The forward search the counterpart rules share: rows are found by one key
// field through the table's index, from the first row on, and each is offered
// to the caller's tests until one passes.

#include "platform/adodb/recordset.h"

#include <QString>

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
