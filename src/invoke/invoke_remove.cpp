#include "core/sql_text.h"
#include "invoke/handlers.h"
#include "query/single_statement.h"

namespace sheetlark {

// Drops a closed sheet's table with its indexes. A table that is already gone
// is no failure, so closing a tab twice is harmless.
Result<OrderedJson> invoke_remove(const CommandContext& context, const TableArgs& args) {
  // A sheet still loading stops loading: nobody will look at its rows.
  context.workers.request_stop(args.table);
  const std::string sql = "DROP TABLE IF EXISTS " + quote_identifier(args.table) + ";";
  Status dropped =
      with_connection(*context.db.connection, kPoisonedLockText, [&](sqlite3* db) { return execute_single(db, sql); });
  if (!dropped) return dropped.failure();
  // Its search index goes with it (a file that can be as large as the sheet).
  context.search_indexes->forget(args.table);
  return OrderedJson(nullptr);
}

}  // namespace sheetlark
