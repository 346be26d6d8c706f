#include <string_view>

#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/sqlite_handle.h"
#include "invoke/handlers.h"
#include "query/sheet_page.h"

namespace sheetlark {

namespace {

// The table's columns in table order, only those the UI shows as cells.
Result<OrderedJson> cell_columns(sqlite3* db, const std::string& table) {
  Result<Statement> prepared = prepare(db, "PRAGMA table_info(" + quote_identifier(table) + ");");
  if (!prepared) return prepared.failure();
  sqlite3_stmt* stmt = prepared->get();
  int name_column = 0;
  while (name_column < sqlite3_column_count(stmt) &&
         std::string_view(sqlite3_column_name(stmt, name_column)) != "name") {
    ++name_column;
  }
  OrderedJson columns = OrderedJson::array();
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, name_column));
    std::string name(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, name_column)));
    if (is_cell_column(name)) columns.push_back(std::move(name));
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return columns;
}

}  // namespace

Result<OrderedJson> invoke_info(const CommandContext& context, const TableArgs& args) {
  ConnectionLock lock(*context.db.connection);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, kLockFailedText);
  sqlite3* db = lock.db();
  {
    Result<std::int64_t> total = count_live_rows(db, &lock.memos(), args.table);
    if (!total) return total.failure();
    Result<OrderedJson> columns = cell_columns(db, args.table);
    if (!columns) return columns;
    OrderedJson result = OrderedJson::object();
    result["total"] = *total;
    result["columns"] = std::move(*columns);
    return result;
  }
}

}  // namespace sheetlark
