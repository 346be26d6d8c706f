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

const std::vector<std::pair<std::string, Body>>& command_table() {
  static const std::vector<std::pair<std::string, Body>> table = {
      {"invoke_init", without_args(invoke_init)},
      {"invoke_open", with_args(decode_open, invoke_open)},
      {"invoke_create_sheet", with_args(decode_create_sheet, invoke_create_sheet)},
      {"invoke_info", with_args(decode_table, invoke_info)},
      {"invoke_select", with_args(decode_select, invoke_select)},
      {"invoke_update", with_args(decode_update, invoke_update)},
      {"invoke_remove", with_args(decode_table, invoke_remove)},
      {"invoke_export", with_args(decode_export, invoke_export)},
      {"invoke_to_file_base", with_args(decode_to_file, invoke_to_file_base)},
      {"invoke_to_memory_base", without_args(invoke_to_memory_base)},
      {"invoke_table_name_change", with_args(decode_rename, invoke_table_name_change)},
      {"invoke_query_console", with_args(decode_console, invoke_query_console)},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& command_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& entry : command_table()) out.push_back(entry.first);
    return out;
  }();
  return names;
}

CommandOutcome run_command(std::string_view name, std::string_view body, const CommandContext& context) {
  for (const auto& [command, run] : command_table()) {
    if (command != name) continue;
    Result<OrderedJson> parsed = parse_arguments(name, body);
    if (!parsed) return {CommandStatus::failed, to_json_text(parsed.error())};
    ArgumentReader reader(name, parsed.value());
    // A command that throws (out of memory on a huge answer, say) fails
    // alone; the bridge's thread and the program go on.
    CommandOutcome outcome{CommandStatus::failed, {}};
    run_guarded(
        [&] {
          Result<OrderedJson> result = run(context, reader);
          outcome = result ? CommandOutcome{CommandStatus::ok, to_json_text(result.value())}
                           : CommandOutcome{CommandStatus::failed, to_json_text(result.error())};
        },
        [&](const std::string& what) { outcome = {CommandStatus::failed, to_json_text(what)}; });
    return outcome;
  }
  return {CommandStatus::unknown_command, to_json_text("unknown command: " + std::string(name))};
}

}  // namespace sheetlark
