#include "invoke/handlers.h"
#include "query/result_rows.h"
#include "query/single_statement.h"

namespace sheetlark {

namespace {

// The cell texts a bounded answer carries at most. Its JSON is about this
// size too, and the console window holds it as strings; past it the rows are
// counted, not sent.
constexpr std::uint64_t kBoundedAnswerTextBytes = 64ull << 20;

}  // namespace

// Runs the user's own SQL unchanged and answers its result rows as texts:
// every row as a plain array of rows, or, when a `limit` is given, the first
// rows within it and the text budget as {"rows": [...], "total": n}. With
// `columns` the rows start with the column names. The lock is held until the
// last row is read, so the rows come from one state of the database.
Result<OrderedJson> invoke_query_console(const CommandContext& context, const ConsoleArgs& args) {
  ConnectionLock lock(*context.db.connection);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, kPoisonedLockText);
  sqlite3* db = lock.db();
  // The user may stop a statement that runs too long (and the program's end
  // stops it too).
  InterruptibleWork interruptible(lock);
  Result<Statement> prepared = prepare_single(db, args.query);
  if (!prepared) return prepared.failure();

  ResultBounds bounds;
  if (args.limit) bounds = {args.limit, kBoundedAnswerTextBytes};
  Result<ResultRows> read = read_result_rows(db, prepared->get(), args.columns.value_or(false), bounds);
  if (!read) return read.failure();
  if (!args.limit) return std::move(read->rows);
  OrderedJson answer = OrderedJson::object();
  answer["rows"] = std::move(read->rows);
  answer["total"] = read->total;
  return answer;
}

}  // namespace sheetlark
