// The desktop shell on Linux: GTK 3 windows with WebKitGTK web views.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/gtk/app_window.h"
#include "shell/gtk/scheme_handler.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/window_event_sink.h"
#include "shell/shell.h"

namespace sheetlark {

namespace {

using gtk::AppWindow;
using gtk::ShellState;

WindowSpec main_window_spec(const ShellConfig& config) {
  WindowSpec spec;
  spec.label = std::string(gtk::kMainLabel);
  spec.address = "/";
  spec.width = 800;
  spec.height = 600;
  spec.min_width = 800;
  spec.min_height = 480;
  spec.title = config.product_name;
  return spec;
}

void parse_version(const std::string& text, guint64 parts[3]) {
  parts[0] = parts[1] = parts[2] = 0;
  std::sscanf(text.c_str(), "%lu.%lu.%lu", &parts[0], &parts[1], &parts[2]);
}

// WebDriver asks for each browsing context here. The first one is the main
// window; later ones (WebDriver's "new window") get labels of their own.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  WindowSpec spec = main_window_spec(state.config);
  if (state.find(gtk::kMainLabel)) {
    spec.label = "automation-" + std::to_string(++state.automation_windows);
    spec.min_width = spec.min_height = 0;
  }
  return gtk::open_window(state, spec).view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  state.automation_active = true;
  guint64 version[3];
  parse_version(state.config.version, version);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, state.config.product_name.c_str());
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), &state);
}

class GtkDesktopShell : public DesktopShell {
 public:
  explicit GtkDesktopShell(const ShellConfig& config) : state_(std::make_shared<ShellState>()) {
    state_->config = config;
    sink_ = std::make_shared<gtk::WindowEventSink>(state_);

    // Nothing is kept between runs: no cookies, storage or cache on disk.
    state_->context = gtk::GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
    gtk::register_app_scheme(*state_);

    state_->settings = gtk::GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_javascript_can_access_clipboard(state_->settings.get(), TRUE);

    if (config.allow_automation) {
      webkit_web_context_set_automation_allowed(state_->context.get(), TRUE);
      g_signal_connect(state_->context.get(), "automation-started", G_CALLBACK(on_automation_started), state_.get());
      // Under WebDriver the page's console is the only trace of its failures.
      webkit_settings_set_enable_write_console_messages_to_stdout(state_->settings.get(), TRUE);
    }
  }

  std::shared_ptr<EventSink> event_sink() override { return sink_; }

  void set_command_handler(CommandHandler handler) override { state_->commands = std::move(handler); }

  int run() override {
    // Under WebDriver the session asks for its windows itself (the main
    // window first); otherwise the main window opens now.
    if (!state_->config.allow_automation) {
      gtk::open_window(*state_, main_window_spec(state_->config));
      if (!state_->find(gtk::kMainLabel)) {
        std::fprintf(stderr, "error while running the application: the main window could not be created\n");
        return 1;
      }
    }
    gtk_main();
    return 0;
  }

 private:
  std::shared_ptr<ShellState> state_;
  std::shared_ptr<gtk::WindowEventSink> sink_;
};

}  // namespace

Result<std::unique_ptr<DesktopShell>> create_desktop_shell(const ShellConfig& config, int& argc, char**& argv) {
  // The DMA-BUF renderer costs about 70 MB per page and is unsteady without
  // a GPU; CPU rendering is plenty for a grid. An explicit setting wins.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  if (!gtk_init_check(&argc, &argv)) {
    return Error(ErrorKind::internal, "cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
  }
  return std::unique_ptr<DesktopShell>(std::make_unique<GtkDesktopShell>(config));
}

}  // namespace sheetlark
