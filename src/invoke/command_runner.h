// Where the bridge's calls run: two queues, each a thread of its own.
// Commands that wait for the database queue one behind the other (they would
// take turns on the connection lock anyway), so a flood of polls behind a
// long export costs queue entries, not blocked threads; commands that answer
// at once (opening a file, starting an export) have their own queue and
// never wait behind the database. Replies are handed to the caller's
// callback on the queue's thread; the shell moves them to the page's loop.
#pragma once

#include <functional>
#include <string>

#include "core/serial_queue.h"
#include "invoke/commands.h"

namespace sheetlark {

class CommandRunner {
 public:
  using Reply = std::function<void(CommandOutcome)>;

  explicit CommandRunner(const CommandContext& context) : context_(context) {}
  ~CommandRunner() { stop(); }

  // Queues one call; `reply` gets its outcome. After stop() nothing runs and
  // nothing is answered.
  void submit(std::string name, std::string body, Reply reply);
  // Lets the running calls finish, drops the queued ones, joins both threads.
  void stop();

 private:
  const CommandContext& context_;
  SerialQueue database_;
  SerialQueue at_once_;
};

}  // namespace sheetlark
