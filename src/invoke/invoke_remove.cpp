#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_remove(const CommandContext&, const TableArgs&) {
  return Error{"invoke_remove is not available yet"};
}

}  // namespace sheetlark
