#include "import/sheet_writer.h"

#include <algorithm>

#include "sheet_table.h"
#include "sql_text.h"

namespace sheetlark {

Status SheetWriter::add_columns(std::uint32_t needed) {
  if (text_columns_ == 0 && needed > 0 && !wrote_rows_) {
    // A line wider than a table can hold still gets as many columns as fit;
    // the rest are added one by one below, where the table's limit stops them.
    if (Status status = widen_empty_table(std::min(needed, kMaxImportColumns)); !status) return status;
  }
  auto add = [&](std::uint32_t& count, std::string (*name)(std::uint32_t), const char* type, bool indexed) -> Status {
    while (count < needed) {
      ConnectionGuard guard(*connection_);
      if (guard.poisoned()) return Error{kPoisonedLockText};
      const std::string column = name(count + 1);
      if (Status status = add_column(guard.db(), table_, column, type); !status) return status;
      if (indexed) {
        if (Status status = create_shadow_index(guard.db(), table_, column); !status) return status;
      }
      ++count;
    }
    return {};
  };
  if (Status s = add(text_columns_, text_column, "TEXT", false); !s) return s;
  if (Status s = add(number_columns_, real_column, "REAL", true); !s) return s;
  return add(date_columns_, date_column, "INTEGER", true);
}

// Each ALTER TABLE makes SQLite reload the whole schema, so adding hundreds
// of columns one by one takes tens of seconds. While the table is still
// empty it is instead made again with all the columns the file's first lines
// need, in one transaction: the same columns, order and indexes, in a
// fraction of a second.
Status SheetWriter::widen_empty_table(std::uint32_t needed) {
  ConnectionGuard guard(*connection_);
  if (guard.poisoned()) return Error{kPoisonedLockText};
  sqlite3* db = guard.db();
  if (std::string error = exec_script(db, "SAVEPOINT widen"); !error.empty()) return Error{error};
  Status status = execute(db, "DROP TABLE " + quote_identifier(table_));
  for (const std::string& sql : sheet_table_statements(table_, needed)) {
    if (!status) break;
    status = execute(db, sql);
  }
  if (!status) {
    exec_script(db, "ROLLBACK TO widen; RELEASE widen");
    return status;
  }
  if (std::string error = exec_script(db, "RELEASE widen"); !error.empty()) return Error{error};
  text_columns_ = number_columns_ = date_columns_ = needed;
  return {};
}

std::uint32_t SheetWriter::usable_columns() const {
  return std::min({text_columns_, number_columns_, date_columns_});
}

sqlite3_stmt* SheetWriter::statement_for(sqlite3* db, std::uint32_t columns, std::string& error) {
  if (db != statements_db_) {
    statements_.clear();
    statements_db_ = db;
  }
  if (auto it = statements_.find(columns); it != statements_.end()) return it->second.get();
  std::string sql = "INSERT INTO " + quote_identifier(table_) + " (ordinal";
  for (auto name : {text_column, real_column, date_column}) {
    for (std::uint32_t n = 1; n <= columns; ++n) sql += ", " + quote_identifier(name(n));
  }
  sql += ") VALUES (?";
  for (std::uint32_t i = 0; i < 3 * columns; ++i) sql += ", ?";
  sql += ")";
  Statement stmt = prepare(db, sql, error);
  if (!stmt) return nullptr;
  return statements_.emplace(columns, std::move(stmt)).first->second.get();
}

Status SheetWriter::insert_rows(sqlite3* db, const ImportBatch& batch) {
  if (batch.rows.empty()) return {};
  if (std::string error = exec_script(db, "BEGIN"); !error.empty()) return Error{error};
  auto fail = [&](std::string message) -> Status {
    exec_script(db, "ROLLBACK");
    return Error{std::move(message)};
  };
  const std::uint32_t usable = usable_columns();
  for (const PendingInsert& row : batch.rows) {
    if (row.column_count > usable) continue;  // its columns could not be added
    std::string error;
    sqlite3_stmt* stmt = statement_for(db, row.column_count, error);
    if (stmt == nullptr) return fail(error);
    const int k = static_cast<int>(row.column_count);
    sqlite3_bind_double(stmt, 1, row.ordinal);
    for (int i = 0; i < k; ++i) {
      const std::uint32_t value = row.first_value + static_cast<std::uint32_t>(i);
      const std::string_view text = batch.text(value);
      // Texts are bound as text even when empty, so no named cell is NULL.
      sqlite3_bind_text(stmt, 2 + i, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      if (batch.present[value] & 1) {
        sqlite3_bind_double(stmt, 2 + k + i, batch.numbers[value]);
      } else {
        sqlite3_bind_null(stmt, 2 + k + i);
      }
      if (batch.present[value] & 2) {
        sqlite3_bind_int64(stmt, 2 + 2 * k + i, batch.dates[value]);
      } else {
        sqlite3_bind_null(stmt, 2 + 2 * k + i);
      }
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return fail(error_message(db, rc));
  }
  if (std::string error = exec_script(db, "COMMIT"); !error.empty()) return fail(error);
  wrote_rows_ = true;
  return {};
}

}  // namespace sheetlark
