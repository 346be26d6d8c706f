// What the window mode says when the WebView2 runtime is missing (or cannot
// start): what to install, and an offer to use the browser mode instead.
#pragma once

#include <string>

namespace sheetlark::win {

// The message shown, UTF-8.
std::string missing_runtime_message();

// True when the user chose the browser mode.
//
// For tests and unattended runs, the environment variable
// SHEETLARK_RUNTIME_PROMPT=yes|no answers instead of the user: the message
// and the answer are printed on standard output and no dialog is shown. With
// "yes" the browser mode then starts without opening a browser (the caller
// reads the address from standard output).
bool ask_for_browser_mode(bool& open_browser);

}  // namespace sheetlark::win
