// The /shell/ operations of the window mode, as the other systems' shells
// answer them: version, title, the file dialogs, the Documents folder, the
// clipboard's text and the windows. Run on the UI thread; granted to the main
// window only.
// windows.h first, in a block of its own: the other system headers need it.
#include <windows.h>

#include <shobjidl.h>

#include <functional>
#include <map>
#include <vector>

#include "core/json.h"
#include "shell/http/system_services.h"
#include "shell/shell_call.h"
#include "shell/windows/shell_state.h"
#include "shell/windows/wide_text.h"

namespace sheetlark::win {

namespace {

// One operation's context, held by reference for the duration of a single call; caller is the
// window that sent the request. Each operation answers exactly once, through json or fail.
struct Call {
  ShellState& state;
  AppWindow& caller;
  const OrderedJson& args;
  ShellAnswer& answer;

  void json(const OrderedJson& value) const { answer(200, to_json_text(value)); }
  // The message goes out as a JSON string: "no window labelled x" becomes the body "\"no window
  // labelled x\"".
  void fail(int status, const std::string& message) const { answer(status, to_json_text(OrderedJson(message))); }
};

using Operation = std::function<void(const Call&)>;

// The filters as the dialogs want them: "CSV" with "*.csv;*.tsv"; "*" is
// every file. Windows matches names without regard to case.
struct Filters {
  std::vector<std::wstring> names;
  std::vector<std::wstring> patterns;
  // These point into names and patterns, so they are built only after those vectors stop growing.
  // A copy of a Filters would still point into the original's strings.
  std::vector<COMDLG_FILTERSPEC> specs;
  std::wstring first_extension;
};

// For example, {"name":"CSV","extensions":["csv","tsv"]} gives the name CSV, the pattern
// *.csv;*.tsv and the first extension csv. An entry without any text extension is skipped, and a
// missing name becomes an empty name.
Filters filters_of(const OrderedJson& args) {
  Filters out;
  auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return out;
  for (const OrderedJson& entry : *filters) {
    if (!entry.is_object()) continue;
    std::wstring pattern;
    auto extensions = entry.find("extensions");
    if (extensions != entry.end() && extensions->is_array()) {
      for (const OrderedJson& extension : *extensions) {
        if (!extension.is_string()) continue;
        const std::wstring wide = wide_from_utf8(extension.get<std::string>());
        if (!pattern.empty()) pattern += L';';
        // "*" becomes *.* so that it matches every file name.
        pattern += wide == L"*" ? L"*.*" : L"*." + wide;
        // The first extension other than "*", across all filters in order.
        if (out.first_extension.empty() && wide != L"*") out.first_extension = wide;
      }
    }
    if (pattern.empty()) continue;
    out.names.push_back(wide_from_utf8(text_arg(entry, "name")));
    out.patterns.push_back(std::move(pattern));
  }
  for (std::size_t i = 0; i < out.names.size(); ++i)
    out.specs.push_back({out.names[i].c_str(), out.patterns[i].c_str()});
  return out;
}

std::string path_of(IShellItem* item) {
  PWSTR path = nullptr;
  std::string out;
  // Items without a file system path give an empty text.
  if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) out = utf8_from_wide(path);
  CoTaskMemFree(path);
  return out;
}

void open_dialog(const Call& call) {
  auto multiple_arg = call.args.find("multiple");
  // Only a JSON true turns on multiple selection; any other value or type means one file.
  const bool multiple = multiple_arg != call.args.end() && multiple_arg->is_boolean() && multiple_arg->get<bool>();
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(dialog.put())))) {
    return call.fail(500, "the open dialog is not available");
  }
  const Filters filters = filters_of(call.args);
  if (!filters.specs.empty()) dialog->SetFileTypes(static_cast<UINT>(filters.specs.size()), filters.specs.data());
  FILEOPENDIALOGOPTIONS options = 0;
  // The dialog's current options are read first so that its defaults are kept.
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST |
                     (multiple ? static_cast<FILEOPENDIALOGOPTIONS>(FOS_ALLOWMULTISELECT) : FILEOPENDIALOGOPTIONS{0}));
  dialog->SetTitle(L"ファイルを開く");
  OrderedJson result = nullptr;
  // The dialog is modal to the calling window; a cancel makes Show fail and the answer stays null.
  if (SUCCEEDED(dialog->Show(call.caller.hwnd))) {
    ComPtr<IShellItemArray> items;
    if (SUCCEEDED(dialog->GetResults(items.put()))) {
      DWORD count = 0;
      items->GetCount(&count);
      OrderedJson paths = OrderedJson::array();
      for (DWORD i = 0; i < count; ++i) {
        ComPtr<IShellItem> item;
        if (SUCCEEDED(items->GetItemAt(i, item.put()))) paths.push_back(path_of(item.get()));
      }
      if (multiple) {
        // With multiple the answer is always an array; otherwise it is the first path, or null if
        // none was read.
        result = paths;
      } else if (!paths.empty()) {
        result = paths.front();
      }
    }
  }
  call.json(result);  // null when cancelled
}

// Starts where the default path points: its folder and its name, or the
// folder itself when the path is one.
void apply_default_path(IFileSaveDialog* dialog, const std::string& default_path) {
  if (default_path.empty()) return;
  std::wstring path = wide_from_utf8(default_path);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  std::wstring folder;
  std::wstring name;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    folder = path;
  } else {
    const std::size_t slash = path.find_last_of(L'\\');
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  }
  ComPtr<IShellItem> folder_item;
  // A folder that cannot be parsed is skipped, and the dialog opens where it otherwise would.
  if (!folder.empty() && SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                                               reinterpret_cast<void**>(folder_item.put())))) {
    dialog->SetFolder(folder_item.get());
  }
  if (!name.empty()) dialog->SetFileName(name.c_str());
}

void save_dialog(const Call& call) {
  ComPtr<IFileSaveDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                              reinterpret_cast<void**>(dialog.put())))) {
    return call.fail(500, "the save dialog is not available");
  }
  const Filters filters = filters_of(call.args);
  if (!filters.specs.empty()) dialog->SetFileTypes(static_cast<UINT>(filters.specs.size()), filters.specs.data());
  // A name typed without an extension gets the first filter's.
  if (!filters.first_extension.empty()) dialog->SetDefaultExtension(filters.first_extension.c_str());
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // FOS_OVERWRITEPROMPT makes the dialog confirm before an existing file is replaced.
  dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT);
  dialog->SetTitle(L"名前を付けて保存");
  apply_default_path(dialog.get(), text_arg(call.args, "defaultPath"));
  OrderedJson result = nullptr;
  ComPtr<IShellItem> item;
  if (SUCCEEDED(dialog->Show(call.caller.hwnd)) && SUCCEEDED(dialog->GetResult(item.put()))) {
    result = path_of(item.get());
  }
  call.json(result);
}

void read_clipboard(const Call& call) {
  std::string text;
  bool found = false;
  // The answer is 400 both when the clipboard cannot be opened and when it holds no Unicode text.
  if (OpenClipboard(call.caller.hwnd)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      // The text is converted while the memory is locked, and it is unlocked before the clipboard
      // closes.
      if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = utf8_from_wide(wide);
        found = true;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  if (!found) return call.fail(400, "the clipboard holds no text");
  call.json(text);
}

void list_windows(const Call& call) {
  OrderedJson list = OrderedJson::array();
  // The order is the order of opening, since open_window appends, e.g. [{"label":"main"}].
  for (const auto& window : call.state.windows) list.push_back({{"label", window->spec.label}});
  call.json(list);
}

void create_window(const Call& call) {
  // window_request checks the label against the open windows through find.
  auto request = window_request(call.args, [&](std::string_view label) { return call.state.find(label) != nullptr; });
  if (const auto* refusal = std::get_if<ShellRefusal>(&request)) return call.fail(refusal->status, refusal->message);
  WindowSpec& spec = std::get<WindowSpec>(request);
  // "editor/sql" becomes "/editor/sql", and an empty address becomes "/".
  if (spec.address.empty() || spec.address.front() != '/') spec.address.insert(spec.address.begin(), '/');
  if (!open_window(call.state, spec)) return call.fail(500, "the window could not be created");
  // This answers as soon as the window exists. A later WebView2 failure shows a message box and
  // closes the window, with no second answer.
  call.json(nullptr);
}

void focus_window(const Call& call) {
  const std::string label = text_arg(call.args, "label");
  AppWindow* target = call.state.find(label);
  // An empty or unknown label gets 400.
  if (!target) return call.fail(400, "no window labelled " + label);
  // A minimized window is restored first, and then focus goes into its web view.
  if (IsIconic(target->hwnd)) ShowWindow(target->hwnd, SW_RESTORE);
  SetForegroundWindow(target->hwnd);
  if (target->controller) target->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  call.json(nullptr);
}

const std::map<std::string, Operation, std::less<>>& operations() {
  // The table is built once, on the first call.
  static const std::map<std::string, Operation, std::less<>> table = {
      {"version", [](const Call& call) { call.json(call.state.config.version); }},
      {"set_title",
       [](const Call& call) {
         // Changes only the calling window's title.
         SetWindowTextW(call.caller.hwnd, wide_from_utf8(text_arg(call.args, "title")).c_str());
         call.json(nullptr);
       }},
      {"open_dialog", open_dialog},
      {"save_dialog", save_dialog},
      {"documents_dir", [](const Call& call) { call.json(documents_folder()); }},
      {"read_clipboard", read_clipboard},
      {"list_windows", list_windows},
      {"create_window", create_window},
      {"focus_window", focus_window},
  };
  return table;
}

}  // namespace

void run_shell_operation(ShellState& state, AppWindow* caller, const std::string& op, const std::string& body,
                         ShellAnswer answer) {
  // Shares the error format of Call::fail, for refusals that come before a Call exists.
  auto fail = [&answer](int status, const std::string& message) { answer(status, to_json_text(OrderedJson(message))); };
  auto it = operations().find(op);
  // caller is null when the sending window has already closed; it then counts as not the main
  // window.
  auto args = shell_call_arguments(op, it != operations().end(), caller && caller->spec.label == kMainLabel, body);
  if (const auto* refusal = std::get_if<ShellRefusal>(&args)) return fail(refusal->status, refusal->message);
  // Safe to dereference here because any refusal returned above; only a known operation from the
  // main window, so with a non-null caller, gets this far.
  it->second(Call{state, *caller, std::get<OrderedJson>(args), answer});
}

}  // namespace sheetlark::win
