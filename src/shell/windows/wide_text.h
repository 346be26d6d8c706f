// UTF-8 inside the program, UTF-16 at every call into Windows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace sheetlark::win {

inline std::wstring wide_from_utf8(std::string_view text) {
  // Empty input returns at once, since a zero length makes the conversion call fail rather than
  // return 0.
  if (text.empty()) return {};
  // First pass, with no buffer, only counts the UTF-16 units needed; e.g. "é" (two bytes) needs
  // one, so `out` is sized exactly before the second call fills it.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

inline std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  // Same two-pass sizing, as one UTF-16 unit may need up to three UTF-8 bytes.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace sheetlark::win
