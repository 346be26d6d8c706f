// Files dropped on a window reach its page as the CustomEvent "file-drop"
// whose detail is the list of their absolute paths; the page never sees the
// drop itself, and WebKit never opens the file.
#pragma once

#include "shell/gtk/shell_state.h"

namespace sheetlark::gtk {

void attach_file_drop(ShellState& state, WebKitWebView* view);

}  // namespace sheetlark::gtk
