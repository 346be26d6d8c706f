#include "core/db_manager.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace sheetlark {

ConnectionGuard::ConnectionGuard(SharedConnection& shared)
    : shared_(shared), lock_(shared.mutex), exceptions_at_entry_(std::uncaught_exceptions()) {}

ConnectionGuard::~ConnectionGuard() {
  if (std::uncaught_exceptions() > exceptions_at_entry_) shared_.poisoned = true;
}

Result<DbManager> create_db_manager() {
  OpenResult opened = open_database(":memory:");
  if (!opened.db) return Error{opened.error};
  auto shared = std::make_shared<SharedConnection>();
  shared->db = std::move(opened.db);
  return DbManager{std::move(shared)};
}

namespace {

// Copies every page of `source` into `destination` in one backup step, so the
// destination holds exactly the source afterwards (tables it had are gone).
Status copy_database(sqlite3* source, sqlite3* destination) {
  sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
  if (backup == nullptr) {
    return Error{error_message(destination, sqlite3_errcode(destination))};
  }
  const int step = sqlite3_backup_step(backup, -1);
  const int finish = sqlite3_backup_finish(backup);
  if (step == SQLITE_DONE && finish == SQLITE_OK) return {};
  if (step == SQLITE_BUSY || step == SQLITE_LOCKED) {
    return Error{"the database file is busy or locked by another program: " + std::string(sqlite3_errstr(step))};
  }
  const int code = step != SQLITE_DONE ? step : finish;
  return Error{error_message(destination, sqlite3_errcode(destination) != SQLITE_OK ? sqlite3_errcode(destination) : code)};
}

// True when `target` names the file the connection already lives in; copying
// a database onto itself would fight its own locks, and there is nothing to do.
bool is_current_file(sqlite3* db, const std::string& target) {
  const char* current = sqlite3_db_filename(db, "main");
  if (current == nullptr || *current == '\0' || target == ":memory:") return false;
  std::error_code ec;
  const auto a = std::filesystem::weakly_canonical(current, ec);
  if (ec) return false;
  const auto b = std::filesystem::weakly_canonical(target, ec);
  return !ec && a == b;
}

Status switch_to(DbManager& manager, const std::string& target) {
  ConnectionGuard guard(*manager.connection);
  if (guard.poisoned()) return Error{kPoisonedLockText};
  if (is_current_file(guard.db(), target)) return {};
  OpenResult opened = open_database(target);
  if (!opened.db) return Error{opened.error};
  if (Status copied = copy_database(guard.db(), opened.db.get()); !copied) return copied;
  guard.replace(std::move(opened.db));
  return {};
}

}  // namespace

Status switch_to_file(DbManager& manager, const std::string& path) { return switch_to(manager, path); }

Status switch_to_memory(DbManager& manager) { return switch_to(manager, ":memory:"); }

}  // namespace sheetlark
