#include <string_view>

#include "invoke/handlers.h"
#include "query/sheet_page.h"
#include "core/sql_text.h"
#include "core/sqlite_handle.h"

namespace sheetlark {

namespace {

// Fixed and shadow columns are left out: the UI shows only the text columns.
bool is_cell_column(std::string_view name) {
  for (std::string_view prefix : {"id", "ordinal", "deleted_at"}) {
    if (name.starts_with(prefix)) return false;
  }
  return !name.ends_with("_real") && !name.ends_with("_date");
}

}  // namespace

Result<OrderedJson> invoke_info(const CommandContext& context, const TableArgs& args) {
  ConnectionGuard guard(*context.db.connection);
  if (guard.poisoned()) return Error{kLockFailedText};
  sqlite3* db = guard.db();

  Result<std::int64_t> total = count_live_rows(db, args.table);
  if (!total) return Error{total.error()};

  std::string error;
  Statement stmt = prepare(db, "PRAGMA table_info(" + quote_identifier(args.table) + ");", error);
  if (!stmt) return Error{error};
  int name_column = 0;
  while (name_column < sqlite3_column_count(stmt.get()) &&
         std::string_view(sqlite3_column_name(stmt.get(), name_column)) != "name") {
    ++name_column;
  }
  OrderedJson columns = OrderedJson::array();
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), name_column));
    std::string name(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), name_column)));
    if (is_cell_column(name)) columns.push_back(std::move(name));
  }
  if (rc != SQLITE_DONE) return Error{error_message(db, rc)};

  OrderedJson result = OrderedJson::object();
  result["total"] = *total;
  result["columns"] = std::move(columns);
  return result;
}

}  // namespace sheetlark
