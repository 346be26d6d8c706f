#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_export(const CommandContext&, const ExportArgs&) {
  return Error{"invoke_export is not available yet"};
}

}  // namespace sheetlark
