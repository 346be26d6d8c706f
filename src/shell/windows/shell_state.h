// What the WebView2 shell knows while it runs: its configuration, the command
// handler, the WebView2 environment shared by all windows and the open
// windows. Lives on the UI thread (the thread that runs the message loop);
// work from other threads reaches it through post_to_ui.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WebView2.h"
#include "shell/shell.h"
#include "shell/shell_call.h"
#include "shell/windows/com_handler.h"

namespace sheetlark::win {

// Every page is served on this origin by the program itself (never from the
// network: the .invalid domain cannot resolve, so nothing that slips past the
// request filter leaves the machine). https makes it a secure context.
inline constexpr std::wstring_view kOrigin = L"https://app.sheetlark.invalid";
inline constexpr std::string_view kMainLabel = "main";

struct AppWindow {
  WindowSpec spec;
  HWND hwnd = nullptr;
  ComPtr<ICoreWebView2Controller> controller;  // null until WebView2 has made it
  ComPtr<ICoreWebView2> view;
};

struct ShellState {
  ShellConfig config;
  CommandHandler commands;
  ComPtr<ICoreWebView2Environment> environment;
  // Windows in the order they were opened.
  std::vector<std::unique_ptr<AppWindow>> windows;

  AppWindow* find(std::string_view label) const;
  AppWindow* find(HWND hwnd) const;
  AppWindow* find(ICoreWebView2* view) const;
};

// Runs `task` on the UI thread; usable from any thread. Dropped once the
// message loop has ended.
void post_to_ui(std::function<void()> task);
// Sets up and tears down the hidden window that post_to_ui posts through.
bool start_ui_dispatcher();
void stop_ui_dispatcher();

// Opens a window whose web view is made asynchronously; false when not even
// the window could be created.
bool open_window(ShellState& state, const WindowSpec& spec);

// window.dispatchEvent(new CustomEvent(name, {detail})) in one window's page.
void dispatch_page_event(AppWindow& window, std::string_view name_json, std::string_view detail_json);

// Answers requests for the program's origin: the packed UI, /ipc/ commands
// and /shell/ operations.
void attach_resource_requests(ShellState& state, AppWindow& window);

// The /shell/ operations; `answer(status, json)` is called once, on the UI
// thread.
using ShellAnswer = std::function<void(int status, std::string json)>;
void run_shell_operation(ShellState& state, AppWindow* caller, const std::string& op, const std::string& body,
                         ShellAnswer answer);

}  // namespace sheetlark::win
