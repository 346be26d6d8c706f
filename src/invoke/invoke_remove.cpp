#include "invoke/handlers.h"
#include "query/single_statement.h"
#include "core/sql_text.h"

namespace sheetlark {

// Drops a closed sheet's table with its indexes. A table that is already gone
// is no failure, so closing a tab twice is harmless.
Result<OrderedJson> invoke_remove(const CommandContext& context, const TableArgs& args) {
  ConnectionGuard guard(*context.db.connection);
  if (guard.poisoned()) return Error{kPoisonedLockText};
  const std::string sql = "DROP TABLE IF EXISTS " + quote_identifier(args.table) + ";";
  if (Status status = execute_single(guard.db(), sql); !status) return Error{status.error()};
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
