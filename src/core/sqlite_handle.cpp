#include "core/sqlite_handle.h"

namespace sheetlark {

std::string error_message(sqlite3* db, int code) {
  if (db != nullptr && sqlite3_errcode(db) == code) {
    const char* message = sqlite3_errmsg(db);
    if (message != nullptr && *message != '\0') return message;
  }
  return sqlite3_errstr(code);
}

OpenResult open_database(const std::string& path) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return {nullptr, message};
  }
  sqlite3_extended_result_codes(raw, 1);
  // A double-quoted name that matches no column must fail as "no such
  // column", not silently become a string literal (SQLite's legacy quirk).
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // On a database file every 1000-line commit of an import dirties thousands
  // of index pages. A 64 MiB page cache keeps them from being read back, and
  // checkpointing the write-ahead log every 16384 pages (64 MiB at 4 KiB)
  // instead of every 1000 avoids copying and syncing the file after nearly
  // every commit: a 300,000-row import went from 27 s to 13.5 s. An in-memory
  // database ignores both.
  exec_script(raw, "PRAGMA cache_size = -65536; PRAGMA wal_autocheckpoint = 16384;");
  sqlite3_busy_timeout(raw, 5000);
  return {std::move(db), {}};
}

std::string exec_script(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string text = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return text;
}

Statement prepare(sqlite3* db, std::string_view sql, std::string& error) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) {
    error = error_message(db, rc);
    return nullptr;
  }
  return stmt;
}

}  // namespace sheetlark
