#include "import/new_sheet_worker.h"

#include <thread>

#include "import/import_worker.h"
#include "core/sheet_table.h"
#include "core/sql_text.h"

namespace sheetlark {

namespace {

Status add_sheet_columns(DbManager& manager, const std::string& table, std::uint32_t columns) {
  for (std::uint32_t n = 1; n <= columns; ++n) {
    ConnectionGuard guard(*manager.connection);
    if (guard.poisoned()) return Error{kPoisonedLockText};
    if (Status s = add_column(guard.db(), table, text_column(n), "TEXT"); !s) return s;
    if (Status s = add_column(guard.db(), table, real_column(n), "REAL"); !s) return s;
    if (Status s = add_column(guard.db(), table, date_column(n), "INTEGER"); !s) return s;
  }
  return {};
}

// One statement fills every row: the numbers 1..rows come from a recursive
// common table expression, so the statement's size does not grow with the
// row count. It holds only numbers and fixed names, no user data.
Status insert_empty_rows(DbManager& manager, const std::string& table, std::uint32_t columns, std::uint32_t rows) {
  if (rows == 0) return {};
  std::string names = "ordinal";
  std::string values = "i";
  for (std::uint32_t n = 1; n <= columns; ++n) {
    names += ", " + quote_identifier(text_column(n));
    values += ", ''";
  }
  const std::string sql = "INSERT INTO " + quote_identifier(table) + " (" + names +
                          ") WITH RECURSIVE counter(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM counter WHERE i < " +
                          std::to_string(rows) + ") SELECT " + values + " FROM counter";
  ConnectionGuard guard(*manager.connection);
  if (guard.poisoned()) return Error{kPoisonedLockText};
  return execute(guard.db(), sql);
}

}  // namespace

void run_new_sheet(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::uint32_t columns,
                   std::uint32_t rows) {
  Status status = create_sheet_table(manager, table);
  if (status) status = add_sheet_columns(manager, table, columns);
  if (status) status = insert_empty_rows(manager, table, columns, rows);
  if (!status) return emit_table_error(*events, table, "シートを作成できませんでした: " + status.error());
  events->emit("emit-open", table);
}

void start_new_sheet(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::uint32_t columns,
                     std::uint32_t rows) {
  std::thread(run_new_sheet, std::move(manager), std::move(events), std::move(table), columns, rows).detach();
}

}  // namespace sheetlark
