// The file an import reads, opened so that waiting for its bytes never
// outlasts the import. A FIFO may have no writer yet, and a pipe's writer may
// go quiet; a plain read then waits for ever, and with it the thread and the
// closed sheet's memory. Here opening never waits for a writer, and a read
// waits for bytes only until its stop token is requested (the sheet was
// closed, or the program is ending).
//
// How a read waits is the platform's business: input_file_posix.cpp (Linux
// and the other POSIX systems) and input_file_windows.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stop_token>

#include "core/result.h"

namespace sheetlark {

class InputFile {
 public:
  // Opens `path` for reading; fails with the system's text.
  static Result<InputFile> open(const std::filesystem::path& path);

  InputFile(InputFile&&) noexcept;
  InputFile& operator=(InputFile&&) noexcept;
  ~InputFile();

  // Reads up to `size` bytes into `into` and answers how many: 0 only at the
  // end of the input (a broken pipe counts as the end). Fails with
  // import_cancelled() once `stop` is requested, also while waiting.
  Result<std::size_t> read(char* into, std::size_t size, const std::stop_token& stop);

 private:
  struct Native;
  explicit InputFile(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace sheetlark
