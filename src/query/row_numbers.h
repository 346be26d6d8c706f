// Row numbers: the position (from 1) of a live row among all live rows of its
// sheet in the sheet's own order, ordinal ascending and then id ascending,
// as ROW_NUMBER() OVER (ORDER BY ordinal ASC, id ASC) over the live rows gives.
#pragma once

#include <sqlite3.h>

#include <string_view>
#include <vector>

#include "core/result.h"
#include "query/sql_value.h"

namespace sheetlark {

class SheetFacts;

// `rows` are live rows of `table` keyed by their ordinal. Answers the
// numbers in the order of `rows`.
Result<std::vector<double>> live_row_numbers(sqlite3* db, std::string_view table, const std::vector<KeyedRow>& rows,
                                             SheetFacts& facts);

}  // namespace sheetlark
