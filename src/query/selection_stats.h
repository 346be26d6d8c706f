// Statistics of cells the view selected but may not hold: the cells of some
// columns over a run of a page's rows (the rows `invoke_select` would return
// for the same request, in its order), counted and summed by the status bar's
// rule: every cell counts, a cell whose text is a number by script_number
// (an empty cell is 0) is added, row by row and left to right, in double
// precision as the view adds them, so the sum is the view's to the last bit.
// The caller holds the lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "core/result.h"
#include "query/page_query.h"

namespace sheetlark {

struct SelectionStats {
  std::int64_t cells = 0;    // every cell of the rows and columns
  std::int64_t numbers = 0;  // cells that are numbers (empty ones included)
  double sum = 0;            // their sum (an infinity or NaN as doubles give it)
};

Result<SelectionStats> selection_stats(sqlite3* db, const PageRequest& request);

}  // namespace sheetlark
