// The program's windows: a GTK window holding one web view that shows a page
// of the program's own origin.
#pragma once

#include <string>
#include <string_view>

#include "shell/gtk/shell_state.h"
#include "shell/shell_call.h"

namespace sheetlark::gtk {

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
