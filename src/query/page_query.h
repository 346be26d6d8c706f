// The statements behind a page request: the request checked into its safe
// form, and the SQL texts built from it. Identifiers are quoted, filter values
// are bound as parameters, operators and directions come from a fixed set, so
// nothing the UI sends is pasted into a statement unchecked.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace sheetlark {

struct PageFilter {
  std::string column;
  std::string op;    // one of =, <>, LIKE, <, >
  std::string text;  // the literal's text, bound as a parameter
};

struct PageOrderTerm {
  std::string key;
  bool descending = false;
};

// SQLite reads LIMIT and OFFSET as signed 64-bit numbers; a count beyond
// that means "all of them" just as well, so every row count a request
// carries is clamped to it once, where the request is made.
inline std::uint64_t clamp_row_count(std::uint64_t n) {
  constexpr std::uint64_t kMax = 0x7FFFFFFFFFFFFFFFull;
  return n > kMax ? kMax : n;
}

struct PageRequest {
  std::string table;
  std::vector<std::string> columns;
  std::vector<PageFilter> filters;
  std::vector<PageOrderTerm> order;  // in the order sent; empty means the sheet's own order
  // Rows where at least one requested column contains this text (ASCII case
  // ignored, taken literally); empty: no search.
  std::string search;
  std::uint64_t offset = 0;  // clamped with clamp_row_count
  std::uint64_t limit = 0;   // clamped likewise; 0: the whole (filtered) sheet, offset ignored
  // Set by the engine, never by the UI: a JSON array of the only row ids that
  // can pass the search (search_index.h); the conditions still decide.
  std::optional<std::string> candidates = std::nullopt;
};

// "SELECT id, ordinal, <columns>": the column layout of every statement that
// reads page rows, so a column's index in the type error is the same
// whichever statement read it.
std::string page_select_head(const PageRequest& request);

// " FROM <table> WHERE <filters, search> AND +deleted_at IS NULL ORDER BY
// <order> [LIMIT ... OFFSET ...]": which rows a page holds, in its order, to
// follow a select list (bind_conditions binds its parameters).
std::string page_rows_clause(const PageRequest& request);

// The page statement: filters bound as ?1, ?2, ... in list order and the
// search pattern after them (bind_conditions), only live rows, the requested
// order (the sheet's own order when none) followed by id so rows with equal
// sort values come in id order, then LIMIT/OFFSET unless the limit is 0.
std::string page_statement(const PageRequest& request);

// The number of live rows that pass the filters and the search (same
// parameters as the page statement).
std::string matched_count_statement(const PageRequest& request);

// The live rows that pass the filters and the search among the rows with
// ids from :from on (and below :to when `bounded`), counted on the table
// itself in id order: a stretch of a count made in several holdings.
std::string stretch_count_statement(const PageRequest& request, bool bounded);

// Binds the filter values and the search pattern of `request` to a
// statement made by page_statement, matched_count_statement or
// stretch_count_statement.
void bind_conditions(sqlite3_stmt* stmt, const PageRequest& request);

// The LIKE pattern that finds `text` anywhere in a cell, with %, _ and the
// escape character itself taken literally (ESCAPE '\').
std::string contains_pattern(std::string_view text);

// How the page statement finds a search text in a cell, and the value bound
// for it: by instr() with the text as it is (a text without ASCII letters), or
// by LIKE with contains_pattern, with ESCAPE '\' only when it is needed.
struct SearchMatch {
  bool by_instr;
  bool escaped;
  std::string value;
};
SearchMatch search_match(std::string_view text);

// One page row by its id (?1).
std::string row_by_id_statement(const PageRequest& request);

// Every row, deleted ones too, as id and sort key in page order: ?2 rows from
// position ?1 on. A walk along the key's index that never touches the table;
// a key without an index is sorted, and the bound lets the database keep only
// the rows it needs while sorting.
std::string key_walk_statement(std::string_view table, const PageOrderTerm& term);

// id and ordinal (and the sort key, when given) of every deleted row, found
// through the deleted_at index.
std::string deleted_rows_statement(std::string_view table, const PageOrderTerm* term);

// The number of live rows, counted as all rows minus deleted rows: SQLite
// counts a whole table from its b-tree pages, far quicker than visiting every
// entry of the deleted_at index with a NULL key.
std::string live_count_statement(std::string_view table);

}  // namespace sheetlark
