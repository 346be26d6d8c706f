#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_update(const CommandContext&, const UpdateArgs&) {
  return Error{"invoke_update is not available yet"};
}

}  // namespace sheetlark
