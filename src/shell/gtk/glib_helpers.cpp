/*
 * Queues tasks on the main loop: each task is moved to the heap, run once by run_task and deleted
 * by GLib's destroy callback.
 */
#include "shell/gtk/glib_helpers.h"

namespace sheetlark::gtk {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

void post_to_main(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task(std::move(task)), delete_task);
}

}  // namespace sheetlark::gtk
