#include "shell/gtk/command_bridge.h"

#include <utility>

namespace sheetlark::gtk {

void run_command_off_main(ShellState& state, std::string name, std::string body, SchemeAnswerPtr answer) {
  if (!state.commands) {
    answer->fail(500, "no command handler");
    return;
  }
  // The answer holds GObjects and may only be touched on the main thread:
  // the command's thread carries it as an opaque pointer and hands it back.
  // A call dropped at exit never replies; its answer goes with the process.
  SchemeAnswer* pending = answer.release();
  state.commands(std::move(name), std::move(body), [pending](CommandOutcome outcome) {
    post_to_main([pending, outcome = std::move(outcome)]() mutable {
      SchemeAnswerPtr owned(pending);
      owned->json(http_status(outcome.status), std::move(outcome.json));
    });
  });
}

}  // namespace sheetlark::gtk
