/*
 * Turns the arguments after the serve switch into ServeOptions. A loop reads options until `--` or
 * until the first argument that does not start with two dashes, and every argument from there on
 * becomes the file list. The index `i` is shared with the value helper, so a helper that takes the
 * next argument moves the loop past it.
 */
#include "shell/http/serve_options.h"

#include <charconv>
#include <string_view>

namespace sheetlark {

namespace {

// Accepts only decimal digits that span the whole text. "8080" passes, while "", "80x", "-1",
// "+80", "0" and "70000" all fail.
Result<unsigned short> port_number(std::string_view text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 1 || value > 65535) {
    return Error(ErrorKind::bad_argument,
                 "--port には 1 から 65535 までの番号を指定してください: " + std::string(text));
  }
  return static_cast<unsigned short>(value);
}

}  // namespace

Result<ServeOptions> parse_serve_options(const std::vector<std::string>& args) {
  ServeOptions options;
  std::size_t i = 0;
  // An option's value may follow it ("--port 8080") or be joined to it ("--port=8080").
  auto value_of = [&](std::string_view arg, std::string_view name) -> Result<std::string> {
    // The name is cut at '=', so "--port=8080" yields "8080" and "--port=" yields an empty value.
    // Otherwise the next argument is taken even if it starts with dashes: "--port --bind" gives
    // the port text "--bind", which then fails.
    if (arg.size() > name.size() && arg[name.size()] == '=') return std::string(arg.substr(name.size() + 1));
    if (i + 1 >= args.size()) return Error(ErrorKind::bad_argument, std::string(name) + " には値が必要です");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // A bare or single-dash argument ends the options and is kept as the first file.
    if (!arg.starts_with("--")) break;
    const std::string_view name = arg.substr(0, arg.find('='));
    if (name == "--port") {
      Result<std::string> value = value_of(arg, name);
      if (!value) return value.failure();
      Result<unsigned short> port = port_number(*value);
      if (!port) return port.failure();
      options.port = *port;
    } else if (name == "--bind") {
      Result<std::string> value = value_of(arg, name);
      if (!value) return value.failure();
      if (value->empty()) return Error(ErrorKind::bad_argument, "--bind にはアドレスを指定してください");
      options.bind_address = *value;
    } else if (arg == "--no-browser") {
      options.open_browser = false;
    } else {
      return Error(ErrorKind::bad_argument,
                   "知らないオプションです: " + std::string(arg) + " (ファイルなら -- の後に指定してください)");
    }
  }
  // Here `i` is past "--", at the first non-option, or at the end, which gives an empty list.
  options.files.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

}  // namespace sheetlark
