#pragma once
// AutoSync: the entry-kind filter of the automatic sync.

#include "platform/adodb/recordset.h"

#include <QStringView>

#include <cstdint>

namespace AutoSync {

// Whether the Typ of the current row passes an entry-kind mask: bit 0 memo
// (""), 1 "1", 2 "2", 3 "3", 4 "5", 5 "4", 6 every kind. A mask of 0 stands
// for every kind, as the settings store it. The table keeps its position.
bool EntryTypeCheck(int16_t mask, const adodb::Recordset& table);
// The same for a Typ at hand.
bool EntryTypeCheck(int16_t mask, QStringView typ);

} // namespace AutoSync
