#include <set>
#include <string_view>
#include <utility>

#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/sqlite_handle.h"
#include "invoke/handlers.h"
#include "query/sheet_counts.h"
#include "query/sheet_header.h"

namespace sheetlark {

namespace {

// The table's column names in table order.
Result<std::vector<std::string>> table_columns(sqlite3* db, const std::string& table) {
  Result<Statement> prepared = prepare(db, "PRAGMA table_info(" + quote_identifier(table) + ");");
  if (!prepared) return prepared.failure();
  sqlite3_stmt* stmt = prepared->get();
  int name_column = 0;
  while (name_column < sqlite3_column_count(stmt) &&
         std::string_view(sqlite3_column_name(stmt, name_column)) != "name") {
    ++name_column;
  }
  std::vector<std::string> columns;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, name_column));
    columns.emplace_back(text != nullptr ? text : "",
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, name_column)));
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return columns;
}

// What the sheet says about its column names: the header row's texts when it
// has one ("header", one per cell column), else whether its first row looks
// like names ("headerLikely", only when it does), judged on the cell columns
// that have both their number and date columns (free SQL may add others).
Status add_header(sqlite3* db, const std::string& table, const std::vector<std::string>& all,
                  const std::vector<std::string>& cells, OrderedJson& result) {
  Result<std::optional<std::vector<std::string>>> header = read_header_row(db, table, cells);
  if (!header) return header.failure();
  if (*header) {
    result["header"] = std::move(**header);
    return {};
  }
  const std::set<std::string> names(all.begin(), all.end());
  std::vector<std::string> typed;
  for (const std::string& column : cells) {
    if (names.contains(real_column_of(column)) && names.contains(date_column_of(column))) typed.push_back(column);
  }
  Result<bool> likely = first_row_looks_like_names(db, table, typed);
  if (!likely) return likely.failure();
  if (*likely) result["headerLikely"] = true;
  return {};
}

}  // namespace

// Which forms some live row has in each of `origins`: {"col_1": ["real"], ...}.
// Each is the first live row along the shadow column's index from its top:
// NULL sorts last in descending order, so that row has a form exactly when
// some live row has one. (Asked as "IS NOT NULL LIMIT 1", the planner scans
// the table instead, 0.3-0.5 s at 1,000,000 rows for a column without a form.)
Result<OrderedJson> forms_of(sqlite3* db, const std::string& table, const std::vector<std::string>& origins) {
  OrderedJson forms = OrderedJson::object();
  for (const std::string& origin : origins) {
    OrderedJson present = OrderedJson::array();
    for (const auto& [form, column] :
         {std::pair{"real", real_column_of(origin)}, std::pair{"date", date_column_of(origin)}}) {
      // The unary + keeps the planner off the deleted_at index, whose NULL
      // keys are nearly every row.
      const std::string quoted = quote_identifier(column);
      Result<Statement> stmt = prepare(db, "SELECT " + quoted + " IS NOT NULL FROM " + quote_identifier(table) +
                                               " WHERE +deleted_at IS NULL ORDER BY " + quoted + " DESC LIMIT 1");
      if (!stmt) return stmt.failure();
      const int rc = sqlite3_step(stmt->get());
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return database_error(db, rc);
      if (rc == SQLITE_ROW && sqlite3_column_int(stmt->get(), 0) != 0) present.push_back(form);
    }
    forms[origin] = std::move(present);
  }
  return forms;
}

Result<OrderedJson> invoke_info(const CommandContext& context, const InfoArgs& args) {
  ConnectionLock lock(*context.db.connection);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, kLockFailedText);
  sqlite3* db = lock.db();
  {
    Result<std::int64_t> total = count_live_rows(db, &lock.memos(), args.table);
    if (!total) return total.failure();
    Result<std::vector<std::string>> all = table_columns(db, args.table);
    if (!all) return all.failure();
    std::vector<std::string> cells;
    for (const std::string& name : *all) {
      if (is_cell_column(name)) cells.push_back(name);
    }
    OrderedJson result = OrderedJson::object();
    result["total"] = *total;
    result["columns"] = cells;
    if (Status header = add_header(db, args.table, *all, cells, result); !header) return header.failure();
    if (!args.forms.empty()) {
      Result<OrderedJson> forms = forms_of(db, args.table, args.forms);
      if (!forms) return forms;
      result["forms"] = std::move(*forms);
    }
    return result;
  }
}

}  // namespace sheetlark
