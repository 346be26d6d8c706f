#include "core/sheet_layout.h"

#include <random>
#include <utility>

#include "core/sql_text.h"

namespace sheetlark {

namespace {

constexpr std::string_view kNameAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kNumberSuffix = "_real";
constexpr std::string_view kDateSuffix = "_date";

// Eight draws from 62 characters give 62^8, about 2.2e14, possible names; the engine is seeded
// once per thread, so concurrent callers share no generator state.
std::string random_name() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameAlphabet.size() - 1);
  std::string name = "T";
  for (int i = 0; i < 8; ++i) name.push_back(kNameAlphabet[pick(engine)]);
  return name;
}

// Matches any schema object of that name, not only tables, so an index or view with the same name
// also counts as taken; a step error is returned rather than read as absent.
Result<bool> table_exists(sqlite3* db, const std::string& name) {
  Result<Statement> stmt = prepare(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1");
  if (!stmt) return stmt.failure();
  sqlite3_bind_text(stmt->get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return database_error(db, rc);
  return rc == SQLITE_ROW;
}

}  // namespace

std::string draw_table_name(DbManager& manager) {
  // The command that draws a name answers at once, so it only looks into the
  // database when the lock is free; names handed out earlier in this run are
  // always checked, which covers tables whose worker has not created them yet.
  ConnectionLock peek(*manager.connection, std::try_to_lock);
  // Held across both the check and the insert, so two callers cannot hand out the same name; the
  // connection try-lock taken before it never waits.
  std::lock_guard<std::mutex> names_lock(manager.drawn_names->mutex);
  for (;;) {
    std::string name = random_name();
    if (manager.drawn_names->names.contains(name)) continue;
    if (peek.held() && !peek.poisoned()) {
      // A failed look counts as taken: drawing again costs nothing.
      Result<bool> exists = table_exists(peek.db(), name);
      if (!exists || *exists) continue;
    }
    manager.drawn_names->names.insert(name);
    return name;
  }
}

std::string text_column(std::uint32_t n) { return "col_" + std::to_string(n); }
std::string real_column(std::uint32_t n) { return text_column(n).append(kNumberSuffix); }
std::string date_column(std::uint32_t n) { return text_column(n).append(kDateSuffix); }
std::string real_column_of(std::string_view cell) { return std::string(cell).append(kNumberSuffix); }
std::string date_column_of(std::string_view cell) { return std::string(cell).append(kDateSuffix); }

// Excluded by prefix, so ordinal, deleted_at, id and any name beginning with them are not cells;
// names from text_column begin with col_ and pass.
bool is_cell_column(std::string_view name) {
  for (std::string_view prefix : {"id", "ordinal", "deleted_at"}) {
    if (name.starts_with(prefix)) return false;
  }
  return !name.ends_with(kNumberSuffix) && !name.ends_with(kDateSuffix);
}

std::string shadow_index_name(std::string_view table, std::string_view column) {
  return "index_" + std::string(table) + "_" + std::string(column);
}

// Each width adds only the columns above the widest seen so far: widths {2, 3} give col_1, col_2,
// col_1_real, col_2_real, col_1_date, col_2_date, then col_3, col_3_real, col_3_date; a width not
// above that adds nothing.
std::vector<SheetColumn> import_columns(std::span<const std::uint32_t> widths) {
  std::vector<SheetColumn> columns;
  std::uint32_t have = 0;
  for (std::uint32_t width : widths) {
    for (std::uint32_t n = have + 1; n <= width; ++n) columns.push_back({text_column(n), "TEXT", false});
    for (std::uint32_t n = have + 1; n <= width; ++n) columns.push_back({real_column(n), "REAL", true});
    for (std::uint32_t n = have + 1; n <= width; ++n) columns.push_back({date_column(n), "INTEGER", true});
    if (width > have) have = width;
  }
  return columns;
}

std::vector<SheetColumn> empty_sheet_columns(std::uint32_t from, std::uint32_t to) {
  std::vector<SheetColumn> columns;
  // Grouped per CSV column (col_1, col_1_real, col_1_date, col_2, ...), unlike import_columns,
  // which groups by kind within each step; a from above to yields no columns.
  for (std::uint32_t n = from; n <= to; ++n) {
    columns.push_back({text_column(n), "TEXT", false});
    columns.push_back({real_column(n), "REAL", false});
    columns.push_back({date_column(n), "INTEGER", false});
  }
  return columns;
}

std::string shadow_index_statement(std::string_view table, const std::string& column) {
  return "CREATE INDEX IF NOT EXISTS " + quote_identifier(shadow_index_name(table, column)) + " ON " +
         quote_identifier(table) + " (" + quote_identifier(column) + ")";
}

std::vector<std::string> create_table_statements(std::string_view table, const std::vector<SheetColumn>& columns) {
  const std::string quoted = quote_identifier(table);
  const std::string name(table);
  std::string definition = "id INTEGER PRIMARY KEY AUTOINCREMENT, ordinal REAL, deleted_at INTEGER DEFAULT NULL";
  for (const SheetColumn& column : columns) definition += ", " + quote_identifier(column.name) + " " + column.type;
  std::vector<std::string> statements = {
      "CREATE TABLE " + quoted + " (" + definition + ")",
      "CREATE INDEX " + quote_identifier(name + "_index") + " ON " + quoted + " (id)",
      "CREATE INDEX " + quote_identifier(name + "_ordinal_index") + " ON " + quoted + " (ordinal)",
      "CREATE INDEX " + quote_identifier(name + "_deleted_at_index") + " ON " + quoted + " (deleted_at)",
  };
  for (const SheetColumn& column : columns) {
    if (column.indexed) statements.push_back(shadow_index_statement(table, column.name));
  }
  return statements;
}

std::vector<std::string> add_column_statements(std::string_view table, const SheetColumn& column) {
  std::vector<std::string> statements = {"ALTER TABLE " + quote_identifier(table) + " ADD COLUMN " +
                                         quote_identifier(column.name) + " " + column.type};
  if (column.indexed) statements.push_back(shadow_index_statement(table, column.name));
  return statements;
}

Status create_sheet_table(sqlite3* db, const std::string& table) {
  if (Status status = exec(db, "PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\nPRAGMA temp_store = MEMORY;");
      !status) {
    return status;
  }
  // An empty column list gives only the fixed columns and the indexes on id, ordinal and
  // deleted_at.
  for (const std::string& sql : create_table_statements(table, {})) {
    if (Status status = exec(db, sql); !status) return status;
  }
  return {};
}

Status create_sheet_table(DbManager& manager, const std::string& table) {
  return with_connection(*manager.connection, kPoisonedLockText,
                         [&](sqlite3* db) { return create_sheet_table(db, table); });
}

}  // namespace sheetlark
