#include "invoke/commands.h"

#include <functional>
#include <utility>

#include "invoke/handlers.h"

namespace sheetlark {

namespace {

using Body = std::function<Result<OrderedJson>(const CommandContext&, const ArgumentReader&)>;

// Wraps a decoder and a handler: decoding failures end the call before the body runs.
template <class Args>
Body with_args(Result<Args> (*decode)(const ArgumentReader&),
               Result<OrderedJson> (*handler)(const CommandContext&, const Args&)) {
  return [decode, handler](const CommandContext& context, const ArgumentReader& in) -> Result<OrderedJson> {
    Result<Args> args = decode(in);
    if (!args) return args.failure();
    return handler(context, args.value());
  };
}

Body without_args(Result<OrderedJson> (*handler)(const CommandContext&)) {
  return [handler](const CommandContext& context, const ArgumentReader&) { return handler(context); };
}

// How a command runs: at once (it starts a worker, hands over start-up data,
// stops the console's statement or a count, never waiting for the connection lock)
// or under the lock.
enum class Runs { at_once, under_lock };

struct Command {
  std::string name;
  Runs runs;
  Body body;
};

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"invoke_init", Runs::at_once, without_args(invoke_init)},
      {"invoke_open", Runs::at_once, with_args(decode_open, invoke_open)},
      {"invoke_create_sheet", Runs::at_once, with_args(decode_create_sheet, invoke_create_sheet)},
      {"invoke_info", Runs::under_lock, with_args(decode_info, invoke_info)},
      {"invoke_select", Runs::under_lock, with_args(decode_select, invoke_select)},
      {"invoke_selection_stats", Runs::under_lock, with_args(decode_select, invoke_selection_stats)},
      {"invoke_update", Runs::under_lock, with_args(decode_update, invoke_update)},
      {"invoke_remove", Runs::under_lock, with_args(decode_table, invoke_remove)},
      {"invoke_export", Runs::at_once, with_args(decode_export, invoke_export)},
      {"invoke_to_file_base", Runs::under_lock, with_args(decode_to_file, invoke_to_file_base)},
      {"invoke_to_memory_base", Runs::under_lock, without_args(invoke_to_memory_base)},
      {"invoke_table_name_change", Runs::under_lock, with_args(decode_rename, invoke_table_name_change)},
      {"invoke_query_console", Runs::under_lock, with_args(decode_console, invoke_query_console)},
      {"invoke_interrupt_query", Runs::at_once, without_args(invoke_interrupt_query)},
      {"invoke_count", Runs::at_once, with_args(decode_count, invoke_count)},
      {"invoke_cancel_count", Runs::at_once, with_args(decode_cancel_count, invoke_cancel_count)},
  };
  return table;
}

// The rejection of a failed call: the error's text as a JSON string, or, for
// an error that says where in the caller's SQL it lies, {"message", "offset"}.
std::string failure_json(const Error& error) {
  if (!error.sql_offset) return to_json_text(error.message);
  return to_json_text(OrderedJson{{"message", error.message}, {"offset", *error.sql_offset}});
}

const Command* find_command(std::string_view name) {
  for (const Command& command : command_table()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& command_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Command& command : command_table()) out.push_back(command.name);
    return out;
  }();
  return names;
}

bool answers_at_once(std::string_view name) {
  const Command* command = find_command(name);
  return command == nullptr || command->runs == Runs::at_once;
}

CommandOutcome run_command(std::string_view name, std::string_view body, const CommandContext& context) {
  if (const Command* command = find_command(name)) {
    const Body& run = command->body;
    Result<OrderedJson> parsed = parse_arguments(name, body);
    if (!parsed) return {CommandStatus::failed, to_json_text(parsed.error()), parsed.kind()};
    ArgumentReader reader(name, parsed.value());
    // A command that throws (out of memory on a huge answer, say) fails
    // alone; the bridge's thread and the program go on.
    CommandOutcome outcome{CommandStatus::failed, {}};
    run_guarded(
        [&] {
          Result<OrderedJson> result = run(context, reader);
          outcome = result ? CommandOutcome{CommandStatus::ok, to_json_text(result.value())}
                           : CommandOutcome{CommandStatus::failed, failure_json(result.failure()), result.kind()};
        },
        [&](const std::string& what) {
          outcome = {CommandStatus::failed, to_json_text(what), ErrorKind::internal};
        });
    return outcome;
  }
  return {CommandStatus::unknown_command, to_json_text("unknown command: " + std::string(name))};
}

}  // namespace sheetlark
