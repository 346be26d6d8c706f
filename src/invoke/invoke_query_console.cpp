#include "invoke/handlers.h"
#include "query/single_statement.h"
#include "query/value_text.h"

namespace sheetlark {

// Runs the user's own SQL unchanged and answers every result row as texts.
// The lock is held until the last row is converted, so the rows come from one
// state of the database.
Result<OrderedJson> invoke_query_console(const CommandContext& context, const ConsoleArgs& args) {
  ConnectionLock lock(*context.db.connection);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, kPoisonedLockText);
  sqlite3* db = lock.db();
  // The user may stop a statement that runs too long (and the program's end
  // stops it too).
  InterruptibleWork interruptible(lock);
  Result<Statement> prepared = prepare_single(db, args.query);
  if (!prepared) return prepared.failure();
  OrderedJson rows = OrderedJson::array();
  sqlite3_stmt* stmt = prepared->get();
  if (stmt == nullptr) return rows;

  const int columns = sqlite3_column_count(stmt);
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return database_error(db, rc);
    OrderedJson row = OrderedJson::array();
    for (int column = 0; column < columns; ++column) row.push_back(column_text(stmt, column));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace sheetlark
