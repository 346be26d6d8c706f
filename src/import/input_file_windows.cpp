// InputFile on Windows. The file is opened with CreateFileW for reading only
// and shares reading, writing and deletion with every other program: a user
// who keeps the CSV open in a spreadsheet program (which holds it for writing)
// can still load it, and that program can go on saving, renaming or replacing
// it while the import reads. Reads are overlapped, so a read that waits (a
// named pipe whose writer is quiet) ends as soon as the stop token is
// requested: the wait covers the read's event and an event that the token's
// stop callback sets, and a stop cancels the read.
#if defined(_WIN32)

#include "import/import_state.h"
#include "import/input_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace sheetlark {

namespace {

// The system's own text for `code`, in the user's language.
Error system_error(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    message.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), bytes, nullptr, nullptr);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
      message.pop_back();
    }
  }
  LocalFree(text);
  if (message.empty()) message = "Windows error " + std::to_string(code);
  return Error(ErrorKind::file, message);
}

bool is_end_of_input(DWORD code) { return code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE; }

}  // namespace

struct InputFile::Native {
  Native(HANDLE file, HANDLE read_done, HANDLE stopped) : file(file), read_done(read_done), stopped(stopped) {}
  ~Native() {
    CloseHandle(stopped);
    CloseHandle(read_done);
    CloseHandle(file);
  }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  HANDLE file;
  HANDLE read_done;          // the overlapped read's event
  HANDLE stopped;            // set once the stop token is requested
  std::uint64_t offset = 0;  // where the next read starts (pipes ignore it)
};

InputFile::InputFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return system_error(GetLastError());
  const HANDLE read_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (read_done == nullptr || stopped == nullptr) {
    const DWORD code = GetLastError();
    if (read_done != nullptr) CloseHandle(read_done);
    if (stopped != nullptr) CloseHandle(stopped);
    CloseHandle(file);
    return system_error(code);
  }
  return InputFile(std::make_unique<Native>(file, read_done, stopped));
}

Result<std::size_t> InputFile::read(char* into, std::size_t size, const std::stop_token& stop) {
  Native& native = *native_;
  if (stop.stop_requested()) return import_cancelled();
  std::stop_callback wake(stop, [&native] { SetEvent(native.stopped); });

  OVERLAPPED request{};
  request.Offset = static_cast<DWORD>(native.offset);
  request.OffsetHigh = static_cast<DWORD>(native.offset >> 32);
  request.hEvent = native.read_done;
  ResetEvent(native.read_done);
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(native.file, into, wanted, nullptr, &request)) {
    const DWORD code = GetLastError();
    if (is_end_of_input(code)) return std::size_t{0};
    if (code != ERROR_IO_PENDING) return system_error(code);
  }
  const HANDLE waits[] = {native.read_done, native.stopped};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
    // Stopped (or the wait itself failed): the read must be over before its
    // buffer and OVERLAPPED go away.
    CancelIoEx(native.file, &request);
    DWORD ignored = 0;
    GetOverlappedResult(native.file, &request, &ignored, TRUE);
    return import_cancelled();
  }
  DWORD got = 0;
  if (!GetOverlappedResult(native.file, &request, &got, FALSE)) {
    const DWORD code = GetLastError();
    if (is_end_of_input(code)) return std::size_t{0};
    return system_error(code);
  }
  native.offset += got;
  return static_cast<std::size_t>(got);
}

}  // namespace sheetlark

#endif
