// The program's windows: a GTK window holding one web view that shows a page
// of the program's own origin.
#pragma once

#include <string>
#include <string_view>

#include "shell/gtk/shell_state.h"

namespace sheetlark::gtk {

struct WindowSpec {
  std::string label;
  std::string address;  // a path inside the UI resources, e.g. "/editor/sql"
  int width = 800;
  int height = 600;
  std::string title;
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
};

// Opens and shows the window; its page starts loading at once. The window
// removes itself from the state when destroyed, and the event loop ends with
// the last window.
AppWindow& open_window(ShellState& state, const WindowSpec& spec);

// The full address of a path inside the UI resources.
std::string address_of(std::string_view path);

// Runs `window.dispatchEvent(new CustomEvent(name, {detail}))` in the page.
// Both arguments are JSON texts.
void dispatch_page_event(WebKitWebView* view, std::string_view name_json, std::string_view detail_json);

}  // namespace sheetlark::gtk
