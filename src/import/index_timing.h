// When the import builds the index of a shadow column: at once, kept up to
// date row by row, or once at the end over the finished column. Keeping an
// index up to date costs little while each new key lands where the previous
// one did (keys all NULL, or ascending as line numbers or dates in file order
// are): the batch touches a few pages at the index's end. Keys that land all
// over the index make every batch touch, and journal, a page per row; for a
// file of a million lines that is most of the import's time, while building
// the index at the end is one sort.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "import/import_state.h"

namespace sheetlark {

// The shadow columns (col_N_real, col_N_date for N in `from`..`to`) whose keys
// in `batch` do not come in ascending order, NULLs left aside: their indexes
// wait for the end of the import. A column a row does not reach reads NULL.
std::set<std::string> shadow_columns_out_of_order(const ImportBatch& batch, std::uint32_t from, std::uint32_t to);

}  // namespace sheetlark
