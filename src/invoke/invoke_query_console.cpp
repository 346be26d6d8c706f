#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_query_console(const CommandContext&, const ConsoleArgs&) {
  return Error{"invoke_query_console is not available yet"};
}

}  // namespace sheetlark
