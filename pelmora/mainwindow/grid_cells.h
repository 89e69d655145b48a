#pragma once
// Cell values of a grid's current row as the edit handlers read them: an
// empty or Null cell is the empty text and False; an old cell text as a
// truth value (empty: False).

#include "platform/adodb/variant.h"
#include "platform/forms/grid.h"

#include <QString>

namespace gridcells {

inline QString cellText(forms::Grid& grid, int col)
{
    const vb::Variant v = grid.Value(col);
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

inline bool cellFlag(forms::Grid& grid, int col)
{
    const vb::Variant v = grid.Value(col);
    return !v.isNull() && !v.isEmpty() && v.toBool();
}

inline bool oldFlag(const QString& oldText)
{
    return !oldText.isEmpty() && vb::Variant(oldText).toBool();
}

} // namespace gridcells
