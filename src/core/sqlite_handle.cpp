// Opening a connection is where every setting that must hold on every
// connection of the program lives: the start-up connection, the connections a
// storage switch opens, and the ones tests and benchmarks make all come through
// open_database, so none can miss the hardening below.
#include "core/sqlite_handle.h"

namespace sheetlark {

namespace {

// Sets one boolean option of a connection; false when SQLite refused it.
bool configure(sqlite3* db, int option, int value) {
  int now = -1;
  return sqlite3_db_config(db, option, value, &now) == SQLITE_OK && now == value;
}

// Settings for a connection on which the query console runs whatever the user
// types (and an attached file may carry a hostile schema):
// - the two-argument fts3_tokenizer() would let SQL register a tokenizer
//   whose functions sit at any address, and the next FTS table calls it:
//   switched off (Debian's SQLite builds it in);
// - defensive mode refuses what lets ordinary SQL corrupt the file:
//   writable_schema edits, writes to shadow tables and sqlite_dbpage,
//   journal_mode=OFF;
// - load_extension() from SQL stays off;
// - an attached file's views and triggers may not call functions with side
//   effects (untrusted schema);
// - a double-quoted name that matches no column fails as "no such column"
//   instead of silently becoming a string literal.
Status harden(sqlite3* db) {
  const std::pair<int, int> options[] = {
      {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
      {SQLITE_DBCONFIG_DEFENSIVE, 1},
      {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
      {SQLITE_DBCONFIG_DQS_DML, 0},
      {SQLITE_DBCONFIG_DQS_DDL, 0},
  };
  for (const auto& [option, value] : options) {
    if (!configure(db, option, value)) {
      return Error(ErrorKind::database,
                   "could not configure the database connection (option " + std::to_string(option) + ")");
    }
  }
  return {};
}

}  // namespace

Error database_error(sqlite3* db, int code) {
  if (db != nullptr && sqlite3_errcode(db) == code) {
    const char* message = sqlite3_errmsg(db);
    if (message != nullptr && *message != '\0') return Error(ErrorKind::database, message, code);
  }
  return Error(ErrorKind::database, sqlite3_errstr(code), code);
}

Result<SqliteDb> open_database(const std::string& path) {
  sqlite3* raw = nullptr;
  // No SQLite mutex: the program's own connection lock serialises every use.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    if (raw == nullptr) return Error(ErrorKind::database, sqlite3_errstr(rc), rc);
    return database_error(raw, rc);
  }
  sqlite3_extended_result_codes(raw, 1);
  if (Status hardened = harden(raw); !hardened) return hardened.failure();
  // On a database file every 1000-line commit of an import dirties thousands
  // of index pages. A 64 MiB page cache keeps them from being read back, and
  // checkpointing the write-ahead log every 16384 pages (64 MiB at 4 KiB)
  // instead of every 1000 avoids copying and syncing the file after nearly
  // every commit: a 300,000-row import went from 27 s to 13.5 s. An in-memory
  // database ignores both.
  if (Status tuned = exec(raw, "PRAGMA cache_size = -65536; PRAGMA wal_autocheckpoint = 16384;"); !tuned) {
    return tuned.failure();
  }
  sqlite3_busy_timeout(raw, 5000);
  return db;
}

Result<Statement> prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return database_error(db, rc);
  return stmt;
}

Status exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  Error error(ErrorKind::database, message != nullptr ? message : sqlite3_errstr(rc), rc);
  sqlite3_free(message);
  return error;
}

Status run_to_end(sqlite3* db, sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return {};
}

}  // namespace sheetlark
