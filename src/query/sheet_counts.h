// Counting a sheet's rows without reading them when the sheet already knows
// or an index tells. The caller holds the lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "core/table_memos.h"
#include "query/page_query.h"

namespace sheetlark {

class SheetFacts;

// `memos` (may be null) keeps what was learnt about the sheet for later
// requests while it stays unchanged.
Result<std::int64_t> count_live_rows(sqlite3* db, TableMemos* memos, std::string_view table);

// Live rows that pass the request's filters and search.
Result<std::int64_t> count_matched_rows(sqlite3* db, const PageRequest& request, SheetFacts& facts);

// Whether count_matched_rows reads the count off an index, without a pass
// over the rows (one range filter on an indexed column, no search).
Result<bool> counts_on_an_index(sqlite3* db, const PageRequest& request, SheetFacts& facts);

}  // namespace sheetlark
