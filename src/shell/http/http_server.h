// The browser mode's HTTP server, seen from outside: it listens, serves the
// packed UI, the commands, the shell operations and the event stream, and
// runs until SIGINT or SIGTERM. No Asio or Beast types appear here, so only
// the server's own files pay for compiling them.
#pragma once

#include <memory>
#include <string>

#include "core/events.h"
#include "core/result.h"
#include "shell/http/access.h"
#include "shell/shell.h"

namespace sheetlark {

struct ServerCore;

class HttpServer {
 public:
  // Binds to `bind_address`:`port` (0: a free port); fails when the address
  // is no IP address or cannot be bound.
  static Result<std::unique_ptr<HttpServer>> listen(const std::string& bind_address, unsigned short port,
                                                    std::string secret, std::string version);
  ~HttpServer();

  const ServerAddress& address() const;
  // Sends events to every open page's event stream; usable from any thread.
  std::shared_ptr<EventSink> event_sink();
  void set_command_handler(CommandHandler handler);
  // Serves on the calling thread until SIGINT or SIGTERM, then closes every
  // connection and returns. Answers still on their way are dropped.
  void run();
  // Removes the uploaded files; call once nothing reads them any more.
  void remove_uploads();

 private:
  explicit HttpServer(std::shared_ptr<ServerCore> core) : core_(std::move(core)) {}
  std::shared_ptr<ServerCore> core_;
};

}  // namespace sheetlark
