#include "invoke/handlers.h"

namespace sheetlark {

// Not built yet: answers a clear failure until its body lands.
Result<OrderedJson> invoke_table_name_change(const CommandContext&, const RenameArgs&) {
  return Error{"invoke_table_name_change is not available yet"};
}

}  // namespace sheetlark
