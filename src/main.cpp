// Start-up: the database manager first, then the desktop shell with the
// command handler, then the event loop until the last window closes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/db_manager.h"
#include "invoke/commands.h"
#include "shell/shell.h"

namespace {

constexpr std::string_view kAutomationSwitch = "--automation";

}  // namespace

int main(int argc, char** argv) {
  using namespace sheetlark;

  ShellConfig config;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
  // The developer switch lets WebDriver drive the program; it is only
  // honoured as the first argument and is never reported as a file to open.
  if (!files.empty() && files.front() == kAutomationSwitch) {
    config.allow_automation = true;
    files.erase(files.begin());
  }

  Result<DbManager> db = create_db_manager();
  if (!db) {
    std::fprintf(stderr, "failed to open the in-memory database: %s\n", db.error().c_str());
    return 1;
  }

  // The shell may consume toolkit options from argv; the files were copied above.
  Result<std::unique_ptr<DesktopShell>> shell = create_desktop_shell(config, argc, argv);
  if (!shell) {
    std::fprintf(stderr, "error while running the application: %s\n", shell.error().c_str());
    return 1;
  }

  CommandContext context{db.value(), shell.value()->event_sink(), std::move(files)};
  shell.value()->set_command_handler(
      [&context](std::string_view name, std::string_view body) { return run_command(name, body, context); });
  const int status = shell.value()->run();
  // Nothing is torn down at the end: workers may still be running against the
  // database, and an in-memory database is meant to vanish with the process
  // (a database file holds everything committed).
  std::fflush(nullptr);
  std::_Exit(status);
}
