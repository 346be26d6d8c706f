/*
 * Converts between UTF-8 text and std::filesystem::path through char8_t views, with no code page
 * involved, and builds the file: URI that SQLite opens from the absolute path's generic UTF-8
 * form, percent-encoding every byte outside a small set of letters, digits and punctuation.
 */
#include "core/file_path.h"

namespace sheetlark {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string utf8_from_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string sqlite_file_uri(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  const std::u8string generic = absolute.generic_u8string();
  std::string uri = "file://";
  // A POSIX path or a network path already starts with '/'; a drive path
  // gets the '/' that SQLite's Windows layer drops again before the letter.
  if (generic.empty() || generic.front() != u8'/') uri += '/';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char8_t unit : generic) {
    const auto byte = static_cast<unsigned char>(unit);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '/' || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == ':';
    if (plain) {
      uri += static_cast<char>(byte);
    } else {
      uri += '%';
      // Encoded byte by byte, so é (UTF-8 bytes C3 A9) becomes %C3%A9 and a space becomes %20.
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0F];
    }
  }
  return uri;
}

}  // namespace sheetlark
