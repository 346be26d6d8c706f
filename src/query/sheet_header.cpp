#include "query/sheet_header.h"

#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/sqlite_handle.h"

namespace sheetlark {

namespace {

std::string column_list(std::string_view table, const std::vector<std::string>& columns) {
  // Qualified with the table, so a column that is gone fails naming both.
  const std::string quoted = quote_identifier(table);
  std::string sql;
  for (const std::string& column : columns) sql += ", " + quoted + "." + quote_identifier(column);
  return sql;
}

}  // namespace

Result<std::optional<std::vector<std::string>>> read_header_row(sqlite3* db, std::string_view table,
                                                                const std::vector<std::string>& columns) {
  // Found on the deleted_at index, which holds the few rows that are not live.
  Result<Statement> prepared =
      prepare(db, "SELECT NULL" + column_list(table, columns) + " FROM " + quote_identifier(table) +
                      " WHERE deleted_at = " + quote_literal(kHeaderRowMark) + " ORDER BY ordinal, id LIMIT 1");
  if (!prepared) return prepared.failure();
  sqlite3_stmt* stmt = prepared->get();
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return std::optional<std::vector<std::string>>();
  if (rc != SQLITE_ROW) return database_error(db, rc);
  // Names are shown and written as text whatever free SQL may have stored.
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    texts.emplace_back(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
  }
  return std::optional<std::vector<std::string>>(std::move(texts));
}

Result<bool> first_row_looks_like_names(sqlite3* db, std::string_view table, const std::vector<std::string>& columns) {
  if (columns.empty()) return false;
  // Per column: its text, and whether the cell has a number or a date form.
  std::string select = "SELECT NULL";
  for (const std::string& column : columns) {
    select += ", " + quote_identifier(column) + ", " + quote_identifier(real_column_of(column)) + " IS NOT NULL OR " +
              quote_identifier(date_column_of(column)) + " IS NOT NULL";
  }
  // The unary + keeps the planner on the ordinal index (see the page statement).
  Result<Statement> prepared =
      prepare(db, select + " FROM " + quote_identifier(table) +
                      " WHERE +deleted_at IS NULL ORDER BY ordinal, id LIMIT " + std::to_string(kHeaderSampleRows + 1));
  if (!prepared) return prepared.failure();
  sqlite3_stmt* stmt = prepared->get();
  const std::size_t n = columns.size();
  auto text_at = [&](std::size_t c) { return sqlite3_column_bytes(stmt, static_cast<int>(2 * c + 1)) > 0; };
  auto form_at = [&](std::size_t c) { return sqlite3_column_int(stmt, static_cast<int>(2 * c + 2)) != 0; };

  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Result<bool>(false) : Result<bool>(database_error(db, rc));
  // The first row: which columns hold a name; none may hold a number or a date.
  std::vector<bool> named(n);
  bool any_name = false;
  for (std::size_t c = 0; c < n; ++c) {
    if (!text_at(c)) continue;
    if (form_at(c)) return false;
    named[c] = any_name = true;
  }
  if (!any_name) return false;
  // Later rows: a named column stays a candidate while its non-empty cells
  // are numbers or dates, and counts once one such cell is seen.
  std::vector<bool> typed(n);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (std::size_t c = 0; c < n; ++c) {
      if (!named[c] || !text_at(c)) continue;
      if (form_at(c)) {
        typed[c] = true;
      } else {
        named[c] = false;
      }
    }
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  for (std::size_t c = 0; c < n; ++c) {
    if (named[c] && typed[c]) return true;
  }
  return false;
}

}  // namespace sheetlark
