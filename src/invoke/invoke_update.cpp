#include "invoke/handlers.h"
#include "query/single_statement.h"

namespace sheetlark {

// Runs the pending edits of a sheet view, one statement per text, in order.
// Each statement commits on its own, so a failure leaves the ones before it
// applied; the lock is held across the whole list so no worker writes between
// two of them.
Result<OrderedJson> invoke_update(const CommandContext& context, const UpdateArgs& args) {
  if (args.list.empty()) return OrderedJson(nullptr);
  ConnectionGuard guard(*context.db.connection);
  if (guard.poisoned()) return Error{kPoisonedLockText};
  for (const std::string& sql : args.list) {
    if (Status status = execute_single(guard.db(), sql); !status) return Error{status.error()};
  }
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
