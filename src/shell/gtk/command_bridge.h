// Core commands called by the pages. Calls are handed to the command
// handler, which runs them off the main thread, so a command waiting for the
// database never freezes a window; the answer is sent from the main thread.
#pragma once

#include <string>

#include "shell/gtk/scheme_answer.h"
#include "shell/gtk/shell_state.h"

namespace sheetlark::gtk {

// Answers 200 with the JSON result, 400 with the error text as a JSON string,
// 404 for a name that is no command.
void run_command_off_main(ShellState& state, std::string name, std::string body, SchemeAnswerPtr answer);

}  // namespace sheetlark::gtk
