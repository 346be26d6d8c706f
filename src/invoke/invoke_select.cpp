#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_select(const CommandContext&, const SelectArgs&) {
  return Error{"invoke_select is not available yet"};
}

}  // namespace sheetlark
