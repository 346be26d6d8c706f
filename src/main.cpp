// Start-up: the database manager first, then the desktop shell with the
// command handler, then the event loop until the last window closes (or, in
// the browser mode, until SIGINT or SIGTERM).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db_manager.h"
#include "core/workers.h"
#include "invoke/command_runner.h"
#include "shell/http/browser_shell.h"
#include "shell/process.h"
#include "shell/shell.h"

namespace {

// Every argument is a file to open, except one switch in the first place.
// --version and --help answer on standard output without opening a window
// (what a packaged program is asked by package tools and users); --serve
// shows the UI in a browser instead of a window and takes options of its own;
// `--` only marks where the files begin, so a file named like a switch still
// opens.
constexpr std::string_view kVersionSwitch = "--version";
constexpr std::string_view kHelpSwitch = "--help";
constexpr std::string_view kFilesFollow = "--";
constexpr std::string_view kAutomationSwitch = "--automation";

constexpr const char* kHelpText =
    "使い方: sheetlark [ファイル...]\n"
    "        sheetlark --serve [--port 番号] [--bind アドレス] [--no-browser] [ファイル...]\n"
    "\n"
    "CSVファイルを1つずつシートとして開き、表示・編集します。\n"
    "ファイルを指定しないときは、ようこそ画面から始まります。\n"
    "\n"
    "  --serve    ウィンドウを開かず、同じ画面をブラウザーに届けます。\n"
    "             表示されたアドレス (秘密の鍵つき) をブラウザーで開いてください。\n"
    "             デスクトップがあれば既定のブラウザーで開きます。\n"
    "             Ctrl+C または SIGTERM で終了します。\n"
    "      --port 番号      待ち受けるポート (既定: 空いているポート)\n"
    "      --bind アドレス  待ち受けるアドレス (既定: 127.0.0.1)。\n"
    "                       ほかのアドレスでは通信が暗号化されません\n"
    "      --no-browser     ブラウザーを開きません\n"
    "  --help     この説明を表示して終了します\n"
    "  --version  バージョンを表示して終了します\n"
    "  --         これ以降の引数をすべてファイルとして扱います\n"
    "\n"
    "オプションは最初の引数のときだけ働きます (--serve に続くオプションは別)。\n"
    "\n"
    "ほかのマシン (サーバーや WSL) のファイルを開くには、そのマシンで\n"
    "  sheetlark --serve --port 8080\n"
    "を実行し、手元で\n"
    "  ssh -L 8080:127.0.0.1:8080 サーバー\n"
    "でポートを転送してから、表示されたアドレスを手元のブラウザーで開きます。\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace sheetlark;
  prepare_process(argc, argv);

  ShellConfig config;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
  const std::string first = files.empty() ? std::string() : files.front();
  if (first == kVersionSwitch) {
    std::printf("Sheetlark %s\n", SHEETLARK_VERSION);
    return 0;
  }
  if (first == kHelpSwitch) {
    std::fputs(kHelpText, stdout);
    return 0;
  }
  // The developer switch lets WebDriver drive the program; it stays out of
  // the help text and is never reported as a file to open.
  if (first == kAutomationSwitch) {
    config.allow_automation = true;
    files.erase(files.begin());
  }
  std::optional<ServeOptions> serve;
  if (first == kServeSwitch) {
    Result<ServeOptions> options = parse_serve_options({files.begin() + 1, files.end()});
    if (!options) {
      std::fprintf(stderr, "sheetlark: %s\n", options.error().c_str());
      return 2;
    }
    serve = std::move(options.value());
    files = serve->files;
  } else if (!files.empty() && files.front() == kFilesFollow) {
    files.erase(files.begin());
  }

  Result<DbManager> db = create_db_manager();
  if (!db) {
    std::fprintf(stderr, "failed to open the in-memory database: %s\n", db.error().c_str());
    return 1;
  }

  // The shell may consume toolkit options from argv; the files were copied above.
  Result<std::unique_ptr<DesktopShell>> shell =
      serve ? create_browser_shell(config, *serve) : create_desktop_shell(config, argc, argv);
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
  shell.value()->finish();
  std::fflush(nullptr);
  std::_Exit(status);
}
