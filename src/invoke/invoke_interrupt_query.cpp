#include "invoke/handlers.h"

namespace sheetlark {

// Stops the query console's statement while it runs and answers whether one
// was running. It runs on the queue of commands that never wait for the
// connection, so it answers at once while the statement holds it; the
// statement then fails with SQLite's "interrupted" and its command answers
// that. Nothing else that holds the connection is touched.
Result<OrderedJson> invoke_interrupt_query(const CommandContext& context) {
  return OrderedJson(interrupt_user_sql(*context.db.connection));
}

}  // namespace sheetlark
