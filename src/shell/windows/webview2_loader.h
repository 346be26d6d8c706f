// WebView2Loader.dll, shipped beside the program, loaded when the window mode
// starts. Loading it at run time (rather than linking its import library)
// keeps the program starting without it, so that a missing loader or runtime
// can be explained to the user instead of failing before main.
#pragma once

#include <windows.h>

#include "WebView2.h"

namespace sheetlark::win {

struct WebView2Loader {
  using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

  HMODULE module = nullptr;
  CreateEnvironment create_environment = nullptr;
};

// Null functions when the DLL is missing or is not the loader.
WebView2Loader load_webview2_loader();

}  // namespace sheetlark::win
