#include "invoke/handlers.h"
#include "query/single_statement.h"
#include "core/sql_text.h"

namespace sheetlark {

// Gives a sheet table the name the user chose. SQLite carries the indexes
// over; their names keep the old table name.
Result<OrderedJson> invoke_table_name_change(const CommandContext& context, const RenameArgs& args) {
  ConnectionGuard guard(*context.db.connection);
  if (guard.poisoned()) return Error{kPoisonedLockText};
  const std::string sql =
      "ALTER TABLE " + quote_identifier(args.old_name) + " RENAME TO " + quote_identifier(args.new_name) + ";";
  if (Status status = execute_single(guard.db(), sql); !status) return Error{status.error()};
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
