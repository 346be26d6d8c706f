// What the window shells (GTK and WebView2) decide alike about a /shell/
// request before the system does its part: which operations exist, who may
// call them, how the arguments are read, and what a window request must hold.
// Each shell keeps only the toolkit calls.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"

namespace sheetlark {

// A request turned down, with the HTTP status and the message the page gets.
struct ShellRefusal {
  int status;
  std::string message;
};

// The arguments of a call to `op`, or why it is refused: an operation the
// shell does not know (404), a caller other than the main window (403), a body
// that is not a JSON object (400). An empty body is no arguments.
std::variant<OrderedJson, ShellRefusal> shell_call_arguments(std::string_view op, bool known, bool from_main_window,
                                                             std::string_view body);

// A text argument, empty when missing or not a text.
std::string text_arg(const OrderedJson& args, const char* key);
// A whole number of at least 1, else `fallback`.
int size_arg(const OrderedJson& args, const char* key, int fallback);

// A window of the program: the page it shows and its frame.
struct WindowSpec {
  std::string label;
  std::string address = "/";  // a path on the program's own origin, e.g. "/editor/sql"
  std::string title;
  int width = 800;  // in device-independent pixels
  int height = 600;
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
};

// The window create_window asks for, or why not: a window needs a label not already in
// use, and shows only the program's own pages.
std::variant<WindowSpec, ShellRefusal> window_request(const OrderedJson& args,
                                                      const std::function<bool(std::string_view)>& label_in_use);

// The script that delivers a core event to a page:
// `window.dispatchEvent(new CustomEvent(name, {detail}))`; both arguments are
// JSON texts.
std::string page_event_script(std::string_view name_json, std::string_view detail_json);

}  // namespace sheetlark
