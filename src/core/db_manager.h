// The one database of a running program: one SQLite connection behind one
// lock, shared by every command and worker thread, and the two storage modes
// (in memory, or in a file chosen by the user) that a switch moves it between.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "core/result.h"
#include "core/sqlite_handle.h"

namespace sheetlark {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";
inline constexpr const char* kLockFailedText = "Failed to lock connection";

// The lock and the connection inside it. A storage switch replaces `db`
// while holding the lock, so every holder sees the new connection at its
// next locking.
struct SharedConnection {
  std::mutex mutex;
  SqliteDb db;            // guarded by mutex
  bool poisoned = false;  // guarded by mutex
};

// Holds the lock for its lifetime. If it is destroyed while an exception
// unwinds through its holder, the holder died half-way through its database
// work, and the lock is marked unusable so nobody builds on that state.
class ConnectionGuard {
 public:
  explicit ConnectionGuard(SharedConnection& shared);
  ~ConnectionGuard();
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  bool poisoned() const { return shared_.poisoned; }
  sqlite3* db() const { return shared_.db.get(); }
  // Puts `replacement` in place of the current connection and closes the old one.
  void replace(SqliteDb replacement) { shared_.db = std::move(replacement); }

 private:
  SharedConnection& shared_;
  std::unique_lock<std::mutex> lock_;
  int exceptions_at_entry_;
};

// Table names handed out in this run, so two sheets never share one even
// before their workers have created the tables.
struct DrawnNames {
  std::mutex mutex;
  std::set<std::string> names;
};

struct DbManager {
  std::shared_ptr<SharedConnection> connection;
  std::shared_ptr<DrawnNames> drawn_names = std::make_shared<DrawnNames>();
};

// Opens the in-memory database the program starts with.
Result<DbManager> create_db_manager();

// Copies the whole database into the file at `path` and continues there.
Status switch_to_file(DbManager& manager, const std::string& path);
// Copies the whole database into a fresh in-memory database and continues there.
Status switch_to_memory(DbManager& manager);

}  // namespace sheetlark
