#include "invoke/handlers.h"

namespace sheetlark {

// The paths the program was started with, for the UI to open once it runs.
Result<OrderedJson> invoke_init(const CommandContext& context) {
  if (context.startup_files.empty()) return Error(ErrorKind::bad_argument, "引数にファイルパスを指定してください");
  OrderedJson paths = OrderedJson::array();
  for (const std::string& path : context.startup_files) paths.push_back(path);
  return paths;
}

}  // namespace sheetlark
