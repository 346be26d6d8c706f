#include "import/sheet_writer.h"

#include <algorithm>
#include <set>

#include "core/sql_text.h"
#include "core/transaction.h"
#include "import/index_timing.h"

namespace sheetlark {

namespace {

// The widths a batch's rows grow through, above `have` and up to `limit`:
// the running widest row, each time it grows.
std::vector<std::uint32_t> growth(const ImportBatch& batch, std::uint32_t have, std::uint32_t limit) {
  std::vector<std::uint32_t> widths;
  for (const PendingInsert& row : batch.rows) {
    if (row.column_count > have && row.column_count <= limit) widths.push_back(have = row.column_count);
  }
  if (batch.columns_needed > have && batch.columns_needed <= limit) widths.push_back(batch.columns_needed);
  return widths;
}

}  // namespace

Status SheetWriter::add_columns(const ImportBatch& batch, std::uint32_t limit) {
  const std::uint32_t have = widths_.empty() ? 0 : widths_.back();
  std::vector<std::uint32_t> steps = growth(batch, have, limit);
  if (steps.empty()) return {};
  std::vector<std::uint32_t> all = widths_;
  all.insert(all.end(), steps.begin(), steps.end());
  std::vector<SheetColumn> wanted = import_columns(all);
  const std::size_t existing = import_columns(widths_).size();
  // The new columns whose index waits, each remembered once it exists.
  const std::set<std::string> out_of_order = shadow_columns_out_of_order(batch, have + 1, steps.back());
  std::vector<bool> waits(wanted.size(), false);
  for (std::size_t i = existing; i < wanted.size(); ++i) {
    if (wanted[i].indexed && out_of_order.contains(wanted[i].name)) {
      wanted[i].indexed = false;
      waits[i] = true;
    }
  }
  auto remember = [&](std::size_t i) {
    if (waits[i]) deferred_.push_back(wanted[i].name);
  };

  if (widths_.empty() && !wrote_rows_) {
    if (Status status = widen_empty_table(wanted); !status) return status;
    for (std::size_t i = 0; i < wanted.size(); ++i) remember(i);
  } else {
    for (std::size_t i = existing; i < wanted.size(); ++i) {
      Status added = holding([&](sqlite3* db) -> Status {
        for (const std::string& sql : add_column_statements(table_, wanted[i])) {
          if (Status status = exec(db, sql); !status) return status;
        }
        return {};
      });
      if (!added) return added;
      remember(i);
    }
  }
  widths_ = std::move(all);
  usable_ = widths_.back();
  return {};
}

// Each ALTER TABLE makes SQLite reload the whole schema, so adding hundreds
// of columns one by one takes tens of seconds. While the table is still
// empty it is instead made again with all the columns the file's first lines
// need, in one transaction: the same columns, order and indexes, in a
// fraction of a second.
Status SheetWriter::widen_empty_table(const std::vector<SheetColumn>& columns) {
  return holding([&](sqlite3* db) -> Status {
    Result<Transaction> widening = Transaction::savepoint(db, "widen");
    if (!widening) return widening.failure();
    if (Status status = exec(db, "DROP TABLE " + quote_identifier(table_)); !status) return status;
    for (const std::string& sql : create_table_statements(table_, columns)) {
      if (Status status = exec(db, sql); !status) return status;
    }
    return widening->commit();
  });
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

Result<sqlite3_stmt*> SheetWriter::statement_for(const ConnectionLock& lock, std::uint32_t columns,
                                                 std::uint32_t rows) {
  const std::uint64_t key = (static_cast<std::uint64_t>(columns) << 32) | rows;
  if (sqlite3_stmt* kept = inserts_.find(lock, key)) return kept;
  std::string sql = "INSERT INTO " + quote_identifier(table_) + " (ordinal";
  for (auto name : {text_column, real_column, date_column}) {
    for (std::uint32_t n = 1; n <= columns; ++n) sql += ", " + quote_identifier(name(n));
  }
  sql += ") VALUES ";
  std::string row = "(?";
  for (std::uint32_t i = 0; i < 3 * columns; ++i) row += ",?";
  row += ")";
  for (std::uint32_t r = 0; r < rows; ++r) sql += (r == 0 ? "" : ",") + row;
  Result<Statement> stmt = prepare(lock.db(), sql);
  if (!stmt) return stmt.failure();
  return inserts_.keep(lock, key, std::move(*stmt));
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
    const int rc = sqlite3_bind_text64(stmt, first + 1 + i, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                                       SQLITE_UTF8);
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

Status SheetWriter::insert_rows(const ConnectionLock& lock, const ImportBatch& batch) {
  if (batch.rows.empty()) return {};
  sqlite3* db = lock.db();
  Result<Transaction> transaction = Transaction::begin(db);
  if (!transaction) return transaction.failure();
  const std::size_t count = batch.rows.size();
  std::size_t i = 0;
  while (i < count) {
    const std::uint32_t columns = batch.rows[i].column_count;
    if (columns > usable_) {  // its columns could not be added
      ++i;
      continue;
    }
    // A run of rows with the same width shares one statement shape.
    std::size_t run_end = i + 1;
    while (run_end < count && batch.rows[run_end].column_count == columns) ++run_end;
    const std::uint32_t rows = rows_per_insert(columns, static_cast<std::uint32_t>(run_end - i));
    Result<sqlite3_stmt*> prepared = statement_for(lock, columns, rows);
    if (!prepared) return prepared.failure();
    sqlite3_stmt* stmt = *prepared;
    const int per_row = 1 + 3 * static_cast<int>(columns);
    for (std::uint32_t r = 0; r < rows; ++r) {
      if (const int rc = bind_row(stmt, 1 + static_cast<int>(r) * per_row, batch, batch.rows[i + r]); rc != SQLITE_OK) {
        sqlite3_clear_bindings(stmt);
        return Error(ErrorKind::too_large, sqlite3_errstr(rc), rc);
      }
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      Error error = database_error(db, rc);
      sqlite3_reset(stmt);
      return error;
    }
    sqlite3_reset(stmt);
    i += rows;
  }
  if (Status committed = transaction->commit(); !committed) return committed;
  wrote_rows_ = true;
  return {};
}

}  // namespace sheetlark
