/*
 * Runs the desktop-shell operations that a page asks for under /shell/. run_shell_operation looks
 * the name up in a fixed table. shell_call_arguments then decides whether to refuse or which JSON
 * arguments to pass, from the name, whether it was found, whether the caller is the main window,
 * and the body. The operation is called with a Call bundling the state, the calling window, the
 * arguments and the answer. Most operations answer at once, while the clipboard read and the file
 * dialogs take the answer away and give it later from a GTK callback.
 */
#include "shell/gtk/shell_operations.h"

#include <functional>
#include <map>

#include "core/json.h"
#include "shell/gtk/app_window.h"
#include "shell/gtk/file_dialogs.h"
#include "shell/shell_call.h"

namespace sheetlark::gtk {

namespace {

// Holds references only, so a Call lives just for one synchronous operation call. `answer` refers
// to the owning pointer so that an operation can move or release it to answer later.
struct Call {
  ShellState& state;
  AppWindow& caller;
  const OrderedJson& args;
  SchemeAnswerPtr& answer;
};

using Operation = std::function<void(Call&)>;

void answer_null(Call& call) { call.answer->json(200, "null"); }

void version(Call& call) { call.answer->json(200, to_json_text(call.state.config.version)); }

void set_title(Call& call) {
  gtk_window_set_title(call.caller.window, text_arg(call.args, "title").c_str());
  answer_null(call);
}

void documents_dir(Call& call) {
  // Without xdg-user-dirs there is no Documents folder: home is the nearest.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  call.answer->json(200, to_json_text(documents ? documents : g_get_home_dir()));
}

void on_clipboard_text(GtkClipboard*, const char* text, gpointer data) {
  // Takes back ownership of the answer released in read_clipboard, so it is destroyed once it has
  // answered.
  SchemeAnswerPtr answer(static_cast<SchemeAnswer*>(data));
  if (text) {
    answer->json(200, to_json_text(text));
  } else {
    answer->fail(400, "the clipboard holds no text");
  }
}

void read_clipboard(Call& call) {
  // The answer leaves its unique_ptr here and travels as the callback's data until
  // on_clipboard_text answers it.
  gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), on_clipboard_text, call.answer.release());
}

void list_windows(Call& call) {
  OrderedJson list = OrderedJson::array();
  for (const auto& window : call.state.windows) list.push_back({{"label", window->label}});
  call.answer->json(200, to_json_text(list));
}

void create_window(Call& call) {
  // window_request gets a check for labels already in use and returns either a refusal or the spec
  // of the window to open.
  auto request = window_request(call.args, [&](std::string_view label) { return call.state.find(label) != nullptr; });
  if (const auto* refusal = std::get_if<ShellRefusal>(&request)) {
    return call.answer->fail(refusal->status, refusal->message);
  }
  WindowSpec& spec = std::get<WindowSpec>(request);
  open_window(call.state, spec);
  answer_null(call);
}

void focus_window(Call& call) {
  const std::string label = text_arg(call.args, "label");
  AppWindow* target = call.state.find(label);
  // An unknown label answers 400 naming it, e.g. "no window labelled notes".
  if (!target) return call.answer->fail(400, "no window labelled " + label);
  gtk_window_present_with_time(target->window, GDK_CURRENT_TIME);
  gtk_widget_grab_focus(GTK_WIDGET(target->view));
  answer_null(call);
}

void open_dialog(Call& call) { show_open_dialog(call.caller.window, call.args, std::move(call.answer)); }

void save_dialog(Call& call) { show_save_dialog(call.caller.window, call.args, std::move(call.answer)); }

// The table is built on first use and shared by every later call.
const std::map<std::string, Operation, std::less<>>& operations() {
  static const std::map<std::string, Operation, std::less<>> table = {
      {"version", version},           {"set_title", set_title},         {"open_dialog", open_dialog},
      {"save_dialog", save_dialog},   {"documents_dir", documents_dir}, {"read_clipboard", read_clipboard},
      {"list_windows", list_windows}, {"create_window", create_window}, {"focus_window", focus_window},
  };
  return table;
}

}  // namespace

void run_shell_operation(ShellState& state, AppWindow* caller, const std::string& op, const std::string& body,
                         SchemeAnswerPtr answer) {
  auto it = operations().find(op);
  // A null caller counts as not the main window.
  auto args = shell_call_arguments(op, it != operations().end(), caller && caller->label == kMainLabel, body);
  if (const auto* refusal = std::get_if<ShellRefusal>(&args)) return answer->fail(refusal->status, refusal->message);
  // The call below dereferences caller and uses `it`, so it needs a non-null caller and a found
  // name.
  Call call{state, *caller, std::get<OrderedJson>(args), answer};
  it->second(call);
}

}  // namespace sheetlark::gtk
