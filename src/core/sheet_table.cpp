/*
 * Names a sheet's table and builds the SQL that makes and widens it: draw_table_name picks an
 * unused random name, sheet_table_statements lists CREATE TABLE and its indexes for a count of CSV
 * columns, create_sheet_table makes an empty table under the connection guard, and add_column and
 * create_shadow_index each run one statement through execute.
 */
#include "core/sheet_table.h"

#include <random>
#include <utility>

#include "core/sql_text.h"

namespace sheetlark {

namespace {

constexpr std::string_view kNameAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string random_name() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameAlphabet.size() - 1);
  std::string name = "T";
  for (int i = 0; i < 8; ++i) name.push_back(kNameAlphabet[pick(engine)]);
  return name;
}

// A failure to prepare or step returns false, the same answer as no matching schema object.
bool table_exists(sqlite3* db, const std::string& name) {
  std::string error;
  Statement stmt = prepare(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1", error);
  if (!stmt) return false;
  sqlite3_bind_text(stmt.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  return sqlite3_step(stmt.get()) == SQLITE_ROW;
}

}  // namespace

std::string draw_table_name(DbManager& manager) {
  // The command that draws a name answers at once, so it only looks into the
  // database when the lock is free; names handed out earlier in this run are
  // always checked, which covers tables whose worker has not created them yet.
  std::unique_lock<std::mutex> db_lock(manager.connection->mutex, std::try_to_lock);
  std::lock_guard<std::mutex> names_lock(manager.drawn_names->mutex);
  for (;;) {
    std::string name = random_name();
    if (manager.drawn_names->names.contains(name)) continue;
    if (db_lock.owns_lock() && !manager.connection->poisoned && table_exists(manager.connection->db.get(), name)) {
      continue;
    }
    manager.drawn_names->names.insert(name);
    return name;
  }
}

std::string text_column(std::uint32_t n) { return "col_" + std::to_string(n); }
std::string real_column(std::uint32_t n) { return text_column(n) + "_real"; }
std::string date_column(std::uint32_t n) { return text_column(n) + "_date"; }

// Steps once: SQLITE_ROW counts as success just as SQLITE_DONE does, so a statement that yields
// rows stops after its first row.
Status execute(sqlite3* db, const std::string& sql) {
  std::string error;
  Statement stmt = prepare(db, sql, error);
  if (!stmt) return Error{error};
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return Error{error_message(db, rc)};
  return {};
}

std::vector<std::string> sheet_table_statements(const std::string& table, std::uint32_t import_columns) {
  const std::string quoted = quote_identifier(table);
  std::string columns = "id INTEGER PRIMARY KEY AUTOINCREMENT, ordinal REAL, deleted_at INTEGER DEFAULT NULL";
  // Each kind adds all its columns before the next kind starts, so with 2 CSV columns the order
  // after id, ordinal and deleted_at is col_1, col_2, col_1_real, col_2_real, col_1_date,
  // col_2_date.
  const std::pair<std::string (*)(std::uint32_t), const char*> kinds[] = {
      {text_column, "TEXT"}, {real_column, "REAL"}, {date_column, "INTEGER"}};
  for (const auto& [name, type] : kinds) {
    for (std::uint32_t n = 1; n <= import_columns; ++n) columns += ", " + quote_identifier(name(n)) + " " + type;
  }
  std::vector<std::string> statements = {
      "CREATE TABLE " + quoted + " (" + columns + ")",
      "CREATE INDEX " + quote_identifier(table + "_index") + " ON " + quoted + " (id)",
      "CREATE INDEX " + quote_identifier(table + "_ordinal_index") + " ON " + quoted + " (ordinal)",
      "CREATE INDEX " + quote_identifier(table + "_deleted_at_index") + " ON " + quoted + " (deleted_at)",
  };
  // Only the _real and _date columns get an index; with import_columns = 0 both loops add nothing,
  // and the list holds the table and its three fixed indexes.
  for (auto name : {real_column, date_column}) {
    for (std::uint32_t n = 1; n <= import_columns; ++n) {
      statements.push_back("CREATE INDEX IF NOT EXISTS " + quote_identifier("index_" + table + "_" + name(n)) + " ON " +
                           quoted + " (" + quote_identifier(name(n)) + ")");
    }
  }
  return statements;
}

Status create_sheet_table(DbManager& manager, const std::string& table) {
  ConnectionGuard guard(*manager.connection);
  if (guard.poisoned()) return Error{kPoisonedLockText};
  sqlite3* db = guard.db();
  const std::string pragmas =
      "PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\nPRAGMA temp_store = MEMORY;";
  if (std::string error = exec_script(db, pragmas); !error.empty()) return Error{error};
  // Zero CSV columns: the table gets only id, ordinal and deleted_at and their three indexes; the
  // first failing statement ends the loop.
  for (const std::string& sql : sheet_table_statements(table, 0)) {
    if (Status status = execute(db, sql); !status) return status;
  }
  return {};
}

// type is appended unquoted after the quoted column name, so it must be a plain SQLite type such
// as TEXT, REAL or INTEGER.
Status add_column(sqlite3* db, const std::string& table, const std::string& column, std::string_view type) {
  return execute(db, "ALTER TABLE " + quote_identifier(table) + " ADD COLUMN " + quote_identifier(column) + " " +
                         std::string(type));
}

// IF NOT EXISTS lets a repeated call for the same column succeed with no change; the index name is
// joined from the unquoted table and column and then quoted as a whole.
Status create_shadow_index(sqlite3* db, const std::string& table, const std::string& column) {
  return execute(db, "CREATE INDEX IF NOT EXISTS " + quote_identifier("index_" + table + "_" + column) + " ON " +
                         quote_identifier(table) + " (" + quote_identifier(column) + ")");
}

}  // namespace sheetlark
