/*
 * Lists one folder of the serving machine as JSON for the browser mode's file dialog. The path is
 * resolved and normalised first, with an empty path meaning the Documents folder; a regular file's
 * path lists its parent folder and reports the file as selected. Each entry is read, hidden and
 * uninspectable ones are dropped, files are filtered by extension, and the rest are sorted before
 * being packed into the answer along with the parent folder and separator.
 */
#include "shell/http/folder_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "shell/http/system_services.h"
#include "shell/http/utf8_path.h"

namespace sheetlark {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
  // Each byte goes through unsigned char, so UTF-8 bytes above 0x7f never reach tolower as
  // negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool matches(const std::string& name, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return true;
  const std::string lowered = lower(name);
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& extension) {
    if (extension == "*") return true;
    const std::string suffix = "." + lower(extension);
    // "csv" becomes ".csv"; "Data.CSV" matches, but a file named just ".csv" does not, since the
    // name must be longer than the suffix.
    return lowered.size() > suffix.size() && lowered.ends_with(suffix);
  });
}

struct Entry {
  std::string name;
  std::string path;
  bool folder;
  std::uintmax_t size;
};

}  // namespace

Result<OrderedJson> list_folder(const std::string& folder_text, const std::vector<std::string>& extensions) {
  std::error_code error;
  const fs::path asked = path_from_utf8(folder_text.empty() ? documents_folder() : folder_text);
  if (!asked.is_absolute())
    return Error(ErrorKind::bad_argument, "フォルダーは絶対パスで指定してください: " + folder_text);
  // weakly_canonical resolves the part that exists and keeps the rest; its error is checked
  // further down rather than here.
  fs::path folder = fs::weakly_canonical(asked, error).lexically_normal();
  // A trailing separator leaves an empty filename, which would spoil parent_path and the file
  // check.
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();  // "a/b/" is "a/b"
  // A file's path lists its folder, with the file chosen.
  std::optional<fs::path> selected;
  if (!error && fs::is_regular_file(folder, error)) {
    selected = folder;
    folder = folder.parent_path();
  }
  // Catches a failed canonicalisation or file check as well as a missing folder.
  if (error || !fs::is_directory(folder, error)) {
    return Error(ErrorKind::file, "フォルダーを開けません: " + utf8_of(asked));
  }

  std::vector<Entry> entries;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  if (error) return Error(ErrorKind::file, "フォルダーを読めません: " + utf8_of(folder) + " (" + error.message() + ")");
  for (; it != fs::directory_iterator(); it.increment(error)) {
    // An error while stepping ends the loop but keeps the entries already read.
    if (error) break;
    const std::string name = utf8_of(it->path().filename());
    if (name.empty() || name.front() == '.') continue;
    std::error_code entry_error;
    // Links are followed: a link to a folder is entered like a folder.
    const fs::file_status status = it->status(entry_error);
    if (entry_error) continue;
    if (fs::is_directory(status)) {
      entries.push_back({name, utf8_of(it->path()), true, 0});
    } else if (fs::is_regular_file(status) && matches(name, extensions)) {
      const std::uintmax_t size = it->file_size(entry_error);
      // A file whose size cannot be read is still listed, with size 0.
      entries.push_back({name, utf8_of(it->path()), false, entry_error ? 0 : size});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const std::string la = lower(a.name);
    const std::string lb = lower(b.name);
    // Names equal without regard to case fall back to byte order, so "A" sorts before "a" and the
    // order stays fixed.
    return la != lb ? la < lb : a.name < b.name;
  });

  OrderedJson list = OrderedJson::array();
  for (const Entry& entry : entries) {
    list.push_back({{"name", entry.name},
                    {"path", entry.path},
                    {"folder", entry.folder},
                    {"size", entry.folder ? OrderedJson(nullptr) : OrderedJson(entry.size)}});
  }
  const fs::path parent = folder.parent_path();
  OrderedJson answer = OrderedJson::object();
  answer["path"] = utf8_of(folder);
  // At the top the parent is the folder itself, as "/" gives "/", so the answer carries null.
  answer["parent"] = parent == folder || parent.empty() ? OrderedJson(nullptr) : OrderedJson(utf8_of(parent));
  answer["separator"] = std::string(1, static_cast<char>(fs::path::preferred_separator));
  answer["entries"] = std::move(list);
  if (selected) answer["selected"] = utf8_of(*selected);
  return answer;
}

}  // namespace sheetlark
