// One statement of the program's own, prepared on its first run and run
// again with new values. Each run reads what it needs and resets the
// statement at once, so a query kept from one holding of the lock to the next
// never holds a read open on the database (which would stop a later DROP
// TABLE, say).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "core/result.h"
#include "core/sqlite_handle.h"
#include "query/sql_value.h"

namespace sheetlark {

class PreparedQuery {
 public:
  PreparedQuery() = default;
  explicit PreparedQuery(std::string sql) : sql_(std::move(sql)) {}

  // The first row's columns 0 (a value) and 1 (an id), or nothing when the
  // statement gives no row.
  Result<std::optional<KeyedRow>> keyed_row(sqlite3* db, std::initializer_list<SqlValue> values) {
    Result<bool> row = step(db, values);
    if (!row) return row.failure();
    std::optional<KeyedRow> out;
    if (*row) out = KeyedRow{column_value(stmt_.get(), 0), sqlite3_column_int64(stmt_.get(), 1)};
    sqlite3_reset(stmt_.get());
    return out;
  }

  // The first row's column 0 as an integer (a count).
  Result<std::int64_t> integer(sqlite3* db, std::initializer_list<SqlValue> values) {
    Result<bool> row = step(db, values);
    if (!row) return row.failure();
    const std::int64_t value = *row ? sqlite3_column_int64(stmt_.get(), 0) : 0;
    sqlite3_reset(stmt_.get());
    return value;
  }

 private:
  Result<bool> step(sqlite3* db, std::initializer_list<SqlValue> values) {
    if (!stmt_) {
      Result<Statement> prepared = prepare(db, sql_);
      if (!prepared) return prepared.failure();
      stmt_ = std::move(*prepared);
    }
    int index = 1;
    for (const SqlValue& value : values) bind_value(stmt_.get(), index++, value);
    const int rc = sqlite3_step(stmt_.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      Error error = database_error(db, rc);
      sqlite3_reset(stmt_.get());
      return error;
    }
    return rc == SQLITE_ROW;
  }

  std::string sql_;
  Statement stmt_;
};

inline SqlValue integer_value(std::int64_t n) {
  SqlValue value;
  value.type = SQLITE_INTEGER;
  value.integer = n;
  return value;
}

}  // namespace sheetlark
