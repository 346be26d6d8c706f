#include "query/sort_index.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/index_build.h"
#include "core/sheet_layout.h"
#include "core/sqlite_handle.h"
#include "query/sheet_facts.h"

namespace sheetlark {

namespace {

using Clock = std::chrono::steady_clock;

// The database counts as quiet once it has not changed for this long.
constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kPoll = std::chrono::milliseconds(100);

Error stopped() { return Error(ErrorKind::cancelled, "index build stopped"); }

struct Target {
  bool needed = false;
  std::string file;  // the database file, empty in memory
};

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) && !ec;
}

// Under the lock: whether the index is still wanted and where the database
// lives; an in-memory sheet small enough gets its index in this holding.
Result<Target> look(SharedConnection& shared, const std::string& table, const std::string& column) {
  ConnectionLock lock(shared);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, kPoisonedLockText);
  sqlite3* db = lock.db();
  SheetFactsHandle facts(&lock.memos(), table);
  Result<bool> indexed = facts->leads_an_index(db, column);
  if (!indexed) return indexed.failure();
  if (*indexed) return Target{};
  const char* file = sqlite3_db_filename(db, "main");
  if (file != nullptr && *file != '\0') return Target{true, file};
  Result<std::int64_t> rows = facts->live_rows(db);
  if (!rows) return rows.failure();
  if (*rows > kInMemoryRows) return Target{};
  if (Status built = build_index(db, shadow_index_statement(table, column)); !built) return built.failure();
  return Target{};
}

std::int64_t data_version(sqlite3* db) {
  Result<Statement> stmt = prepare(db, "PRAGMA main.data_version");
  if (!stmt || sqlite3_step(stmt->get()) != SQLITE_ROW) return -1;
  return sqlite3_column_int64(stmt->get(), 0);
}

// Waits until nothing has been committed to the file, and no write of the
// program's has waited for the builder, for kQuiet.
bool wait_for_quiet(sqlite3* builder, BackgroundWriter& writer, const std::stop_token& stop) {
  std::int64_t seen = data_version(builder);
  auto since = Clock::now();
  writer.reset();
  while (Clock::now() - since < kQuiet) {
    std::this_thread::sleep_for(kPoll);
    if (stop.stop_requested()) return false;
    const std::int64_t now = data_version(builder);
    if (now != seen || writer.writer_waited()) {
      seen = now;
      since = Clock::now();
      writer.reset();
    }
  }
  return true;
}

enum class Commit { done, retry, give_up };

// Commits the builder's transaction while holding the lock, when the
// program's connection has no transaction open and is still on this file.
Commit commit_under_lock(SharedConnection& shared, sqlite3* builder, BackgroundWriter& writer, const std::string& file,
                         const std::stop_token& stop) {
  for (;;) {
    {
      ConnectionLock lock(shared, std::try_to_lock);
      if (lock.held()) {
        const char* current = sqlite3_db_filename(lock.db(), "main");
        if (lock.poisoned() || current == nullptr || !same_file(current, file)) return Commit::give_up;
        if (sqlite3_get_autocommit(lock.db()) == 0) return Commit::retry;
        return exec(builder, "COMMIT") ? Commit::done : Commit::retry;
      }
    }
    if (writer.writer_waited()) return Commit::retry;
    if (stop.stop_requested()) return Commit::give_up;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Status build_on_second_connection(const std::shared_ptr<SharedConnection>& shared, const std::string& table,
                                  const std::string& column, const std::string& file, const std::stop_token& stop) {
  Result<SqliteDb> opened = open_database(file);
  if (!opened) return opened.failure();
  sqlite3* builder = opened->get();
  // Its own connection, so its settings need no restoring: sorted runs on
  // disk (index_build.h), no waiting for the program's writes, and no
  // checkpoint inside the commit, which runs under the lock.
  if (Status set = exec(builder,
                        "PRAGMA temp_store = FILE; PRAGMA cache_size = -4096; PRAGMA threads = 1;"
                        " PRAGMA wal_autocheckpoint = 0;");
      !set) {
    return set;
  }
  sqlite3_busy_timeout(builder, 0);
  BackgroundWriter writer(*shared, builder);
  std::stop_callback interrupt(stop, [builder] { sqlite3_interrupt(builder); });
  const std::string sql = shadow_index_statement(table, column);
  for (;;) {
    if (!wait_for_quiet(builder, writer, stop)) return stopped();
    if (!exec(builder, "BEGIN IMMEDIATE")) continue;  // the program is writing: wait again
    Status built = exec(builder, sql);
    if (!built) {
      (void)exec(builder, "ROLLBACK");
      if (stop.stop_requested()) return stopped();
      if (built.failure().code == SQLITE_INTERRUPT) continue;
      return built;  // the sheet or the column is gone
    }
    const Commit commit = commit_under_lock(*shared, builder, writer, file, stop);
    if (commit == Commit::done) break;
    (void)exec(builder, "ROLLBACK");
    if (commit == Commit::give_up) return stop.stop_requested() ? stopped() : Status();
  }
  // Copy the index into the database file now, outside the lock.
  sqlite3_wal_checkpoint_v2(builder, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return {};
}

}  // namespace

Status build_sort_index(const std::shared_ptr<SharedConnection>& shared, const std::string& table,
                        const std::string& column, const std::stop_token& stop) {
  if (stop.stop_requested()) return stopped();
  Result<Target> target = look(*shared, table, column);
  if (!target) return target.failure();
  if (!target->needed) return {};
  return build_on_second_connection(shared, table, column, target->file, stop);
}

}  // namespace sheetlark
