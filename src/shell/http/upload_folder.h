// Files uploaded from the browser land in a private folder of the system's
// temporary folder, one subfolder per upload so that the file keeps its name
// (the sheet is named after it) even when two uploads share one. The folder
// goes when the server ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace sheetlark {

class UploadFolder {
 public:
  explicit UploadFolder(std::filesystem::path temporary_root) : temporary_root_(std::move(temporary_root)) {}
  ~UploadFolder() { remove_all(); }
  UploadFolder(const UploadFolder&) = delete;
  UploadFolder& operator=(const UploadFolder&) = delete;

  // A new, empty place for an upload called `name` (a file name as the
  // browser gave it; only its last part is used).
  Result<std::filesystem::path> new_file(std::string_view name);
  // Whether the temporary folder has room for `size` more bytes.
  bool has_room_for(std::uint64_t size) const;
  // An upload that did not complete: its file and subfolder go.
  void discard(const std::filesystem::path& file);
  void remove_all();

 private:
  Status ensure_root();

  std::filesystem::path temporary_root_;
  std::filesystem::path root_;  // empty until the first upload
  unsigned next_ = 0;
};

// The last part of a file name as the browser sends it; fails for names that
// are empty, "." or "..", or hold control characters.
Result<std::string> upload_file_name(std::string_view name);

}  // namespace sheetlark
