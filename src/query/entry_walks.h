// Walks over the entries of a sheet (deleted rows too) in the order of one
// sort key, from a position on: the ways a page of a sheet sorted by one key,
// or in its own order, is found without reading the rows before it. Which
// walk serves which key is decided in sheet_page.cpp. The caller holds the
// lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/sqlite_handle.h"
#include "query/page_query.h"
#include "query/sql_value.h"

namespace sheetlark {

class OrderPositions;

// Every entry in page order, one after the other.
class EntryWalk {
 public:
  virtual ~EntryWalk() = default;
  // The next entry, or false at the end.
  virtual Result<bool> next(KeyedRow& entry) = 0;
};

using EntryWalkResult = Result<std::unique_ptr<EntryWalk>>;

// The walk as one statement: the key's index in its order, LIMIT/OFFSET (a
// key without an index is sorted, within the bound). At most `bound` entries
// (-1: no bound) from position `from`.
EntryWalkResult statement_walk(sqlite3* db, std::string_view table, const PageOrderTerm& term, std::int64_t from,
                               std::int64_t bound);

// An ascending walk from position `from` of an indexed key, started at the
// entry `positions` finds there.
EntryWalkResult sampled_walk(sqlite3* db, std::string_view table, OrderPositions& positions, std::int64_t from,
                             std::int64_t bound);

// A descending walk (key DESC, ties by id ASC) of an indexed key. Its first
// entry is the one at position `from` of the index read backwards: found by
// stepping back `from` entries, or, given `positions`, at ascending position
// size - 1 - from.
EntryWalkResult descending_walk(sqlite3* db, std::string_view table, const std::string& key, std::int64_t from,
                                std::int64_t bound, OrderPositions* positions);

// A number or date key without its index (an import builds them at its end):
// every key read in one pass and the page's entries picked in memory. Answers
// no walk (a null pointer) when the column holds anything but numbers and
// NULL; the statement walk then does the work.
EntryWalkResult unindexed_number_walk(sqlite3* db, std::string_view table, const PageOrderTerm& term, std::int64_t from,
                                      std::int64_t bound);

}  // namespace sheetlark
