/*
 * Checks and reads the arguments of shell operations that a page asks for. shell_call_arguments
 * turns a request into either a JSON object or a refusal with a status number. window_request
 * builds a WindowSpec from that object with the text and size readers, and it asks the caller
 * whether the label is already taken. page_event_script assembles the script that raises an event
 * in a page.
 */
#include "shell/shell_call.h"

namespace sheetlark {

// The checks run in a fixed order: unknown (404), then not the main window (403), then bad
// arguments (400). An empty body counts as an empty object. Parsing is done without exceptions, so
// bad JSON comes back discarded, and arrays and scalars are refused as well.
std::variant<OrderedJson, ShellRefusal> shell_call_arguments(std::string_view op, bool known, bool from_main_window,
                                                             std::string_view body) {
  const std::string name(op);
  if (!known) return ShellRefusal{404, "unknown shell operation: " + name};
  if (!from_main_window)
    return ShellRefusal{403, "the shell operation " + name + " is granted to the main window only"};
  OrderedJson args = body.empty() ? OrderedJson::object() : OrderedJson::parse(body, nullptr, false);
  if (args.is_discarded() || !args.is_object()) return ShellRefusal{400, "the arguments are not a JSON object"};
  return args;
}

// A missing key and a value that is not a string both read as empty text.
std::string text_arg(const OrderedJson& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The number is read as a double and truncated, so 800.7 gives 800. Values of 0.5, 0, negative
// values and anything above 100000 give the fallback.
int size_arg(const OrderedJson& args, const char* key, int fallback) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  // Beyond any screen; also keeps the conversion defined.
  return value >= 1 && value <= 100000 ? static_cast<int>(value) : fallback;
}

// Every field is read before any check, and WindowSpec's own sizes serve as the fallbacks. The
// label must be non-empty and not in use. Any address containing "://" is refused, so relative
// paths such as "/editor/sql" pass.
std::variant<WindowSpec, ShellRefusal> window_request(const OrderedJson& args,
                                                      const std::function<bool(std::string_view)>& label_in_use) {
  WindowSpec request;
  request.label = text_arg(args, "label");
  request.address = text_arg(args, "url");
  request.title = text_arg(args, "title");
  request.width = size_arg(args, "width", request.width);
  request.height = size_arg(args, "height", request.height);
  if (request.label.empty()) return ShellRefusal{400, "a window needs a label"};
  if (label_in_use(request.label)) return ShellRefusal{400, "a window labelled " + request.label + " is already open"};
  if (request.address.find("://") != std::string::npos) {
    return ShellRefusal{400, "a window shows only addresses inside the program: " + request.address};
  }
  return request;
}

// Both parts are pasted in as given, so they must already be JSON text. The name "\"emit-open\""
// with the detail "{}" gives window.dispatchEvent(new CustomEvent("emit-open", {detail: {}}));.
std::string page_event_script(std::string_view name_json, std::string_view detail_json) {
  std::string script;
  script.reserve(name_json.size() + detail_json.size() + 64);
  script += "window.dispatchEvent(new CustomEvent(";
  script += name_json;
  script += ", {detail: ";
  script += detail_json;
  script += "}));";
  return script;
}

}  // namespace sheetlark
