// The one database of a running program: one SQLite connection behind the
// connection lock (connection_lock.h), shared by every command and worker
// thread, and the two storage modes (in memory, or in a file chosen by the
// user) that a switch moves it between.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/connection_lock.h"
#include "core/result.h"

namespace sheetlark {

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

// Copies the whole database into the file at `path` (UTF-8) and continues there.
Status switch_to_file(DbManager& manager, const std::string& path);
// Copies the whole database into a fresh in-memory database and continues there.
Status switch_to_memory(DbManager& manager);

}  // namespace sheetlark
