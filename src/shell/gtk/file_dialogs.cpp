/*
 * Shows the native open and save dialogs without blocking, and answers when one closes. Each show
 * function builds a GtkFileChooserNative with its filters. show() hands the dialog, the pending
 * answer and the multiple flag to a heap DialogRun. on_response takes ownership of it, replies
 * through it and frees it, releasing the dialog's reference as well.
 */
#include "shell/gtk/file_dialogs.h"

#include <cctype>
#include <filesystem>
#include <string>

namespace sheetlark::gtk {

namespace {

// Everything on_response needs, kept alive from show() until the dialog responds.
struct DialogRun {
  GtkFileChooserNative* dialog;
  SchemeAnswerPtr answer;
  bool multiple;
};

// GTK 3 matches patterns case-sensitively: "csv" becomes "*.[cC][sS][vV]"
// so that "DATA.CSV" is offered as well.
std::string pattern_for(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  // The unsigned char keeps isalpha and tolower defined for non-ASCII bytes; "tar.gz" gives
  // "*.[tT][aA][rR].[gG][zZ]".
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const OrderedJson& args) {
  auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return;
  for (const OrderedJson& entry : *filters) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    auto name = entry.find("name");
    if (name != entry.end() && name->is_string()) gtk_file_filter_set_name(filter, name->get<std::string>().c_str());
    auto extensions = entry.find("extensions");
    if (extensions != entry.end() && extensions->is_array()) {
      for (const OrderedJson& extension : *extensions) {
        if (extension.is_string())
          gtk_file_filter_add_pattern(filter, pattern_for(extension.get<std::string>()).c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  OrderedJson result = nullptr;
  // Every other response, such as a cancel or a dialog closed another way, answers null.
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    if (run->multiple) {
      // With several files allowed, the answer is always a list, empty if no names came back.
      result = OrderedJson::array();
      for (GSList* item = names; item; item = item->next) result.push_back(static_cast<const char*>(item->data));
    } else if (names) {
      result = static_cast<const char*>(names->data);
    }
    g_slist_free_full(names, g_free);
  }
  run->answer->json(200, to_json_text(result));
  // Drops the reference that gtk_file_chooser_native_new returned.
  g_object_unref(run->dialog);
}

void show(GtkFileChooserNative* dialog, SchemeAnswerPtr answer, bool multiple) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* run = new DialogRun{dialog, std::move(answer), multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Starts the dialog where the default path points: its folder and its name,
// or the folder itself when the path is one.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path) {
  if (default_path.empty()) return;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path(default_path);
  // The error_code overloads never throw; a missing or unreadable path simply counts as no
  // directory.
  if (fs::is_directory(path, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  // For /home/u/out.csv with /home/u present, the dialog opens in /home/u with the name out.csv.
  // With no such folder, or for a bare out.csv, only the name is set.
  if (path.has_parent_path() && fs::is_directory(path.parent_path(), error)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

}  // namespace

void show_open_dialog(GtkWindow* parent, const OrderedJson& args, SchemeAnswerPtr answer) {
  auto multiple_arg = args.find("multiple");
  // Only a JSON true allows several files; a string or number counts as false.
  const bool multiple = multiple_arg != args.end() && multiple_arg->is_boolean() && multiple_arg->get<bool>();
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("ファイルを開く", parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  add_filters(GTK_FILE_CHOOSER(dialog), args);
  show(dialog, std::move(answer), multiple);
}

void show_save_dialog(GtkWindow* parent, const OrderedJson& args, SchemeAnswerPtr answer) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("名前を付けて保存", parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  // Asks before replacing an existing file.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  add_filters(GTK_FILE_CHOOSER(dialog), args);
  auto default_path = args.find("defaultPath");
  if (default_path != args.end() && default_path->is_string()) {
    apply_default_path(GTK_FILE_CHOOSER(dialog), default_path->get<std::string>());
  }
  show(dialog, std::move(answer), false);
}

}  // namespace sheetlark::gtk
