// What the browser mode asks of the operating system, one small file per
// system: system_services_posix.cpp (Linux) and system_services_windows.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sheetlark {

// Fills `bytes` from the system's cryptographic random source; false when it
// cannot be read.
bool fill_system_random(std::span<unsigned char> bytes);

// `count` bytes from that source as lower-case hexadecimal; nothing when it
// cannot be read.
inline std::optional<std::string> random_hex(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  if (!fill_system_random(bytes)) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

// The user's Documents folder as UTF-8, or the home folder when there is none.
std::string documents_folder();

// The temporary folder uploads are written to, as UTF-8.
std::string temporary_folder();

// Whether a desktop session can show a browser here (not, say, a login over
// SSH or a container without a display).
bool has_desktop_session();

// Asks the desktop to open `url` in the default browser; does not wait for it.
// False when it could not even be asked.
bool open_in_default_browser(const std::string& url);

}  // namespace sheetlark
