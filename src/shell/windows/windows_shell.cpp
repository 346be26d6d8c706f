// The desktop shell on Windows: top-level windows with one WebView2 each, all
// sharing one WebView2 environment. Without a usable WebView2 runtime the
// user is told what to install and may use the browser mode instead.
// windows.h first, in a block of its own: the other system headers need it.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <memory>

#include "core/json.h"
#include "shell/http/browser_shell.h"
#include "shell/shell.h"
#include "shell/windows/runtime_prompt.h"
#include "shell/windows/shell_state.h"
#include "shell/windows/webview2_loader.h"

namespace sheetlark {

namespace {

using win::ComPtr;
using win::ShellState;

// How long the environment may take to start (the runtime's first start on a
// slow machine) before the window mode gives up on it.
constexpr DWORD kEnvironmentTimeoutMs = 60000;

class WindowEventSink : public EventSink {
 public:
  explicit WindowEventSink(std::weak_ptr<ShellState> state) : state_(std::move(state)) {}
  // Any thread: the payload is serialised here, the pages are reached on the
  // UI thread.
  void emit(const std::string& name, const OrderedJson& payload) override {
    win::post_to_ui([state = state_, name_json = to_json_text(OrderedJson(name)), detail = to_json_text(payload)] {
      auto shell = state.lock();
      if (!shell) return;
      for (const auto& window : shell->windows) win::dispatch_page_event(*window, name_json, detail);
    });
  }

 private:
  std::weak_ptr<ShellState> state_;
};

class WebView2Shell : public DesktopShell {
 public:
  WebView2Shell(const ShellConfig& config, ComPtr<ICoreWebView2Environment> environment)
      : state_(std::make_shared<ShellState>()) {
    state_->config = config;
    state_->environment = std::move(environment);
    sink_ = std::make_shared<WindowEventSink>(state_);
  }

  ~WebView2Shell() override { win::stop_ui_dispatcher(); }

  std::shared_ptr<EventSink> event_sink() override { return sink_; }

  void set_command_handler(CommandHandler handler) override { state_->commands = std::move(handler); }

  int run() override {
    WindowSpec spec;
    spec.label = std::string(win::kMainLabel);
    spec.title = state_->config.product_name;
    spec.min_width = 800;
    spec.min_height = 480;
    if (!win::open_window(*state_, spec)) {
      MessageBoxW(nullptr, L"メインウィンドウを作成できませんでした。", L"Sheetlark", MB_OK | MB_ICONERROR);
      return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return 0;
  }

 private:
  std::shared_ptr<ShellState> state_;
  std::shared_ptr<WindowEventSink> sink_;
};

// The user declined the browser mode: nothing to run.
class DeclinedShell : public DesktopShell {
 public:
  std::shared_ptr<EventSink> event_sink() override { return sink_; }
  void set_command_handler(CommandHandler) override {}
  int run() override { return 0; }

 private:
  class NoEvents : public EventSink {
   public:
    void emit(const std::string&, const OrderedJson&) override {}
  };
  std::shared_ptr<EventSink> sink_ = std::make_shared<NoEvents>();
};

// Profile data (cache, storage) of the web views, per user:
// %LOCALAPPDATA%\Sheetlark\WebView2.
std::wstring user_data_folder() {
  PWSTR local = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local)) && local) {
    out = std::wstring(local) + L"\\Sheetlark\\WebView2";
  }
  CoTaskMemFree(local);
  return out;
}

// Starts the WebView2 environment and waits for it, running the message loop
// meanwhile (WebView2 answers through it). Null when the loader or the
// runtime is missing or the environment fails to start.
ComPtr<ICoreWebView2Environment> start_environment() {
  const win::WebView2Loader loader = win::load_webview2_loader();
  if (!loader.create_environment) return {};
  ComPtr<ICoreWebView2Environment> environment;
  bool done = false;
  auto handler =
      win::make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
          [&environment, &done](HRESULT result, ICoreWebView2Environment* created) -> HRESULT {
            if (SUCCEEDED(result) && created) environment = ComPtr<ICoreWebView2Environment>::share(created);
            done = true;
            return S_OK;
          });
  const std::wstring folder = user_data_folder();
  if (FAILED(loader.create_environment(nullptr, folder.empty() ? nullptr : folder.c_str(), nullptr, handler.get()))) {
    return {};
  }
  const ULONGLONG deadline = GetTickCount64() + kEnvironmentTimeoutMs;
  while (!done && GetTickCount64() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return environment;
}

}  // namespace

Result<std::unique_ptr<DesktopShell>> create_desktop_shell(const ShellConfig& config, int&, char**&) {
  // Sizes follow each monitor's scale; text stays sharp on every monitor.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // WebView2 and the file dialogs need a single-threaded apartment on the UI
  // thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) return Error(ErrorKind::internal, "COM could not be initialised");
  if (!win::start_ui_dispatcher()) return Error(ErrorKind::internal, "the UI thread's dispatcher could not be created");

  ComPtr<ICoreWebView2Environment> environment = start_environment();
  if (environment) {
    return std::unique_ptr<DesktopShell>(std::make_unique<WebView2Shell>(config, std::move(environment)));
  }
  win::stop_ui_dispatcher();
  bool open_browser = true;
  if (!win::ask_for_browser_mode(open_browser)) {
    return std::unique_ptr<DesktopShell>(std::make_unique<DeclinedShell>());
  }
  ServeOptions options;
  options.open_browser = open_browser;
  return create_browser_shell(config, options);
}

}  // namespace sheetlark
