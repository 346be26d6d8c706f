/*
 * Reads a statement's rows as text, led by an array of column names when asked, keeping only the
 * first rows that fit the bounds while still stepping to the end so that total counts every row.
 * Once a row does not fit, keeping stops for good, even if a later row would fit.
 */
#include "query/result_rows.h"

#include <string>

#include "core/sqlite_handle.h"
#include "query/value_text.h"

namespace sheetlark {

namespace {

OrderedJson column_names(sqlite3_stmt* stmt) {
  OrderedJson names = OrderedJson::array();
  // A null statement still gives an empty names array, since with_names may be set without a
  // statement.
  const int columns = stmt == nullptr ? 0 : sqlite3_column_count(stmt);
  for (int column = 0; column < columns; ++column) {
    const char* name = sqlite3_column_name(stmt, column);
    names.push_back(name == nullptr ? std::string() : valid_utf8(name));
  }
  return names;
}

}  // namespace

Result<ResultRows> read_result_rows(sqlite3* db, sqlite3_stmt* stmt, bool with_names, const ResultBounds& bounds) {
  ResultRows out;
  if (with_names) out.rows.push_back(column_names(stmt));
  if (stmt == nullptr) return out;

  const int columns = sqlite3_column_count(stmt);
  std::uint64_t rows_left = bounds.rows.value_or(UINT64_MAX);
  std::uint64_t bytes_left = bounds.answer_bytes.value_or(UINT64_MAX);
  bool keeping = true;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return database_error(db, rc);
    ++out.total;
    if (!keeping) continue;
    // The size is judged from each column's bound before any text is built, so a huge value is
    // never turned into text only to be dropped. For example, with two columns bounded at 5 and 10
    // bytes, the bound is 2 + (5+3) + (10+3) = 23.
    std::uint64_t bound = 0;
    if (bounds.answer_bytes) {
      bound = kRowFrameBytes;
      for (int column = 0; column < columns; ++column) bound += column_text_size_bound(stmt, column) + kCellFrameBytes;
    }
    if (rows_left == 0 || bound > bytes_left) {
      keeping = false;
      continue;
    }
    OrderedJson row = OrderedJson::array();
    std::uint64_t bytes = kRowFrameBytes;
    for (int column = 0; column < columns; ++column) {
      std::string text = column_text(stmt, column);
      bytes += text.size() + kCellFrameBytes;
      row.push_back(std::move(text));
    }
    out.rows.push_back(std::move(row));
    --rows_left;
    // What is taken away is the size of the texts actually built, not the bound used to admit the
    // row.
    if (bounds.answer_bytes) bytes_left -= bytes;
  }
  return out;
}

}  // namespace sheetlark
