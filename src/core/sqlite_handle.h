// Owning handles for SQLite objects, and the small helpers every user of the
// connection needs: running one statement and turning a failure into its text.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace sheetlark {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The database's own message for the last failure on `db`; when SQLite gives
// a result code without a message, its generic text for that code.
std::string error_message(sqlite3* db, int code);

// Opens a connection read-write, creating the file when missing, with URI
// names, extended result codes and a busy time-out of 5000 ms.
struct OpenResult {
  SqliteDb db;
  std::string error;  // empty on success
};
OpenResult open_database(const std::string& path);

// Runs a text that may hold several statements (used for fixed, trusted SQL
// such as the pragma batch). Returns the failure text, or an empty string.
std::string exec_script(sqlite3* db, const std::string& sql);

// Prepares exactly one statement. `error` is set on failure.
Statement prepare(sqlite3* db, std::string_view sql, std::string& error);

}  // namespace sheetlark
