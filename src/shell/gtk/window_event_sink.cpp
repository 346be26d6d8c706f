/*
 * Serialises the event on the calling thread, then on the main thread dispatches it to each open
 * window's page, unless the shell state is already gone.
 */
#include "shell/gtk/window_event_sink.h"

#include "shell/gtk/app_window.h"

namespace sheetlark::gtk {

void WindowEventSink::emit(const std::string& name, const OrderedJson& payload) {
  post_to_main([state = state_, name_json = to_json_text(OrderedJson(name)), detail_json = to_json_text(payload)] {
    auto shell = state.lock();
    if (!shell) return;
    for (const auto& window : shell->windows) dispatch_page_event(window->view, name_json, detail_json);
  });
}

}  // namespace sheetlark::gtk
