// The command interface: the commands by name. A call carries the
// command name and the JSON text of its arguments; it ends with a JSON result
// or an error text. This is what the desktop shell's bridge calls.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db_manager.h"
#include "core/events.h"
#include "core/workers.h"
#include "invoke/running_counts.h"
#include "invoke/sort_index_builds.h"
#include "query/search_index.h"

namespace sheetlark {

struct CommandContext {
  DbManager& db;
  std::shared_ptr<EventSink> events;
  Workers& workers;
  // The program's arguments after its path (the developer switch removed).
  std::vector<std::string> startup_files;
  std::shared_ptr<RunningCounts> counts = std::make_shared<RunningCounts>();
  std::shared_ptr<SortIndexBuilds> sort_index_builds = std::make_shared<SortIndexBuilds>();
  std::shared_ptr<SearchIndexes> search_indexes = std::make_shared<SearchIndexes>();
};

enum class CommandStatus { ok, failed, unknown_command };

// The HTTP status every shell answers a command with: 200, 400 for a failure,
// 404 for a name no command has.
inline int http_status(CommandStatus status) {
  switch (status) {
    case CommandStatus::ok: return 200;
    case CommandStatus::failed: return 400;
    case CommandStatus::unknown_command: return 404;
  }
  return 500;
}

struct CommandOutcome {
  CommandStatus status;
  std::string json;                                    // the result, or the error text as a JSON string
  std::optional<ErrorKind> error_kind = std::nullopt;  // why it failed, when it did
};

// The names, in the order they are registered.
const std::vector<std::string>& command_names();

// True for a command that answers at once without the connection lock (it
// starts a worker, hands over start-up data or stops the console's
// statement); false for one that waits for the database. Unknown names count
// as answering at once.
bool answers_at_once(std::string_view name);

// Runs one call to completion on the calling thread (the worker commands
// start their thread and return at once).
CommandOutcome run_command(std::string_view name, std::string_view body, const CommandContext& context);

}  // namespace sheetlark
