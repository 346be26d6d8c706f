// Start-up: the database manager first, then the desktop shell with the
// command handler, then the event loop until the last window closes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/db_manager.h"
#include "core/workers.h"
#include "invoke/command_runner.h"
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

  Workers workers;
  CommandContext context{db.value(), shell.value()->event_sink(), workers, std::move(files)};
  CommandRunner commands(context);
  shell.value()->set_command_handler([&commands](std::string name, std::string body, CommandReply reply) {
    commands.submit(std::move(name), std::move(body), std::move(reply));
  });
  const int status = shell.value()->run();
  // Workers end in order: each is asked to stop (an import stops at its next
  // batch; an export finishes its file) and is joined. The database itself is
  // not torn down: an in-memory one is meant to vanish with the process, and a
  // database file holds everything committed.
  interrupt_user_sql(*db->connection);  // a console statement left running
  commands.stop();
  workers.stop_all();
  std::fflush(nullptr);
  std::_Exit(status);
}
