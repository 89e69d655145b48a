#pragma once
// A table row held by its bookmark, which names the same row whatever rows
// are deleted or added before it, so that a row is found again after a
// deletion instead of by its old position.

#include "platform/adodb/recordset.h"

#include <optional>

class RowIdentity {
public:
    // The table's current row; none when the table is not on a row.
    explicit RowIdentity(const adodb::Recordset& table);
    // Moves the table back to the row; false (table left where it is) when
    // there was none or it was deleted meanwhile.
    bool restore(adodb::Recordset& table) const;
    bool held() const { return m_bookmark.has_value(); }

private:
    std::optional<adodb::BookmarkValue> m_bookmark;
};
