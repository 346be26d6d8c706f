// Paths travel as UTF-8 text in the browser mode's requests and answers. On
// Windows a path built from a narrow string is read in the ANSI code page, so
// every conversion goes through char8_t, which both systems read as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sheetlark {

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace sheetlark
