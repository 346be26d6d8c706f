#include "core/sql_text.h"
#include "invoke/handlers.h"
#include "query/single_statement.h"

namespace sheetlark {

// Gives a sheet table the name the user chose. SQLite carries the indexes
// over; their names keep the old table name.
Result<OrderedJson> invoke_table_name_change(const CommandContext& context, const RenameArgs& args) {
  const std::string sql =
      "ALTER TABLE " + quote_identifier(args.old_name) + " RENAME TO " + quote_identifier(args.new_name) + ";";
  Status renamed =
      with_connection(*context.db.connection, kPoisonedLockText, [&](sqlite3* db) { return execute_single(db, sql); });
  if (!renamed) return renamed.failure();
  // A search index is kept by the table's name: the renamed sheet builds its own.
  context.search_indexes->forget(args.old_name);
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
