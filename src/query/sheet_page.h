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

#include "core/result.h"
#include "core/table_memos.h"
#include "query/page_query.h"
#include "query/sql_value.h"

namespace sheetlark {

struct SheetPage {
  std::int64_t total = 0;
  // Live rows that pass the filters and the search; -1 when they were to be
  // counted later and the page alone did not tell.
  std::int64_t matched = 0;
  std::vector<std::vector<std::string>> data;
  std::vector<std::int64_t> ids;
  std::vector<double> ordinals;  // row numbers in the whole sheet
  // A text column the page was sorted by without an index: its index is
  // worth building (sort_index.h).
  std::string index_wanted;
  // The page searched a large sheet without a search index (search_index.h).
  bool search_index_wanted = false;
};

// Whether a page counts the rows that pass its filters and search (a pass
// over the sheet when the page does not tell) or leaves that for later.
enum class MatchedCount { with_page, later };

class SearchIndexes;

// `search_indexes` (may be null) narrows a search to the rows an index names.
Result<SheetPage> read_sheet_page(sqlite3* db, TableMemos* memos, const PageRequest& request,
                                  MatchedCount count = MatchedCount::with_page,
                                  SearchIndexes* search_indexes = nullptr);

}  // namespace sheetlark
