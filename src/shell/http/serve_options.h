// The command line of the browser mode: `sheetlark --serve [--port N]
// [--bind ADDR] [--no-browser] [--] [FILE...]`. Options come first; the first
// argument that is not one (or everything after `--`) starts the files.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace sheetlark {

inline constexpr const char* kServeSwitch = "--serve";
inline constexpr const char* kLoopbackAddress = "127.0.0.1";

struct ServeOptions {
  std::string bind_address = kLoopbackAddress;
  unsigned short port = 0;  // 0: a free port chosen by the system
  bool open_browser = true;
  std::vector<std::string> files;
};

// `args` are the arguments after `--serve`.
Result<ServeOptions> parse_serve_options(const std::vector<std::string>& args);

}  // namespace sheetlark
