#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_create_sheet(const CommandContext&, const CreateSheetArgs&) {
  return Error{"invoke_create_sheet is not available yet"};
}

}  // namespace sheetlark
