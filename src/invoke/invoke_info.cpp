#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_info(const CommandContext&, const TableArgs&) {
  return Error{"invoke_info is not available yet"};
}

}  // namespace sheetlark
