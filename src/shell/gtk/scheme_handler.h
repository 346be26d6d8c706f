// Everything a page asks of the program goes through its own scheme:
//   GET  <path>         a UI resource (see shell/resources.h for the lookup)
//   POST /ipc/<name>    a core command, run off the main thread
//   POST /shell/<op>    a desktop-shell operation, main window only
#pragma once

#include "shell/gtk/shell_state.h"

namespace sheetlark::gtk {

// Registers the scheme on the state's web context as a secure origin that
// fetch() may use. `state` must outlive the context.
void register_app_scheme(ShellState& state);

}  // namespace sheetlark::gtk
