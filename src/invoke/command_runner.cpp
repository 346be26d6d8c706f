/*
 * Sends each call to the at-once queue or the database queue according to its command, runs it
 * there, and hands the outcome to its reply.
 */
#include "invoke/command_runner.h"

#include <utility>

namespace sheetlark {

void CommandRunner::submit(std::string name, std::string body, Reply reply) {
  SerialQueue& queue = answers_at_once(name) ? at_once_ : database_;
  queue.post([this, name = std::move(name), body = std::move(body), reply = std::move(reply)] {
    reply(run_command(name, body, context_));
  });
}

void CommandRunner::stop() {
  at_once_.stop();
  database_.stop();
}

}  // namespace sheetlark
