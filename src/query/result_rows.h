// The rows a statement of the user's own SQL yields, as the query console
// answers them: every value as its text, led by the column names when asked,
// and bounded when asked, so that a huge result (a SELECT * of a million-row
// sheet, a value of a gigabyte) cannot exhaust the memory of the program or
// of the window that shows it: the first rows are kept and the rest counted.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>

#include "core/json.h"
#include "core/result.h"

namespace sheetlark {

struct ResultBounds {
  std::optional<std::uint64_t> rows;  // rows kept at most; none keeps every row
  // Bytes the rows kept may take at most, counted as their JSON text before
  // escaping (each text, its quotes and comma, each row's brackets); none
  // keeps every byte.
  std::optional<std::uint64_t> answer_bytes;
};

// What one row adds to an answer's bytes: its cell texts of the given sizes
// with quotes and commas, and its brackets.
inline constexpr std::uint64_t kRowFrameBytes = 2;
inline constexpr std::uint64_t kCellFrameBytes = 3;

struct ResultRows {
  OrderedJson rows = OrderedJson::array();  // the names first when asked for, then the rows kept
  std::uint64_t total = 0;                  // the rows the statement yielded, kept or not
};

// Steps `stmt` (null: no statement, no rows) to its end. A row past either
// bound is counted and not kept, and neither is any row after it, so the
// rows kept are always the first ones. A failure while stepping answers the
// database's message and drops the rows read before it.
Result<ResultRows> read_result_rows(sqlite3* db, sqlite3_stmt* stmt, bool with_names, const ResultBounds& bounds);

}  // namespace sheetlark
