// How a sheet lives in the database: the table name, the fixed columns and
// indexes every sheet table starts with, and the statements that add its
// text and shadow columns. Callers hold the connection lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/db_manager.h"
#include "core/result.h"

namespace sheetlark {

// "T" followed by eight characters from A-Z, a-z, 0-9. A name that already
// exists in the database or was drawn earlier in this run is drawn again.
std::string draw_table_name(DbManager& manager);

// Column names of CSV column `n` (counted from 1).
std::string text_column(std::uint32_t n);  // col_N
std::string real_column(std::uint32_t n);  // col_N_real
std::string date_column(std::uint32_t n);  // col_N_date

// Takes the lock, runs the pragma batch, creates the table with id, ordinal
// and deleted_at and the three indexes on them.
Status create_sheet_table(DbManager& manager, const std::string& table);

// The statements that make a sheet table: CREATE TABLE with the fixed
// columns and, in the order the import adds them, the text, number and date
// columns of `import_columns` CSV columns; then the indexes.
std::vector<std::string> sheet_table_statements(const std::string& table, std::uint32_t import_columns);

// ALTER TABLE ... ADD COLUMN on a connection whose lock the caller holds.
Status add_column(sqlite3* db, const std::string& table, const std::string& column, std::string_view type);
// The index of a shadow column: "index_" + table + "_" + column, if missing.
Status create_shadow_index(sqlite3* db, const std::string& table, const std::string& column);

// Runs one statement that returns no rows.
Status execute(sqlite3* db, const std::string& sql);

}  // namespace sheetlark
