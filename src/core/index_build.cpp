#include "core/index_build.h"

#include "core/sqlite_handle.h"

namespace sheetlark {

namespace {

// The one integer a pragma answers.
Result<std::int64_t> pragma_value(sqlite3* db, const char* sql) {
  Result<Statement> stmt = prepare(db, sql);
  if (!stmt) return stmt.failure();
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW) return database_error(db, rc);
  return sqlite3_column_int64(stmt->get(), 0);
}

// Whether temp_store may change now: no transaction, and nothing in the
// temporary database that a change would delete.
bool temp_store_may_change(sqlite3* db) {
  if (sqlite3_get_autocommit(db) == 0) return false;
  Result<Statement> stmt = prepare(db, "SELECT 1 FROM temp.sqlite_schema LIMIT 1");
  if (!stmt) return false;
  return sqlite3_step(stmt->get()) == SQLITE_DONE;
}

}  // namespace

Status build_index(sqlite3* db, const std::string& sql) {
  if (!temp_store_may_change(db)) return exec(db, sql);
  Result<std::int64_t> temp_store = pragma_value(db, "PRAGMA temp_store");
  Result<std::int64_t> cache_size = pragma_value(db, "PRAGMA main.cache_size");
  Result<std::int64_t> threads = pragma_value(db, "PRAGMA threads");
  if (!temp_store || !cache_size || !threads) return exec(db, sql);
  const std::string usual_cache = "PRAGMA main.cache_size = " + std::to_string(*cache_size) +
                                  "; PRAGMA threads = " + std::to_string(*threads) + ";";
  const std::string usual = "PRAGMA temp_store = " + std::to_string(*temp_store) + "; " + usual_cache;
  if (Status set = exec(db, "PRAGMA temp_store = FILE; PRAGMA main.cache_size = -4096; PRAGMA threads = 1;"); !set) {
    (void)exec(db, usual);
    return exec(db, sql);
  }
  Status built = exec(db, sql);
  // Nothing can have appeared in the temporary database within this holding
  // of the lock, but a change that would delete a table is never made.
  (void)exec(db, temp_store_may_change(db) ? usual : usual_cache);
  return built;
}

}  // namespace sheetlark
