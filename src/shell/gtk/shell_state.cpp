/*
 * Looks an open window up by its label, its web view or its GTK window, each by a linear scan in
 * opening order. The first match wins, and null means none matched.
 */
#include "shell/gtk/shell_state.h"

#include <algorithm>

namespace sheetlark::gtk {

namespace {

// Shared by the three lookups; match receives each window by reference.
template <class Match>
AppWindow* find_window(const std::vector<std::unique_ptr<AppWindow>>& windows, Match match) {
  auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return match(*w); });
  return it == windows.end() ? nullptr : it->get();
}

}  // namespace

AppWindow* ShellState::find(std::string_view label) const {
  return find_window(windows, [&](const AppWindow& w) { return w.label == label; });
}

AppWindow* ShellState::find(const WebKitWebView* view) const {
  return find_window(windows, [&](const AppWindow& w) { return w.view == view; });
}

AppWindow* ShellState::find(const GtkWindow* window) const {
  return find_window(windows, [&](const AppWindow& w) { return w.window == window; });
}

}  // namespace sheetlark::gtk
