/*
 * Builds the notice shown when the WebView2 runtime is missing or cannot start, and gets the
 * user's choice between the browser mode and quitting. The choice comes from a message box or,
 * when the environment variable is set, from that variable with no dialog.
 */
#include "shell/windows/runtime_prompt.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/windows/wide_text.h"

namespace sheetlark::win {

namespace {

// Printed next to the answer, so the output shows that the variable decided it and not the user.
constexpr const char* kAnswerVariable = "SHEETLARK_RUNTIME_PROMPT";

}  // namespace

std::string missing_runtime_message() {
  return "Sheetlark のウィンドウを表示するには、Microsoft Edge WebView2 ランタイムが必要です。\n"
         "このコンピューターには見つかりませんでした (または起動できませんでした)。\n"
         "\n"
         "Microsoft の「Evergreen WebView2 ランタイム」をインストールしてから、もう一度起動してください:\n"
         "https://developer.microsoft.com/microsoft-edge/webview2/\n"
         "\n"
         "代わりに、既定のブラウザーで Sheetlark を開きますか?\n"
         "(「はい」でブラウザーモードを起動します。「いいえ」で終了します。)";
}

bool ask_for_browser_mode(bool& open_browser) {
  const std::string message = missing_runtime_message();
  const wchar_t* preset = _wgetenv(L"SHEETLARK_RUNTIME_PROMPT");
  // Only the exact text "yes" chooses the browser mode; any other non-empty value counts as no. An
  // empty value falls through to the dialog.
  if (preset && *preset) {
    const bool yes = std::wstring_view(preset) == L"yes";
    std::printf("%s\n%s=%s\n", message.c_str(), kAnswerVariable, yes ? "yes" : "no");
    std::fflush(stdout);
    // Answered from the variable, the caller is told not to open a browser; it reads the address
    // from standard output instead.
    open_browser = false;
    return yes;
  }
  open_browser = true;
  const std::wstring text = wide_from_utf8(message);
  const int choice = MessageBoxW(nullptr, text.c_str(), L"Sheetlark", MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND);
  return choice == IDYES;
}

}  // namespace sheetlark::win
