#include "core/db_manager.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/file_path.h"

namespace sheetlark {

Result<DbManager> create_db_manager() {
  Result<SqliteDb> opened = open_database(":memory:");
  if (!opened) return opened.failure();
  return DbManager{std::make_shared<SharedConnection>(std::move(*opened))};
}

namespace {

// Copies every page of `source` into `destination` in one backup step, so the
// destination holds exactly the source afterwards (tables it had are gone).
Status copy_database(sqlite3* source, sqlite3* destination) {
  sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
  if (backup == nullptr) return database_error(destination, sqlite3_errcode(destination));
  const int step = sqlite3_backup_step(backup, -1);
  const int finish = sqlite3_backup_finish(backup);
  if (step == SQLITE_DONE && finish == SQLITE_OK) return {};
  if (step == SQLITE_BUSY || step == SQLITE_LOCKED) {
    return Error(ErrorKind::database,
                 "the database file is busy or locked by another program: " + std::string(sqlite3_errstr(step)), step);
  }
  const int code = step != SQLITE_DONE ? step : finish;
  return database_error(destination, sqlite3_errcode(destination) != SQLITE_OK ? sqlite3_errcode(destination) : code);
}

// True when `target` names the file the connection already lives in; copying
// a database onto itself would fight its own locks, and there is nothing to do.
bool is_current_file(sqlite3* db, const std::optional<std::filesystem::path>& target) {
  const char* current = sqlite3_db_filename(db, "main");
  if (current == nullptr || *current == '\0' || !target) return false;
  std::error_code ec;
  const auto a = std::filesystem::weakly_canonical(path_from_utf8(current), ec);
  if (ec) return false;
  const auto b = std::filesystem::weakly_canonical(*target, ec);
  return !ec && a == b;
}

// Switches to the file at `target`, or to a new in-memory database without one.
Status switch_to(DbManager& manager, const std::optional<std::filesystem::path>& target) {
  ConnectionLock lock(*manager.connection);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, kPoisonedLockText);
  if (is_current_file(lock.db(), target)) return {};
  Result<SqliteDb> opened = open_database(target ? sqlite_file_uri(*target) : ":memory:");
  if (!opened) return opened.failure();
  if (Status copied = copy_database(lock.db(), opened->get()); !copied) return copied;
  lock.replace(std::move(*opened));
  return {};
}

}  // namespace

Status switch_to_file(DbManager& manager, const std::string& path) { return switch_to(manager, path_from_utf8(path)); }

Status switch_to_memory(DbManager& manager) { return switch_to(manager, std::nullopt); }

}  // namespace sheetlark
