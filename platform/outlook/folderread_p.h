#pragma once
// A folder's read: the statement selecting a row of the store per step, each
// made into the row a FolderRows holds (folderread.cpp).

#include "platform/outlook/folderrows_p.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace outlook::detail {

// Where the folder row function leaves the row it was handed, for the read
// stepping the statement. `values` is room for the row's values while they
// are read, reused row after row.
struct FolderRowSink {
    RowValues::Placed values;
    std::shared_ptr<const ItemRow> row;
    std::optional<FolderKeys> keys;
    // What the function failed with, to raise once the step returns.
    std::exception_ptr failure;
};

// The function call a folder's read selects, one per row: the sink bound at
// ?2, the row's folder as the SQL `folder` gives it, then "id, recurring,
// <item columns>" and the folded names.
std::string folderRowCall(const char* folder);
// Binds `sink` to a statement selecting folderRowCall.
void bindFolderRowSink(Statement& s, FolderRowSink& sink);
// Steps the statement selecting folderRowCall with its sink bound: true with
// the row in the sink, false past the last. Raises what the function failed
// with, or the step's failure.
bool stepFolderRow(Statement& s, FolderRowSink& sink);

} // namespace outlook::detail
