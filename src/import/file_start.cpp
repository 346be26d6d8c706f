/*
 * Reads up to `size` bytes from the start of a regular file, and judges from them whether the file
 * looks like text.
 */
#include "import/file_start.h"

#include <stop_token>
#include <system_error>

#include "import/input_file.h"
#include "text/encoding.h"

namespace sheetlark {

Result<std::optional<FileStart>> read_file_start(const std::filesystem::path& path, std::size_t size) {
  std::error_code ec;
  // An error or anything but a regular file gives an empty optional, not a failure.
  if (!std::filesystem::is_regular_file(path, ec)) return std::optional<FileStart>();
  Result<InputFile> file = InputFile::open(path);
  if (!file) return file.failure();
  FileStart start;
  start.bytes.resize(size);
  std::size_t got = 0;
  // A regular file's reads never wait, so no stop is ever needed.
  const std::stop_token never;
  while (got < size) {
    Result<std::size_t> read = file->read(start.bytes.data() + got, size - got, never);
    if (!read) return read.failure();
    // A zero read means the file ended before `size` bytes. A file of exactly `size` bytes leaves
    // the loop without one, so `whole` stays false.
    if (*read == 0) {
      start.whole = true;
      break;
    }
    got += *read;
  }
  start.bytes.resize(got);
  return std::optional<FileStart>(std::move(start));
}

bool file_looks_like_text(const std::filesystem::path& path) {
  Result<std::optional<FileStart>> start = read_file_start(path);
  // A start that cannot be read passes.
  if (!start || !*start) return true;
  return looks_like_text((*start)->bytes, (*start)->whole);
}

}  // namespace sheetlark
