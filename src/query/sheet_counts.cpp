// Counting a sheet's rows: the live rows (kept in the sheet's memo), and the
// rows that pass a page's filters and search, read off an index when one
// range filter is all there is, otherwise by the plain count statement.
#include "query/sheet_counts.h"

#include <optional>
#include <string>

#include "core/sql_text.h"
#include "core/sqlite_handle.h"
#include "query/order_positions.h"
#include "query/sheet_facts.h"
#include "query/sql_value.h"

namespace sheetlark {

Result<std::int64_t> count_live_rows(sqlite3* db, TableMemos* memos, std::string_view table) {
  SheetFactsHandle facts(memos, table);
  return facts->live_rows(db);
}

namespace {

// The single condition a count can be read off an index for: one filter,
// no search, an operator whose matches stand together in the index's order
// (=, < and > compare as the index orders; <> and LIKE do not).
const PageFilter* single_range_filter(const PageRequest& request) {
  if (request.filters.size() != 1 || !request.search.empty()) return nullptr;
  const PageFilter& filter = request.filters.front();
  return filter.op == "=" || filter.op == "<" || filter.op == ">" ? &filter : nullptr;
}

// Rows meeting one filter on an indexed column, counted as the distance
// between the first and the last matching index entries, less the deleted
// rows among them.
Result<std::int64_t> count_in_range(sqlite3* db, const PageRequest& request, const PageFilter& filter,
                                    SheetFacts& facts) {
  const std::string t = quote_identifier(request.table), k = quote_identifier(filter.column);
  const std::string where = " FROM " + t + " WHERE " + k + " " + filter.op + " ?1";
  auto matching_end = [&](const char* order) -> Result<std::optional<KeyedRow>> {
    Result<Statement> stmt = prepare(db, "SELECT " + k + ", id" + where + " ORDER BY " + k + order + " LIMIT 1");
    if (!stmt) return stmt.failure();
    sqlite3_bind_text64(stmt->get(), 1, filter.text.data(), filter.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    const int rc = sqlite3_step(stmt->get());
    if (rc == SQLITE_DONE) return std::optional<KeyedRow>();
    if (rc != SQLITE_ROW) return database_error(db, rc);
    return std::optional<KeyedRow>(KeyedRow{column_value(stmt->get(), 0), sqlite3_column_int64(stmt->get(), 1)});
  };
  Result<std::optional<KeyedRow>> first = matching_end(", id");
  if (!first) return first.failure();
  if (!*first) return 0;
  Result<std::optional<KeyedRow>> last = matching_end(" DESC, id DESC");
  if (!last) return last.failure();
  if (!*last) return Error(ErrorKind::database, "matching rows vanished while counting");
  OrderPositions& positions = facts.positions(filter.column);
  Result<std::int64_t> from = positions.position_of(db, **first);
  if (!from) return from;
  Result<std::int64_t> to = positions.position_of(db, **last);
  if (!to) return to;
  Result<Statement> deleted =
      prepare(db, "SELECT COUNT(*)" + where + " AND id IN (SELECT id FROM " + t + " WHERE deleted_at IS NOT NULL)");
  if (!deleted) return deleted.failure();
  sqlite3_bind_text64(deleted->get(), 1, filter.text.data(), filter.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (const int rc = sqlite3_step(deleted->get()); rc != SQLITE_ROW) return database_error(db, rc);
  return *to + 1 - *from - sqlite3_column_int64(deleted->get(), 0);
}

}  // namespace

Result<bool> counts_on_an_index(sqlite3* db, const PageRequest& request, SheetFacts& facts) {
  const PageFilter* filter = single_range_filter(request);
  if (filter == nullptr) return false;
  return facts.leads_an_index(db, filter->column);
}

Result<std::int64_t> count_matched_rows(sqlite3* db, const PageRequest& request, SheetFacts& facts) {
  Result<bool> on_index = counts_on_an_index(db, request, facts);
  if (!on_index) return on_index.failure();
  if (*on_index) return count_in_range(db, request, *single_range_filter(request), facts);
  Result<Statement> prepared = prepare(db, matched_count_statement(request));
  if (!prepared) return prepared.failure();
  bind_conditions(prepared->get(), request);
  const int rc = sqlite3_step(prepared->get());
  if (rc != SQLITE_ROW) return database_error(db, rc);
  return sqlite3_column_int64(prepared->get(), 0);
}

}  // namespace sheetlark
