#include "invoke/handlers.h"

namespace sheetlark {

// Storage switches: the whole database moves into a file, or back into memory.
Result<OrderedJson> invoke_to_file_base(const CommandContext& context, const ToFileArgs& args) {
  if (Status status = switch_to_file(context.db, args.file); !status) return status.failure();
  return OrderedJson(nullptr);
}

Result<OrderedJson> invoke_to_memory_base(const CommandContext& context) {
  if (Status status = switch_to_memory(context.db); !status) return status.failure();
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
