#include "shell/gtk/file_drop.h"

#include "core/json.h"
#include "shell/gtk/app_window.h"

namespace sheetlark::gtk {

namespace {

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_uri_list(GdkDragContext* context) {
  return g_list_find(gdk_drag_context_list_targets(context), uri_list_atom()) != nullptr;
}

// Connected before WebKit's own handler. A drag from outside the program
// carrying file addresses is taken here: the data is asked for and WebKit's
// handler never runs. Drags inside the page stay WebKit's.
gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  AppWindow* app = state->find(WEBKIT_WEB_VIEW(widget));
  if (!app || gtk_drag_get_source_widget(context) != nullptr || !offers_uri_list(context)) return FALSE;
  app->drop_pending = true;
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                           guint time, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  AppWindow* app = state->find(WEBKIT_WEB_VIEW(widget));
  if (!app || !app->drop_pending || gtk_selection_data_get_target(selection) != uri_list_atom()) return;
  app->drop_pending = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");

  OrderedJson paths = OrderedJson::array();
  GStrvPtr uris(gtk_selection_data_get_uris(selection));
  for (char** uri = uris.get(); uri && *uri; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.push_back(path.get());  // addresses that are not local files are left out
  }
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (!paths.empty()) dispatch_page_event(app->view, "\"file-drop\"", to_json_text(paths));
}

}  // namespace

void attach_file_drop(ShellState& state, WebKitWebView* view) {
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), &state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), &state);
}

}  // namespace sheetlark::gtk
