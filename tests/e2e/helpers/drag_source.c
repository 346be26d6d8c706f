/* A stand-in for a file manager: a small window at (1000, 100) that drags the
 * files named on its command line as text/uri-list, the way a desktop's file
 * manager does. Driven with xdotool by the drop tests, it tells them on its
 * standard output, one line each, where the drag is: "ready" once its window
 * is on screen, "begin" when a drag starts, "action N" when the window under
 * the pointer answers with the action it would take (0: none), and
 * "end" when the drag is over. */
#include <gtk/gtk.h>
#include <stdio.h>

static char **uris;

static void say(const char *line) {
  puts(line);
  fflush(stdout);
}

static gboolean on_map(GtkWidget *widget, GdkEvent *event, gpointer user_data) {
  say("ready");
  return FALSE;
}

static void on_action_changed(GdkDragContext *context, GdkDragAction action, gpointer user_data) {
  printf("action %d\n", (int)action);
  fflush(stdout);
}

static void on_drag_begin(GtkWidget *widget, GdkDragContext *context, gpointer user_data) {
  g_signal_connect(context, "action-changed", G_CALLBACK(on_action_changed), NULL);
  say("begin");
}

static void on_drag_end(GtkWidget *widget, GdkDragContext *context, gpointer user_data) { say("end"); }

static void on_drag_data_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data, guint info, guint time,
                             gpointer user_data) {
  gtk_selection_data_set_uris(data, uris);
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  uris = g_new0(char *, argc);
  for (int i = 1; i < argc; i++) uris[i - 1] = g_filename_to_uri(argv[i], NULL, NULL);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  gtk_window_move(GTK_WINDOW(window), 1000, 100);
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), box);

  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-begin", G_CALLBACK(on_drag_begin), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), NULL);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
