// The desktop shell seen from the core: one small platform-neutral interface.
// A platform provides `create_desktop_shell` (GTK/WebKitGTK on Linux); the
// browser mode (shell/http/browser_shell.h) serves the same UI over HTTP
// behind the same interface. Nothing platform-specific appears above this
// header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/events.h"
#include "core/result.h"
#include "invoke/commands.h"

namespace sheetlark {

struct ShellConfig {
  std::string product_name = "Sheetlark";
  std::string version = SHEETLARK_VERSION;
  std::string identifier = "app.sheetlark.Sheetlark";
  // Lets WebDriver drive the program; set only by the developer switch.
  bool allow_automation = false;
};

// Takes one command call and answers it later through `reply`, from any
// thread; it must not block the shell's UI thread while the command runs.
using CommandReply = std::function<void(CommandOutcome)>;
using CommandHandler = std::function<void(std::string name, std::string body, CommandReply reply)>;

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Delivers events to every open window; usable from any thread.
  virtual std::shared_ptr<EventSink> event_sink() = 0;
  virtual void set_command_handler(CommandHandler handler) = 0;
  // Creates the main window and runs the event loop until the last window
  // closes (the browser mode: until SIGINT or SIGTERM). Returns the process
  // exit status.
  virtual int run() = 0;
  // Called after run(), once the commands and workers have stopped: removes
  // what the shell kept for this run (the browser mode's uploaded files).
  virtual void finish() {}
};

Result<std::unique_ptr<DesktopShell>> create_desktop_shell(const ShellConfig& config, int& argc, char**& argv);

}  // namespace sheetlark
