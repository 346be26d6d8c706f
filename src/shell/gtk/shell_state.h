// What the GTK shell knows while it runs: its configuration, the command
// handler, the web context shared by all windows and the open windows. Lives
// on the main thread; only the command handler is used from other threads.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/glib_helpers.h"
#include "shell/shell.h"

namespace sheetlark::gtk {

inline constexpr std::string_view kScheme = "sheetlark";
// The one origin of every page; fixed so that storage keyed by origin stays
// the same from window to window.
inline constexpr std::string_view kOrigin = "sheetlark://app";
inline constexpr std::string_view kMainLabel = "main";

struct AppWindow {
  std::string label;
  GtkWindow* window = nullptr;    // owned by GTK as a toplevel
  WebKitWebView* view = nullptr;  // child of `window`
  bool drop_pending = false;      // the data of a file drop has been asked for
};

struct ShellState {
  ShellConfig config;
  CommandHandler commands;
  GObjectRef<WebKitWebContext> context;
  GObjectRef<WebKitSettings> settings;
  // Windows in the order they were opened.
  std::vector<std::unique_ptr<AppWindow>> windows;
  // Set once WebDriver has started a session: later views must be created
  // as automation-controlled so the session sees them.
  bool automation_active = false;
  int automation_windows = 0;

  AppWindow* find(std::string_view label) const;
  AppWindow* find(const WebKitWebView* view) const;
  AppWindow* find(const GtkWindow* window) const;
};

}  // namespace sheetlark::gtk
