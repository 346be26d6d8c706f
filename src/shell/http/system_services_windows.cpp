// The browser mode's system services on Windows: the system's preferred
// random generator, the known Documents folder, and the shell's default
// handler for an address.
#if defined(_WIN32)

#include "shell/http/system_services.h"

// windows.h first, in a block of its own: the other system headers need it.
#include <windows.h>

#include <bcrypt.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>

namespace sheetlark {

namespace {

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::wstring wide_of(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

}  // namespace

bool fill_system_random(std::span<unsigned char> bytes) {
  return BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

std::string documents_folder() {
  PWSTR folder = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) out = utf8_of(folder);
  CoTaskMemFree(folder);
  if (out.empty()) {
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder))) out = utf8_of(folder);
    CoTaskMemFree(folder);
  }
  return out;
}

std::string temporary_folder() {
  std::error_code error;
  return utf8_of(std::filesystem::temp_directory_path(error));
}

// A Windows program always runs in the user's desktop session.
bool has_desktop_session() { return true; }

bool open_in_default_browser(const std::string& url) {
  const std::wstring wide = wide_of(url);
  const auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace sheetlark

#endif
