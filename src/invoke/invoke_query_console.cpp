#include "invoke/handlers.h"
#include "query/result_rows.h"
#include "query/single_statement.h"

namespace sheetlark {

namespace {

// The size a bounded answer's JSON reaches at most (before escaping). The
// console window parses it in one go, which stalls its page for about a
// second per 5 MB on a loaded machine; past it the rows are counted, not sent.
constexpr std::uint64_t kBoundedAnswerBytes = 16ull << 20;

}  // namespace

// Runs the user's own SQL unchanged and answers its result rows as texts:
// every row as a plain array of rows, or, when a `limit` is given, the first
// rows within it and the size budget as {"rows": [...], "total": n}. With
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
  if (args.limit) bounds = {args.limit, kBoundedAnswerBytes};
  Result<ResultRows> read = read_result_rows(db, prepared->get(), args.columns.value_or(false), bounds);
  if (!read) return read.failure();
  if (!args.limit) return std::move(read->rows);
  OrderedJson answer = OrderedJson::object();
  answer["rows"] = std::move(read->rows);
  answer["total"] = read->total;
  return answer;
}

}  // namespace sheetlark
