// InputFile on POSIX systems. The file is opened non-blocking, so opening a
// FIFO does not wait for a writer, and every read first polls for bytes in
// short rounds that look at the stop token in between. Linux reports a FIFO
// opened this way as hung up only after a writer has come and gone, so the
// poll waits for the first writer as a blocking open would have, and reads
// the end of input once the last writer closes.
#if !defined(_WIN32)

#include "import/import_state.h"
#include "import/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sheetlark {

namespace {

// How long a read waits for bytes before it looks at its stop token again.
constexpr int kStopCheckMilliseconds = 50;

Error system_error(int code) { return Error(ErrorKind::file, std::generic_category().message(code)); }

}  // namespace

struct InputFile::Native {
  explicit Native(int fd) : fd(fd) {}
  ~Native() { ::close(fd); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  int fd;
};

InputFile::InputFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return system_error(errno);
  return InputFile(std::make_unique<Native>(fd));
}

Result<std::size_t> InputFile::read(char* into, std::size_t size, const std::stop_token& stop) {
  const int fd = native_->fd;
  for (;;) {
    if (stop.stop_requested()) return import_cancelled();
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, kStopCheckMilliseconds);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (ready == 0) continue;  // nothing yet
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    if (errno == EPIPE) return std::size_t{0};
    return system_error(errno);
  }
}

}  // namespace sheetlark

#endif
