// The SQLite edge: owning handles for connections and statements, opening a
// connection with the settings every connection of the program gets, and the
// two ways to run SQL (a prepared statement, or a fixed script). Every failure
// comes back as an `Error` of kind `database` carrying SQLite's own message
// and extended result code.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace sheetlark {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The database's own message for the failure `code` on `db`; when SQLite gives
// a result code without a message, its generic text for that code.
Error database_error(sqlite3* db, int code);

// Opens a connection read-write, creating the file when missing, with URI
// names, extended result codes, a busy time-out of 5000 ms, and SQLite's
// hardening for connections that run SQL typed by the user.
Result<SqliteDb> open_database(const std::string& path);

// Prepares exactly the first statement of `sql`. A text holding only
// white space or comments gives a null statement.
Result<Statement> prepare(sqlite3* db, std::string_view sql);

// Runs a text that may hold several statements and ignores any rows: for the
// program's own fixed SQL (pragmas, DDL, transaction control), never for text
// that came from outside.
Status exec(sqlite3* db, const std::string& sql);

// Steps `stmt` to its end, ignoring rows.
Status run_to_end(sqlite3* db, sqlite3_stmt* stmt);

}  // namespace sheetlark
