/*
 * Builds an empty sheet in three steps: create the table, add the columns with their shadow
 * columns, then insert the rows, each step running only if the one before succeeded. The first
 * failure becomes one emit-error for the table; success ends with emit-open. start_new_sheet runs
 * this on a worker keyed by the table name, and the handler it passes reports any text it receives
 * as a sheet error.
 */
#include "import/new_sheet_worker.h"

#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "import/import_worker.h"

namespace sheetlark {

namespace {

Status add_sheet_columns(DbManager& manager, const std::string& table, std::uint32_t columns) {
  for (std::uint32_t n = 1; n <= columns; ++n) {
    // Each column gets its own with_connection call, numbered from 1, so zero columns adds
    // nothing.
    Status added = with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
      for (const SheetColumn& column : empty_sheet_columns(n, n)) {
        for (const std::string& sql : add_column_statements(table, column)) {
          if (Status status = exec(db, sql); !status) return status;
        }
      }
      return {};
    });
    if (!added) return added;
  }
  return {};
}

// One statement fills every row: the numbers 1..rows come from a recursive
// common table expression, so the statement's size does not grow with the
// row count. It holds only numbers and fixed names, no user data.
Status insert_empty_rows(DbManager& manager, const std::string& table, std::uint32_t columns, std::uint32_t rows) {
  // The recursive counter always yields its seed row 1, so without this return zero rows would
  // still insert one.
  if (rows == 0) return {};
  std::string names = "ordinal";
  std::string values = "i";
  for (std::uint32_t n = 1; n <= columns; ++n) {
    names += ", " + quote_identifier(text_column(n));
    values += ", ''";
  }
  // For columns 2 and rows 3, the counter yields i = 1, 2, 3, giving three rows with ordinal i and
  // two empty texts each.
  const std::string sql = "INSERT INTO " + quote_identifier(table) + " (" + names +
                          ") WITH RECURSIVE counter(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM counter WHERE i < " +
                          std::to_string(rows) + ") SELECT " + values + " FROM counter";
  return with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) { return exec(db, sql); });
}

}  // namespace

void run_new_sheet(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::uint32_t columns,
                   std::uint32_t rows) {
  Status status = create_sheet_table(manager, table);
  if (status) status = add_sheet_columns(manager, table, columns);
  if (status) status = insert_empty_rows(manager, table, columns, rows);
  if (!status) return emit_sheet_error(*events, table, "シートを作成できませんでした (" + status.error() + ")");
  emit_open(*events, table);
}

void start_new_sheet(Workers& workers, DbManager manager, std::shared_ptr<EventSink> events, std::string table,
                     std::uint32_t columns, std::uint32_t rows) {
  auto on_escape = [events, table](const std::string& what) {
    emit_sheet_error(*events, table, "シートを作成できませんでした: " + what);
  };
  workers.start(
      table,
      [manager = std::move(manager), events, table, columns, rows](std::stop_token) {
        run_new_sheet(manager, events, table, columns, rows);
      },
      std::move(on_escape));
}

}  // namespace sheetlark
