#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_open(const CommandContext&, const OpenArgs&) {
  return Error{"invoke_open is not available yet"};
}

}  // namespace sheetlark
