// The browser mode behind the desktop shell's interface: no window, the same
// UI served over HTTP to a browser (`sheetlark --serve`).
#pragma once

#include <memory>

#include "core/result.h"
#include "shell/http/serve_options.h"
#include "shell/shell.h"

namespace sheetlark {

// Binds the server at once, so that an address in use fails the start-up.
Result<std::unique_ptr<DesktopShell>> create_browser_shell(const ShellConfig& config, const ServeOptions& options);

}  // namespace sheetlark
