#include "core/transaction.h"
#include "invoke/handlers.h"
#include "query/single_statement.h"

namespace sheetlark {

// Runs the pending edits of a sheet view, one statement per text, in order,
// all or nothing: the list runs inside one savepoint that a failure rolls
// back, so the view can keep its edits and send them again without applying
// the first ones twice (an inserted row twice, say). A savepoint also nests in
// a transaction the user opened in the console. The lock is held across the
// whole list so no worker writes between two of its statements.
Result<OrderedJson> invoke_update(const CommandContext& context, const UpdateArgs& args) {
  if (args.list.empty()) return OrderedJson(nullptr);
  Status applied = with_connection(*context.db.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
    Result<Transaction> all = Transaction::savepoint(db, "sheetlark_update");
    if (!all) return all.failure();
    for (const std::string& sql : args.list) {
      if (Status status = execute_single(db, sql); !status) {
        if (Status undone = all->roll_back(); !undone) return undone;
        return status;
      }
    }
    return all->commit();
  });
  if (!applied) return applied.failure();
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
