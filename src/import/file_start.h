// A look at the start of a file before it is loaded: the program asks the
// user before loading a file that does not look like text (see
// looks_like_text), since a binary file typed into the open dialog by mistake
// would load as thousands of rows of garbage without a word.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace sheetlark {

// The answer of invoke_open for a file that does not look like text, unless
// the caller asked to load it anyway.
inline constexpr const char* kNotTextFileText = "テキストファイルではないようです";

// How much of a file is looked at: enough for the signature and first records
// of any binary format, and read at once.
inline constexpr std::size_t kFileStartSize = 64 * 1024;

struct FileStart {
  std::string bytes;
  bool whole = false;  // the bytes are the whole file
};

// Up to `size` bytes from the start of the regular file at `path`. Nothing
// for anything else: no file there yet (the import makes one), a folder, a
// pipe or a device, whose reading must not wait here.
Result<std::optional<FileStart>> read_file_start(const std::filesystem::path& path, std::size_t size = kFileStartSize);

// True unless the regular file at `path` has a start that does not look like
// text; a file that cannot be looked at passes, and its import says why.
bool file_looks_like_text(const std::filesystem::path& path);

}  // namespace sheetlark
