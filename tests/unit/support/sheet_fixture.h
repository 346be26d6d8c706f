// Small sheets for tests: an in-memory database holding sheet tables laid out
// as the import makes them (the layout module's own statements, shadow indexes
// included), the command context to reach them through, and plain helpers for
// running SQL and reading what a table holds.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/db_manager.h"
#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/workers.h"
#include "invoke/commands.h"

namespace sheetlark::testing {

using Cell = std::optional<std::string>;  // nullopt is NULL
using Rows = std::vector<std::vector<Cell>>;

inline DbManager make_memory_db() {
  Result<DbManager> manager = create_db_manager();
  if (!manager) throw std::runtime_error(manager.error());
  return std::move(manager.value());
}

inline void check(const Status& status) {
  if (!status) throw std::runtime_error(status.error());
}

// Runs fixed SQL (several statements allowed) under the connection lock.
inline void sql(DbManager& manager, const std::string& statements) {
  check(with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) { return exec(db, statements); }));
}

// A sheet table as an import of lines `columns` fields wide makes it: text,
// number and date columns with the shadow indexes.
inline void make_table(DbManager& manager, const std::string& table, std::uint32_t columns) {
  check(create_sheet_table(manager, table));
  const std::uint32_t widths[] = {columns};
  std::string statements = "DROP TABLE " + quote_identifier(table) + ";";
  for (const std::string& statement : create_table_statements(table, import_columns(widths))) {
    statements += statement + ";";
  }
  sql(manager, statements);
}

// make_table, then row k (from 1) with ordinal k and the given texts (shadow
// columns left NULL).
inline void make_sheet(DbManager& manager, const std::string& table, std::uint32_t columns, const Rows& rows) {
  make_table(manager, table, columns);
  std::string insert = "INSERT INTO " + quote_identifier(table) + " (ordinal";
  for (std::uint32_t n = 1; n <= columns; ++n) insert += ", " + text_column(n);
  insert += ") VALUES (?1";
  for (std::uint32_t n = 1; n <= columns; ++n) insert += ", ?" + std::to_string(n + 1);
  insert += ")";
  check(with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
    Result<Statement> prepared = prepare(db, insert);
    if (!prepared) return prepared.failure();
    sqlite3_stmt* stmt = prepared->get();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      sqlite3_reset(stmt);
      sqlite3_bind_double(stmt, 1, static_cast<double>(r + 1));
      for (std::uint32_t n = 1; n <= columns; ++n) {
        const Cell& cell = n - 1 < rows[r].size() ? rows[r][n - 1] : Cell{};
        if (cell) {
          sqlite3_bind_text(stmt, static_cast<int>(n + 1), cell->data(), static_cast<int>(cell->size()),
                            SQLITE_TRANSIENT);
        } else {
          sqlite3_bind_null(stmt, static_cast<int>(n + 1));
        }
      }
      if (sqlite3_step(stmt) != SQLITE_DONE) return database_error(db, sqlite3_errcode(db));
    }
    return {};
  }));
}

// Every row of `query`, each value as sqlite3_column_text gives it ("" for NULL).
inline std::vector<std::vector<std::string>> read_rows(DbManager& manager, const std::string& query) {
  std::vector<std::vector<std::string>> rows;
  check(with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
    Result<Statement> prepared = prepare(db, query);
    if (!prepared) return prepared.failure();
    sqlite3_stmt* stmt = prepared->get();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        row.emplace_back(text == nullptr ? "" : text);
      }
      rows.push_back(std::move(row));
    }
    return {};
  }));
  return rows;
}

// A database with the command context to call commands on it.
struct CommandFixture {
  DbManager manager = make_memory_db();
  Workers workers;
  CommandContext context{manager, nullptr, workers, {}};
};

}  // namespace sheetlark::testing
