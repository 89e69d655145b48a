#pragma once
// The calendar's name for the gathered writes to a row (row_writes.h).

#include "pelmora/foundation/row_writes.h"

#include <cstddef>

namespace vCal {

template <std::size_t N> using RowWrites = rowaccess::RowWrites<N>;

} // namespace vCal
