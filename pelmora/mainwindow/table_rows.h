#pragma once
// Whether a table exists and holds at least one row.

#include "platform/adodb/recordset.h"

#include <memory>

inline bool hasRows(const std::shared_ptr<adodb::Recordset>& table)
{
    return table && table->RecordCount() > 0;
}
