#include "invoke/handlers.h"
#include "query/single_statement.h"

namespace sheetlark {

// Runs the pending edits of a sheet view, one statement per text, in order.
// Each statement commits on its own, so a failure leaves the ones before it
// applied; the lock is held across the whole list so no worker writes between
// two of them.
Result<OrderedJson> invoke_update(const CommandContext& context, const UpdateArgs& args) {
  if (args.list.empty()) return OrderedJson(nullptr);
  Status applied = with_connection(*context.db.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
    for (const std::string& sql : args.list) {
      if (Status status = execute_single(db, sql); !status) return status;
    }
    return {};
  });
  if (!applied) return applied.failure();
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
