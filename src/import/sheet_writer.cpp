#include "import/sheet_writer.h"

#include <algorithm>

#include "core/sheet_table.h"
#include "core/sql_text.h"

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

// Rows go in several per INSERT: SQLite keeps the table and index cursors
// open across the rows of one statement, so the many index entries that are
// appended at the end (row ids, ordinals, the NULL forms of text columns)
// cost no fresh descent of each index per row. Statements are kept per
// column count and row count; row counts are powers of two so there are few.
namespace {

constexpr std::uint32_t kMaxBindings = 32766;  // SQLite's default variable limit
constexpr std::uint32_t kMaxRowsPerInsert = 256;

std::uint32_t rows_per_insert(std::uint32_t columns, std::uint32_t remaining) {
  const std::uint32_t by_limit = std::max<std::uint32_t>(1, kMaxBindings / (1 + 3 * columns));
  std::uint32_t rows = 1;
  while (rows * 2 <= std::min({remaining, by_limit, kMaxRowsPerInsert})) rows *= 2;
  return rows;
}

}  // namespace

sqlite3_stmt* SheetWriter::statement_for(sqlite3* db, std::uint32_t columns, std::uint32_t rows, std::string& error) {
  if (db != statements_db_) {
    statements_.clear();
    statements_db_ = db;
  }
  const auto key = std::make_pair(columns, rows);
  if (auto it = statements_.find(key); it != statements_.end()) return it->second.get();
  std::string sql = "INSERT INTO " + quote_identifier(table_) + " (ordinal";
  for (auto name : {text_column, real_column, date_column}) {
    for (std::uint32_t n = 1; n <= columns; ++n) sql += ", " + quote_identifier(name(n));
  }
  sql += ") VALUES ";
  std::string row = "(?";
  for (std::uint32_t i = 0; i < 3 * columns; ++i) row += ",?";
  row += ")";
  for (std::uint32_t r = 0; r < rows; ++r) sql += (r == 0 ? "" : ",") + row;
  Statement stmt = prepare(db, sql, error);
  if (!stmt) return nullptr;
  return statements_.emplace(key, std::move(stmt)).first->second.get();
}

// Binds one queued row at parameter `first` (1-based) of `stmt`; SQLITE_OK,
// or the code of a text SQLite refused (larger than its size limit).
static int bind_row(sqlite3_stmt* stmt, int first, const ImportBatch& batch, const PendingInsert& row) {
  const int k = static_cast<int>(row.column_count);
  sqlite3_bind_double(stmt, first, row.ordinal);
  for (int i = 0; i < k; ++i) {
    const std::uint32_t value = row.first_value + static_cast<std::uint32_t>(i);
    const std::string_view text = batch.text(value);
    // Texts are bound as text even when empty, so no named cell is NULL.
    // 64-bit length: a cell beyond SQLite's size limit fails as too big
    // instead of its length wrapping or the cell silently staying NULL.
    const int rc = sqlite3_bind_text64(stmt, first + 1 + i, text.empty() ? "" : text.data(), text.size(),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) return rc;
    if (batch.present[value] & 1) {
      sqlite3_bind_double(stmt, first + 1 + k + i, batch.numbers[value]);
    } else {
      sqlite3_bind_null(stmt, first + 1 + k + i);
    }
    if (batch.present[value] & 2) {
      sqlite3_bind_int64(stmt, first + 1 + 2 * k + i, batch.dates[value]);
    } else {
      sqlite3_bind_null(stmt, first + 1 + 2 * k + i);
    }
  }
  return SQLITE_OK;
}

Status SheetWriter::insert_rows(sqlite3* db, const ImportBatch& batch) {
  if (batch.rows.empty()) return {};
  if (std::string error = exec_script(db, "BEGIN"); !error.empty()) return Error{error};
  auto fail = [&](std::string message) -> Status {
    exec_script(db, "ROLLBACK");
    return Error{std::move(message)};
  };
  const std::uint32_t usable = usable_columns();
  const std::size_t count = batch.rows.size();
  std::size_t i = 0;
  while (i < count) {
    const std::uint32_t columns = batch.rows[i].column_count;
    if (columns > usable) {  // its columns could not be added
      ++i;
      continue;
    }
    // A run of rows with the same width shares one statement shape.
    std::size_t run_end = i + 1;
    while (run_end < count && batch.rows[run_end].column_count == columns) ++run_end;
    const std::uint32_t rows = rows_per_insert(columns, static_cast<std::uint32_t>(run_end - i));
    std::string error;
    sqlite3_stmt* stmt = statement_for(db, columns, rows, error);
    if (stmt == nullptr) return fail(error);
    const int per_row = 1 + 3 * static_cast<int>(columns);
    for (std::uint32_t r = 0; r < rows; ++r) {
      if (const int rc = bind_row(stmt, 1 + static_cast<int>(r) * per_row, batch, batch.rows[i + r]); rc != SQLITE_OK) {
        sqlite3_clear_bindings(stmt);
        return fail(sqlite3_errstr(rc));
      }
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      std::string message = error_message(db, rc);
      sqlite3_reset(stmt);
      return fail(message);
    }
    sqlite3_reset(stmt);
    i += rows;
  }
  if (std::string error = exec_script(db, "COMMIT"); !error.empty()) return fail(error);
  wrote_rows_ = true;
  return {};
}

}  // namespace sheetlark
