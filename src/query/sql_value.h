// A copy of one column value, and SQLite's own ordering of values (NULL, then
// numbers, then texts byte by byte, then blobs), so rows read from the
// database can be placed among each other in memory exactly as an ORDER BY
// or an index would place them.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace sheetlark {

struct SqlValue {
  int type = SQLITE_NULL;  // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text or blob
};

SqlValue column_value(sqlite3_stmt* stmt, int column);
// Binds the value with its own type, so it compares as the stored one does.
int bind_value(sqlite3_stmt* stmt, int index, const SqlValue& value);

// <0, 0 or >0 as `a` sorts before, with or after `b` under the BINARY collation.
int compare_values(const SqlValue& a, const SqlValue& b);

// A row placed by a sort key, rows with equal keys by id ascending.
struct KeyedRow {
  SqlValue key;
  std::int64_t id = 0;
};
struct KeyedRowOrder {
  bool descending = false;
  bool operator()(const KeyedRow& a, const KeyedRow& b) const;
};

}  // namespace sheetlark
