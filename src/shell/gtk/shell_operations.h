// Desktop-shell operations for the pages: version, window title, file
// dialogs, Documents folder, clipboard text and window operations. Only the
// main window may use them; any other caller gets 403. Each answers 200 with
// its JSON result, or 400 with the error text as a JSON string.
#pragma once

#include <string>

#include "shell/gtk/scheme_answer.h"
#include "shell/gtk/shell_state.h"

namespace sheetlark::gtk {

// `caller` is the window whose page asked, or null when it is unknown.
void run_shell_operation(ShellState& state, AppWindow* caller, const std::string& op, const std::string& body,
                         SchemeAnswerPtr answer);

}  // namespace sheetlark::gtk
