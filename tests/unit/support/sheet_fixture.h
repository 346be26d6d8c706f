// Small sheets for tests: an in-memory database holding sheet tables laid out
// as the import makes them, and a plain reader for checking what a table holds.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/db_manager.h"
#include "core/sheet_table.h"
#include "core/sql_text.h"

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

// A sheet table with `columns` text columns and their shadow columns; row k
// (from 1) gets ordinal k.
inline void make_sheet(DbManager& manager, const std::string& table, std::uint32_t columns, const Rows& rows) {
  check(create_sheet_table(manager, table));
  ConnectionGuard guard(*manager.connection);
  for (std::uint32_t n = 1; n <= columns; ++n) check(add_column(guard.db(), table, text_column(n), "TEXT"));
  for (std::uint32_t n = 1; n <= columns; ++n) check(add_column(guard.db(), table, real_column(n), "REAL"));
  for (std::uint32_t n = 1; n <= columns; ++n) check(add_column(guard.db(), table, date_column(n), "INTEGER"));
  std::string sql = "INSERT INTO " + quote_identifier(table) + " (ordinal";
  for (std::uint32_t n = 1; n <= columns; ++n) sql += ", " + text_column(n);
  sql += ") VALUES (?1";
  for (std::uint32_t n = 1; n <= columns; ++n) sql += ", ?" + std::to_string(n + 1);
  sql += ")";
  std::string error;
  Statement insert = prepare(guard.db(), sql, error);
  if (!insert) throw std::runtime_error(error);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    sqlite3_reset(insert.get());
    sqlite3_bind_double(insert.get(), 1, static_cast<double>(r + 1));
    for (std::uint32_t n = 1; n <= columns; ++n) {
      const Cell& cell = n - 1 < rows[r].size() ? rows[r][n - 1] : Cell{};
      if (cell) {
        sqlite3_bind_text(insert.get(), static_cast<int>(n + 1), cell->data(), static_cast<int>(cell->size()),
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(insert.get(), static_cast<int>(n + 1));
      }
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(guard.db()));
  }
}

// Every row of `sql`, each value as sqlite3_column_text gives it ("" for NULL).
inline std::vector<std::vector<std::string>> read_rows(DbManager& manager, const std::string& sql) {
  ConnectionGuard guard(*manager.connection);
  std::string error;
  Statement stmt = prepare(guard.db(), sql, error);
  if (!stmt) throw std::runtime_error(error);
  std::vector<std::vector<std::string>> rows;
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
      row.emplace_back(text == nullptr ? "" : text);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace sheetlark::testing
