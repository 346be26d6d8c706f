/*
 * Gives each browser upload its own numbered subfolder under one private folder, which is randomly
 * named and is created inside the temporary folder on first use. new_file checks the name before
 * any folder is made, then relies on ensure_root for the shared folder. discard removes one upload
 * and remove_all removes every upload. has_room_for measures the private folder, or the temporary
 * folder while the private folder does not exist yet.
 */
#include "shell/http/upload_folder.h"

#include <system_error>

#include "shell/http/name_rules.h"
#include "shell/http/system_services.h"
#include "shell/http/utf8_path.h"

namespace sheetlark {

namespace fs = std::filesystem;

namespace {

// Room kept free beyond an upload, so that the import and the system still
// have some.
constexpr std::uint64_t kSpareBytes = 64ull << 20;

}  // namespace

// Only the part after the last slash or backslash is kept, so "C:\Docs\book.xlsx" gives
// "book.xlsx" and "docs/" leaves nothing and fails. The limit of 255 counts bytes, not characters.
Result<std::string> upload_file_name(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.empty() || is_dot_segment(name) || name.size() > 255) {
    return Error(ErrorKind::bad_argument, "ファイル名が使えません: " + std::string(name));
  }
  if (has_control_character(name)) return Error(ErrorKind::bad_argument, "ファイル名に制御文字があります");
  return std::string(name);
}

Status UploadFolder::ensure_root() {
  if (!root_.empty()) return {};
  std::error_code error;
  // Six random bytes give a 12-digit suffix. When the name already exists, create_directory
  // returns false and the loop tries again; after eight misses, the last error, if there is one,
  // is added to the message.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Unguessable, so that no other user of the machine can place a folder of that name first.
    std::optional<std::string> suffix = random_hex(6);
    if (!suffix) return Error(ErrorKind::file, "システムの乱数が読めないため、アップロード先を作れません");
    fs::path candidate = temporary_root_ / ("sheetlark-uploads-" + *suffix);
    if (fs::create_directory(candidate, error)) {
      // Uploaded files may hold anything: only the user reads them.
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
      root_ = std::move(candidate);
      return {};
    }
  }
  return Error(ErrorKind::file, "一時フォルダーにアップロード先を作れません: " + utf8_of(temporary_root_) +
                                    (error ? " (" + error.message() + ")" : std::string()));
}

Result<fs::path> UploadFolder::new_file(std::string_view name) {
  Result<std::string> file_name = upload_file_name(name);
  if (!file_name) return file_name.failure();
  if (Status root = ensure_root(); !root) return root.failure();
  std::error_code error;
  // next_ grows with every call, so two uploads of book.xlsx land in "1" and "2". The file itself
  // is not created here.
  const fs::path folder = root_ / std::to_string(++next_);
  if (!fs::create_directory(folder, error)) {
    return Error(ErrorKind::file, "アップロード先を作れません: " + utf8_of(folder));
  }
  return folder / path_from_utf8(*file_name);
}

// There must be 64 MiB left over after the upload: with 100 MiB available, a 40 MiB upload fails
// and a 30 MiB upload passes. Testing available >= size first keeps the unsigned subtraction from
// wrapping, and a failed query answers false.
bool UploadFolder::has_room_for(std::uint64_t size) const {
  std::error_code error;
  const fs::space_info space = fs::space(root_.empty() ? temporary_root_ : root_, error);
  return !error && space.available >= size && space.available - size >= kSpareBytes;
}

// Removes the numbered subfolder around `file`, so `file` must be a path returned by new_file.
void UploadFolder::discard(const fs::path& file) {
  std::error_code error;
  fs::remove_all(file.parent_path(), error);
}

// Clearing root_ makes the next upload create a new private folder.
void UploadFolder::remove_all() {
  if (root_.empty()) return;
  std::error_code error;
  fs::remove_all(root_, error);
  root_.clear();
}

}  // namespace sheetlark
