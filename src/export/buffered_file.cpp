/*
 * Wraps an ofstream with a pending buffer written in one call on demand, and turns stream failures
 * into file errors carrying errno's text.
 */
#include "export/buffered_file.h"

#include <cerrno>
#include <system_error>

#include "core/file_path.h"

namespace sheetlark {

namespace {

// The system's reason for the last failure, when it left one.
std::string reason(const char* what) {
  const int code = errno;
  std::string text = what;
  if (code != 0) text += ": " + std::generic_category().message(code);
  return text;
}

}  // namespace

Status BufferedFile::open(const std::string& path) {
  // Cleared first so a stale errno from an earlier call is not reported as this failure's reason.
  errno = 0;
  stream_.open(path_from_utf8(path), std::ios::binary | std::ios::out | std::ios::trunc);
  if (!stream_.is_open()) return Error(ErrorKind::file, reason("cannot create the file"));
  return {};
}

Status BufferedFile::write_pending() {
  if (pending_.empty()) return {};
  errno = 0;
  stream_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
  if (!stream_) return Error(ErrorKind::file, reason("cannot write the file"));
  return {};
}

Status BufferedFile::close() {
  Status written = write_pending();
  if (!stream_.is_open()) return written;
  errno = 0;
  stream_.close();
  // A close failure is reported only when the writes succeeded, so the first error is the one
  // returned.
  if (written && !stream_) return Error(ErrorKind::file, reason("cannot write the file"));
  return written;
}

}  // namespace sheetlark
