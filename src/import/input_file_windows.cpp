// InputFile on Windows: not interruptible yet. A plain stream reads the file,
// so a named pipe without a writer, or a pipe whose writer goes quiet, still
// keeps the import's reading thread waiting after its sheet is closed.
//
// What the Windows version needs: open with CreateFileW (sharing read and
// write, so a pipe's writer is not shut out), and read with ReadFile from a
// handle opened for overlapped I/O, waiting with WaitForMultipleObjects on the
// read's event and an event that a std::stop_callback sets; on a stop,
// CancelIoEx the read and answer import_cancelled(). ERROR_BROKEN_PIPE and
// ERROR_HANDLE_EOF are the end of input.
#if defined(_WIN32)

#include "import/input_file.h"
#include "import/import_state.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace sheetlark {

struct InputFile::Native {
  std::ifstream in;
};

InputFile::InputFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
  auto native = std::make_unique<Native>();
  native->in.open(path, std::ios::binary);
  if (!native->in) return Error(ErrorKind::file, std::generic_category().message(errno));
  return InputFile(std::move(native));
}

Result<std::size_t> InputFile::read(char* into, std::size_t size, const std::stop_token& stop) {
  if (stop.stop_requested()) return import_cancelled();
  std::ifstream& in = native_->in;
  in.read(into, static_cast<std::streamsize>(size));
  if (in.bad()) return Error(ErrorKind::file, "入出力エラー");
  return static_cast<std::size_t>(in.gcount());
}

}  // namespace sheetlark

#endif
