// How a sheet lives in the database, the one place that knows it: the table
// name, the fixed columns and their indexes, the text column and two shadow
// columns (number form, date form) of each CSV column, the order in which
// columns are added, the shadow indexes' names, which columns are cells, and
// how many CSV columns a table can hold. The core's writers, queries and test
// fixtures build their SQL from here. The UI builds the statements of the
// user's edits itself (ui/sheet/editing/editStatements.ts, run by
// invoke_update) from its one mirror of this layout, ui/sheet/sheetLayout.ts.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/db_manager.h"
#include "core/result.h"

namespace sheetlark {

// The header row: a sheet whose first line holds the names of its columns
// keeps that row in the table with this text in deleted_at, where a deleted
// row has its deletion time (an integer, so the two are never confused). Not
// being live, the row is left out of every count, page, row number, search
// and statistic as a deleted row is; unlike a deleted one it is shown as the
// column names and exported as the file's first line. Nothing removes it: the
// user turns it back into a data row by setting deleted_at to NULL.
inline constexpr std::string_view kHeaderRowMark = "header";

// SQLite's 2000 columns hold the three fixed ones and 665 CSV columns.
inline constexpr std::uint32_t kMaxSheetColumns = 665;

// "T" followed by eight characters from A-Z, a-z, 0-9. A name that already
// exists in the database or was drawn earlier in this run is drawn again.
std::string draw_table_name(DbManager& manager);

// Column names of CSV column `n` (counted from 1).
std::string text_column(std::uint32_t n);  // col_N, the cell's text
std::string real_column(std::uint32_t n);  // col_N_real, its number form
std::string date_column(std::uint32_t n);  // col_N_date, its date form
// The number and date columns of the cell column `cell`.
std::string real_column_of(std::string_view cell);
std::string date_column_of(std::string_view cell);

// A column the UI shows: neither a fixed nor a shadow column.
bool is_cell_column(std::string_view name);

// "index_" + table + "_" + column: the index of a shadow column.
std::string shadow_index_name(std::string_view table, std::string_view column);

struct SheetColumn {
  std::string name;
  const char* type;  // TEXT, REAL or INTEGER
  bool indexed;      // shadow columns of imported sheets get an index
};

// The data columns an import adds as its lines grow to the widths in
// `widths` (ascending): for each step, the new text columns, then their number
// columns, then their date columns; each shadow column with its index.
std::vector<SheetColumn> import_columns(std::span<const std::uint32_t> widths);
// The data columns of an empty sheet: col_N, col_N_real, col_N_date for each
// N in turn, without indexes.
std::vector<SheetColumn> empty_sheet_columns(std::uint32_t from, std::uint32_t to);

// CREATE TABLE with the fixed columns and then `columns`, and the indexes on
// id, ordinal, deleted_at and the indexed shadow columns.
std::vector<std::string> create_table_statements(std::string_view table, const std::vector<SheetColumn>& columns);
// CREATE INDEX IF NOT EXISTS of a shadow column's index.
std::string shadow_index_statement(std::string_view table, const std::string& column);
// ALTER TABLE ... ADD COLUMN, followed by the column's index when it has one.
std::vector<std::string> add_column_statements(std::string_view table, const SheetColumn& column);

// Takes the lock, runs the pragma batch and creates the table with its fixed
// columns and indexes.
Status create_sheet_table(DbManager& manager, const std::string& table);
// The same inside a holding of the lock that the caller has taken.
Status create_sheet_table(sqlite3* db, const std::string& table);

}  // namespace sheetlark
