/*
 * Builds the program's windows and keeps each one inside the program's origin. open_window wraps a
 * web view sharing the state's context and settings in a GTK window. It connects the navigation
 * filter and the close and destroy handlers before loading, then records the window in the state.
 * on_window_destroy removes it and ends the GTK loop once none is left.
 */
#include "shell/gtk/app_window.h"

#include <algorithm>

#include "shell/gtk/file_drop.h"

namespace sheetlark::gtk {

namespace {

// The program's own pages, and the empty documents WebKit makes for frames.
bool is_own_address(std::string_view uri) {
  if (uri.starts_with("about:")) return true;
  // A blob: address carries its creator's origin after the prefix, so the origin check applies to
  // what follows.
  if (uri.starts_with("blob:")) uri.remove_prefix(5);
  if (!uri.starts_with(kOrigin)) return false;
  std::string_view rest = uri.substr(kOrigin.size());
  // The text after the origin must be empty or start a path, query or fragment. So an address that
  // merely begins with the origin's text and continues with more host characters is refused.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// A net under everything that could take a page away from the program:
// links, dropped files WebKit would open, scripts setting location. New
// windows come only from the shell's own window operation.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // FALSE leaves the decision to WebKit's default handling: here, response decisions and
  // navigations to the program's own addresses.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && is_own_address(uri)) return FALSE;
  // Navigations with no address or a foreign one are ignored; TRUE tells WebKit the decision is
  // made.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.close() and WebDriver's close both arrive here.
void on_view_close(WebKitWebView* view, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(toplevel)) gtk_widget_destroy(toplevel);
}

void on_window_destroy(GtkWidget* widget, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  auto& windows = state->windows;
  windows.erase(
      std::remove_if(windows.begin(), windows.end(), [&](const auto& w) { return GTK_WIDGET(w->window) == widget; }),
      windows.end());
  if (windows.empty()) gtk_main_quit();
}

}  // namespace

std::string address_of(std::string_view path) {
  std::string address(kOrigin);
  // "" and "index.html" get a '/' after the origin; "/x", "?q" and "#f" are appended as they are.
  if (path.empty() || (path.front() != '/' && path.front() != '?' && path.front() != '#')) address += '/';
  address += path;
  return address;
}

AppWindow& open_window(ShellState& state, const WindowSpec& spec) {
  auto app = std::make_unique<AppWindow>();
  app->label = spec.label;

  app->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(app->window, spec.title.c_str());
  gtk_window_set_default_size(app->window, spec.width, spec.height);
  // The minimum size is set only when both sides are given.
  if (spec.min_width > 0 && spec.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = spec.min_width;
    geometry.min_height = spec.min_height;
    gtk_window_set_geometry_hints(app->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }

  app->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                    //
                                           "web-context", state.context.get(),                      //
                                           "settings", state.settings.get(),                        //
                                           "is-controlled-by-automation", state.automation_active,  //
                                           nullptr));
  gtk_container_add(GTK_CONTAINER(app->window), GTK_WIDGET(app->view));

  // Handlers are connected before the first load, so that its navigation passes the filter too.
  g_signal_connect(app->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(app->view, "close", G_CALLBACK(on_view_close), nullptr);
  g_signal_connect(app->window, "destroy", G_CALLBACK(on_window_destroy), &state);
  if (spec.label == kMainLabel) attach_file_drop(state, app->view);

  const std::string address = address_of(spec.address);
  webkit_web_view_load_uri(app->view, address.c_str());
  gtk_widget_show_all(GTK_WIDGET(app->window));
  gtk_widget_grab_focus(GTK_WIDGET(app->view));

  state.windows.push_back(std::move(app));
  // The window lives behind a unique_ptr, so the returned reference stays valid when the vector
  // grows, until the window is destroyed and its entry erased.
  return *state.windows.back();
}

void dispatch_page_event(WebKitWebView* view, std::string_view name_json, std::string_view detail_json) {
  const std::string script = page_event_script(name_json, detail_json);
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace sheetlark::gtk
