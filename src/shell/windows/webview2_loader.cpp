#include "shell/windows/webview2_loader.h"

#include <string>

namespace sheetlark::win {

namespace {

// The folder of the running program, with its trailing backslash: the DLL is
// taken from there only, never from the current folder or the PATH.
std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

template <class Function>
Function function_of(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

WebView2Loader load_webview2_loader() {
  WebView2Loader loader;
  const std::wstring file = program_folder() + L"WebView2Loader.dll";
  loader.module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!loader.module) return loader;
  loader.create_environment =
      function_of<WebView2Loader::CreateEnvironment>(loader.module, "CreateCoreWebView2EnvironmentWithOptions");
  return loader;
}

}  // namespace sheetlark::win
