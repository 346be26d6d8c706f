// The shell's windows: one top-level window per web view, sized in
// device-independent pixels and kept right when the window moves to a monitor
// of another scale (the process is per-monitor DPI aware); the hidden window
// through which other threads post work to the UI thread; file drops.
// windows.h first, in a block of its own: the other system headers need it.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>

#include "core/json.h"
#include "shell/windows/shell_state.h"
#include "shell/windows/wide_text.h"

namespace sheetlark::win {

namespace {

constexpr wchar_t kWindowClass[] = L"SheetlarkWindow";
constexpr wchar_t kDispatcherClass[] = L"SheetlarkDispatcher";
// A private message number in the WM_APP range; its lparam carries a heap-allocated task that the
// receiving procedure takes ownership of.
constexpr UINT kRunTask = WM_APP + 1;

// Atomic because post_to_ui may read it from any thread while stop_ui_dispatcher clears it.
std::atomic<HWND> g_dispatcher{nullptr};
ShellState* g_state = nullptr;  // the one shell of this process, for the window procedure

// Runs each task posted by post_to_ui on the thread that created the dispatcher window. The
// unique_ptr frees the task after it runs.
LRESULT CALLBACK dispatcher_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTask) {
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Device-independent pixels to physical pixels, rounded by MulDiv: 800 at 144 dpi gives 800 × 144
// / 96 = 1200; at 96 dpi the value is unchanged.
int scaled(int dips, UINT dpi) { return MulDiv(dips, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

void fit_web_view(AppWindow& window) {
  // WM_SIZE can arrive before WebView2 has delivered the controller; set_up_web_view calls this
  // again once it exists, so the first size is not lost.
  if (!window.controller) return;
  RECT bounds;
  GetClientRect(window.hwnd, &bounds);
  window.controller->put_Bounds(bounds);
}

// Files dropped from outside the page: their paths go to the page as a
// "file-drop" event, as on the other systems. WebView2 is told not to take
// external drops itself, so they reach this window.
void take_dropped_files(AppWindow& window, HDROP drop) {
  OrderedJson paths = OrderedJson::array();
  // Index 0xFFFFFFFF asks for the number of dropped files rather than a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length excludes the terminator, so the buffer gets one more character, and the resize
    // then drops that terminator.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(utf8_from_wide(path));
  }
  // Frees the drop handle; it must not be used after this.
  DragFinish(drop);
  // The event name is passed already quoted because page_event_script takes JSON texts.
  if (!paths.empty()) dispatch_page_event(window, "\"file-drop\"", to_json_text(paths));
}

// Called from WM_DESTROY. It closes the controller before erasing the window, and erasing destroys
// the AppWindow. Removing the last window ends the message loop.
void close_window(ShellState& state, HWND hwnd) {
  auto it = std::find_if(state.windows.begin(), state.windows.end(),
                         [hwnd](const std::unique_ptr<AppWindow>& w) { return w->hwnd == hwnd; });
  if (it == state.windows.end()) return;
  if ((*it)->controller) (*it)->controller->Close();
  state.windows.erase(it);
  if (state.windows.empty()) PostQuitMessage(0);
}

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages sent during CreateWindowExW, which come before open_window has added the
  // window to the list.
  AppWindow* window = g_state ? g_state->find(hwnd) : nullptr;
  switch (message) {
    case WM_SIZE:
      if (window) fit_web_view(*window);
      return 0;
    case WM_GETMINMAXINFO:
      if (window) {
        const UINT dpi = GetDpiForWindow(hwnd);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        // For example, a min_width of 400 at 120 dpi gives 500 pixels; the default of 0 gives no
        // minimum. The maximum is left to the system.
        limits->ptMinTrackSize.x = scaled(window->spec.min_width, dpi);
        limits->ptMinTrackSize.y = scaled(window->spec.min_height, dpi);
      }
      return 0;
    case WM_DPICHANGED: {
      // The suggested rectangle keeps the window's size in
      // device-independent pixels on the new monitor.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFOCUS:
      // Hands keyboard focus to the web view, so typing reaches the page after the window is
      // activated.
      if (window && window->controller) window->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      return 0;
    case WM_DROPFILES:
      // Arrives only because set_up_web_view called DragAcceptFiles and turned off WebView2's own
      // external drops.
      if (window) take_dropped_files(*window, reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_DESTROY:
      // Reached both when the user closes the window and from the DestroyWindow calls in
      // open_window's failure paths.
      if (g_state) close_window(*g_state, hwnd);
      return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

bool register_classes() {
  // The flag makes the first successful call register both classes; every later call returns true
  // at once.
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  WNDCLASSEXW dispatcher_class{};
  dispatcher_class.cbSize = sizeof dispatcher_class;
  dispatcher_class.lpfnWndProc = dispatcher_procedure;
  dispatcher_class.hInstance = GetModuleHandleW(nullptr);
  dispatcher_class.lpszClassName = kDispatcherClass;
  registered = RegisterClassExW(&window_class) != 0 && RegisterClassExW(&dispatcher_class) != 0;
  return registered;
}

// Called once the controller and view are both set. Request routing is attached before Navigate so
// the first load of the origin is answered by the program. The view is fitted before it is shown.
void set_up_web_view(ShellState& state, AppWindow& window) {
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(window.view->get_Settings(settings.put()))) {
    settings->put_IsStatusBarEnabled(FALSE);
    // DevTools are on only when automation is allowed in the configuration.
    settings->put_AreDevToolsEnabled(state.config.allow_automation ? TRUE : FALSE);
    settings->put_IsZoomControlEnabled(TRUE);
  }
  // Drops from outside go to the window (WM_DROPFILES), which knows their
  // paths; the page would only see file contents.
  if (auto dropping = window.controller.query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
    dropping->put_AllowExternalDrop(FALSE);
  }
  DragAcceptFiles(window.hwnd, TRUE);
  attach_resource_requests(state, window);
  fit_web_view(window);
  window.controller->put_IsVisible(TRUE);
  // The spec's address is a path such as "/editor/sql", appended to kOrigin.
  const std::wstring address = std::wstring(kOrigin) + wide_from_utf8(window.spec.address);
  window.view->Navigate(address.c_str());
}

}  // namespace

// Each lookup is a linear scan returning null when no window matches. Asynchronous callbacks use
// them to check that a window still exists before touching it.
AppWindow* ShellState::find(std::string_view label) const {
  for (const auto& window : windows) {
    if (window->spec.label == label) return window.get();
  }
  return nullptr;
}

AppWindow* ShellState::find(HWND hwnd) const {
  for (const auto& window : windows) {
    if (window->hwnd == hwnd) return window.get();
  }
  return nullptr;
}

AppWindow* ShellState::find(ICoreWebView2* view) const {
  for (const auto& window : windows) {
    if (window->view.get() == view) return window.get();
  }
  return nullptr;
}

void post_to_ui(std::function<void()> task) {
  // The task moves to the heap, and its ownership passes with the posted message. If there is no
  // dispatcher, or posting fails, the task is deleted without running.
  auto* owned = new std::function<void()>(std::move(task));
  const HWND dispatcher = g_dispatcher.load();
  if (!dispatcher || !PostMessageW(dispatcher, kRunTask, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

bool start_ui_dispatcher() {
  if (!register_classes()) return false;
  // A message-only window (HWND_MESSAGE) is never shown. Messages posted to it run on the thread
  // that called this function.
  HWND hwnd = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
  g_dispatcher.store(hwnd);
  return hwnd != nullptr;
}

void stop_ui_dispatcher() {
  // Clearing the handle first makes later post_to_ui calls discard their tasks while the queue is
  // drained.
  const HWND hwnd = g_dispatcher.exchange(nullptr);
  if (!hwnd) return;
  // Tasks still queued are freed, not run.
  MSG message;
  while (PeekMessageW(&message, hwnd, kRunTask, kRunTask, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
  DestroyWindow(hwnd);
}

bool open_window(ShellState& state, const WindowSpec& spec) {
  if (!register_classes()) return false;
  // Lets window_procedure reach the shell's window list.
  g_state = &state;
  const std::wstring title = wide_from_utf8(spec.title.empty() ? state.config.product_name : spec.title);
  HWND hwnd = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return false;
  auto owned = std::make_unique<AppWindow>();
  owned->spec = spec;
  owned->hwnd = hwnd;
  // The window joins the list before SetWindowPos, so the WM_GETMINMAXINFO and WM_SIZE it triggers
  // find the spec.
  state.windows.push_back(std::move(owned));

  // Read after creation, when the window's monitor, and so its scale, is known.
  const UINT dpi = GetDpiForWindow(hwnd);
  // This sets the outer size including the frame. For example, 800×600 at 144 dpi gives 1200×900
  // pixels.
  SetWindowPos(hwnd, nullptr, 0, 0, scaled(spec.width, dpi), scaled(spec.height, dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);

  // The window may close before WebView2 answers: look it up again by handle.
  ShellState* shell = &state;
  auto done =
      make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
          IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
          [shell, hwnd](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
            // Looks the window up by its handle rather than keeping an AppWindow pointer, which
            // erasing would invalidate.
            AppWindow* target = shell->find(hwnd);
            if (!target) {
              if (controller) controller->Close();
              return S_OK;
            }
            if (FAILED(result) || !controller) {
              MessageBoxW(hwnd, L"ウィンドウの表示を準備できませんでした (WebView2)。", L"Sheetlark",
                          MB_OK | MB_ICONERROR);
              // Destroying the window runs close_window through WM_DESTROY, which also ends the
              // loop if this was the last window.
              DestroyWindow(hwnd);
              return S_OK;
            }
            // The callback's controller pointer is only borrowed, so the window takes a reference
            // of its own.
            target->controller = ComPtr<ICoreWebView2Controller>::share(controller);
            controller->get_CoreWebView2(target->view.put());
            set_up_web_view(*shell, *target);
            return S_OK;
          });
  // If the request fails at once, DestroyWindow removes the window already added to the list.
  if (FAILED(state.environment->CreateCoreWebView2Controller(hwnd, done.get()))) {
    DestroyWindow(hwnd);
    return false;
  }
  // True only means that creation has started; WebView2 may still fail later in the callback.
  return true;
}

void dispatch_page_event(AppWindow& window, std::string_view name_json, std::string_view detail_json) {
  // Events sent before the view exists are dropped. The script's result is not awaited.
  if (!window.view) return;
  const std::string script = page_event_script(name_json, detail_json);
  window.view->ExecuteScript(wide_from_utf8(script).c_str(), nullptr);
}

}  // namespace sheetlark::win
