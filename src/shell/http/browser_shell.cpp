/*
 * Runs the program as an HTTP server that the user opens in a browser instead of a desktop window.
 * create_browser_shell makes a fresh secret, binds the server, warns on stderr when the bound
 * address is not loopback, and builds the landing address that carries the secret. The
 * BrowserShell then forwards the command handler and the event sink to the server, prints the
 * address, may open the default browser, and blocks in the server's loop. finish removes the
 * uploads the server kept.
 */
#include "shell/http/browser_shell.h"

#include <cstdio>

#include "shell/http/http_server.h"
#include "shell/http/system_services.h"

namespace sheetlark {

namespace {

class BrowserShell : public DesktopShell {
 public:
  // events_ is initialised from server_, which is declared, and so initialised, before it.
  BrowserShell(std::unique_ptr<HttpServer> server, std::string address, bool open_browser)
      : server_(std::move(server)),
        events_(server_->event_sink()),
        address_(std::move(address)),
        open_browser_(open_browser) {}

  std::shared_ptr<EventSink> event_sink() override { return events_; }

  void set_command_handler(CommandHandler handler) override { server_->set_command_handler(std::move(handler)); }

  int run() override {
    // The address alone on its line, so it can be copied (or read by a script).
    std::printf("Sheetlark をブラウザーで開いてください (Ctrl+C で終了):\n%s\n", address_.c_str());
    std::fflush(stdout);
    // The browser is opened only when asked for and a desktop session exists. A failure to open it
    // is only reported, and the server still runs.
    if (open_browser_ && has_desktop_session() && !open_in_default_browser(address_)) {
      std::fprintf(stderr, "既定のブラウザーを開けませんでした。上のアドレスを開いてください。\n");
    }
    server_->run();
    return 0;
  }

  void finish() override { server_->remove_uploads(); }

 private:
  std::unique_ptr<HttpServer> server_;
  std::shared_ptr<EventSink> events_;
  std::string address_;
  bool open_browser_;
};

}  // namespace

Result<std::unique_ptr<DesktopShell>> create_browser_shell(const ShellConfig& config, const ServeOptions& options) {
  Result<std::string> secret = new_secret();
  // A missing random source stops startup before anything listens.
  if (!secret) return secret.failure();
  Result<std::unique_ptr<HttpServer>> server =
      HttpServer::listen(options.bind_address, options.port, *secret, config.version);
  if (!server) return server.failure();
  const ServerAddress& bound = (*server)->address();
  if (!bound.loopback) {
    std::fprintf(stderr,
                 "警告: %s で待ち受けます。ほかのマシンからも接続でき、通信は暗号化されません。"
                 "信頼できないネットワークでは使わず、SSH のポート転送を使ってください。\n",
                 options.bind_address.c_str());
  }
  std::string address = landing_address(bound, *secret);
  return std::unique_ptr<DesktopShell>(
      std::make_unique<BrowserShell>(std::move(server.value()), std::move(address), options.open_browser));
}

}  // namespace sheetlark
