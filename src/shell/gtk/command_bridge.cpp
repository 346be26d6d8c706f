#include "shell/gtk/command_bridge.h"

#include <thread>
#include <utility>

namespace sheetlark::gtk {

namespace {

int http_status(CommandStatus status) {
  switch (status) {
    case CommandStatus::ok: return 200;
    case CommandStatus::failed: return 400;
    case CommandStatus::unknown_command: return 404;
  }
  return 500;
}

}  // namespace

void run_command_off_main(ShellState& state, std::string name, std::string body, SchemeAnswerPtr answer) {
  if (!state.commands) {
    answer->fail(500, "no command handler");
    return;
  }
  // The answer holds GObjects and may only be touched on the main thread:
  // the worker carries it as an opaque pointer and hands it back.
  SchemeAnswer* pending = answer.release();
  std::thread([handler = state.commands, name = std::move(name), body = std::move(body), pending] {
    CommandOutcome outcome = handler(name, body);
    post_to_main([pending, outcome = std::move(outcome)]() mutable {
      SchemeAnswerPtr owned(pending);
      owned->json(http_status(outcome.status), std::move(outcome.json));
    });
  }).detach();
}

}  // namespace sheetlark::gtk
