// Fuzz target for the decoding of command arguments: the JSON body of a call
// through parse_arguments, then the decoder of one command through an
// ArgumentReader, as run_command does before a command's body runs (no
// database is touched). A page request is also checked into its safe form.
//
// Input: one byte choosing the command, then the body. Checked: nothing
// throws (an exception here would end the program's command thread), every
// failure text names the command and serialises as a JSON string, and a
// filter value that decodes as a string literal is that literal's text.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "../fuzz_support.h"
#include "core/json.h"
#include "invoke/arguments.h"
#include "invoke/commands.h"
#include "invoke/page_request.h"
#include "query/page_query.h"

namespace sheetlark {
namespace {

using fuzz::escaped;

// The literal that holds `text`: in single quotes, quotes inside doubled.
std::string string_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  return out + "'";
}

// The failure text of a call, as the UI receives it.
void check_failure(std::string_view command, std::string_view body, const std::string& error) {
  FUZZ_CHECK(error.find(command) != std::string::npos,
             "the failure \"" + escaped(error) + "\" does not name " + std::string(command) + " for " + escaped(body));
  const std::string json = to_json_text(error);
  const OrderedJson back = OrderedJson::parse(json, nullptr, /*allow_exceptions=*/false);
  FUZZ_CHECK(back.is_string(), "the failure does not serialise: " + escaped(json));
}

void check_page_request(const SelectArgs& args) {
  for (const Filter& filter : args.filters) {
    const Result<std::string> text = decode_string_literal(filter.value);
    if (text) {
      FUZZ_CHECK(string_literal(text.value()) == filter.value,
                 escaped(filter.value) + " decoded as " + escaped(text.value()) + ", which is not its literal");
    }
  }
  const Result<PageRequest> request = make_page_request(args);
  if (!request) return;
  FUZZ_CHECK(request.value().filters.size() == args.filters.size() && request.value().order.size() == args.order.size(),
             "the page request lost conditions");
  (void)page_statement(request.value());
}

using Decode = std::function<std::string(const ArgumentReader&)>;

// The decoder of each command by name; empty text when it succeeded.
template <class Args>
Decode decoder(Result<Args> (*decode)(const ArgumentReader&)) {
  return [decode](const ArgumentReader& in) {
    Result<Args> args = decode(in);
    if (!args) return args.error();
    if constexpr (std::is_same_v<Args, SelectArgs>) check_page_request(args.value());
    return std::string();
  };
}

const std::vector<std::pair<std::string, Decode>>& decoders() {
  static const std::vector<std::pair<std::string, Decode>> table = {
      {"invoke_init", [](const ArgumentReader&) { return std::string(); }},
      {"invoke_open", decoder(decode_open)},
      {"invoke_create_sheet", decoder(decode_create_sheet)},
      {"invoke_info", decoder(decode_info)},
      {"invoke_select", decoder(decode_select)},
      {"invoke_selection_stats", decoder(decode_select)},
      {"invoke_update", decoder(decode_update)},
      {"invoke_remove", decoder(decode_table)},
      {"invoke_export", decoder(decode_export)},
      {"invoke_to_file_base", decoder(decode_to_file)},
      {"invoke_to_memory_base", [](const ArgumentReader&) { return std::string(); }},
      {"invoke_table_name_change", decoder(decode_rename)},
      {"invoke_query_console", decoder(decode_console)},
      {"invoke_interrupt_query", [](const ArgumentReader&) { return std::string(); }},
      {"invoke_count", decoder(decode_count)},
      {"invoke_cancel_count", decoder(decode_cancel_count)},
  };
  return table;
}

void check_call(std::string_view command, const Decode& decode, std::string_view body) {
  try {
    const Result<OrderedJson> parsed = parse_arguments(command, body);
    if (!parsed) {
      check_failure(command, body, parsed.error());
      return;
    }
    FUZZ_CHECK(parsed.value().is_object(), "arguments that are no object: " + escaped(body));
    const ArgumentReader reader(command, parsed.value());
    const std::string error = decode(reader);
    if (!error.empty()) check_failure(command, body, error);
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string(command) + " threw \"" + e.what() + "\" for " + escaped(body));
  }
}

}  // namespace
}  // namespace sheetlark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sheetlark;
  fuzz::InputReader input(data, size);
  const auto& table = decoders();
  const auto& [command, decode] = table[input.byte() % table.size()];
  // The table above must follow the program's own list of commands.
  static const bool same_commands = [&] {
    std::vector<std::string> names;
    for (const auto& entry : table) names.push_back(entry.first);
    return names == command_names();
  }();
  FUZZ_CHECK(same_commands, "the decoder table is out of date");
  check_call(command, decode, input.rest());
  return 0;
}
