// Reading one page of a sheet: the live-row count, the page's rows (ids and
// cell texts) and their row numbers, with the results of the plain statements
// (count, page SELECT, ROW_NUMBER over the whole sheet) but without sorting or
// numbering the whole sheet on each request. The caller holds the lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "query/page_query.h"
#include "query/sql_value.h"
#include "core/result.h"

namespace sheetlark {

struct SheetPage {
  std::int64_t total = 0;
  std::int64_t matched = 0;  // live rows that pass the filters and the search
  std::vector<std::vector<std::string>> data;
  std::vector<std::int64_t> ids;
  std::vector<double> ordinals;  // row numbers in the whole sheet
  // Each row's stored ordinal (its sort key in the sheet's order; NULL only
  // if free SQL put one there), for placing new rows between neighbours.
  std::vector<SqlValue> stored_ordinals;
};

Result<std::int64_t> count_live_rows(sqlite3* db, std::string_view table);

// Live rows that pass the request's filters and search.
Result<std::int64_t> count_matched_rows(sqlite3* db, const PageRequest& request);

Result<SheetPage> read_sheet_page(sqlite3* db, const PageRequest& request);

}  // namespace sheetlark
