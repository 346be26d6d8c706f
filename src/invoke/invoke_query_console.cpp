#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "invoke/handlers.h"
#include "query/result_rows.h"
#include "query/single_statement.h"
#include "query/statement_kind.h"

namespace sheetlark {

namespace {

// The size a bounded answer's JSON reaches at most (before escaping). The
// console window parses it in one go, which stalls its page for about a
// second per 5 MB on a loaded machine; past it the rows are counted, not sent.
constexpr std::uint64_t kBoundedAnswerBytes = 16ull << 20;

// Tells every window, for its own lifetime, that the console's statement
// holds the database: the main window's requests wait behind it, and its
// waiting overlay offers the same stop as the console.
class HoldingNotice {
 public:
  explicit HoldingNotice(std::shared_ptr<EventSink> events) : events_(std::move(events)) {
    if (events_) emit_query(*events_, true);
  }
  ~HoldingNotice() {
    if (events_) emit_query(*events_, false);
  }
  HoldingNotice(const HoldingNotice&) = delete;
  HoldingNotice& operator=(const HoldingNotice&) = delete;

 private:
  std::shared_ptr<EventSink> events_;
};

}  // namespace

// Runs the user's own SQL unchanged and answers its result rows as texts:
// every row as a plain array of rows, or, when a `limit` or an `outcome` is
// asked for, {"rows": [...], "total": n}, the rows within the limit and the
// size budget. With `columns` the rows start with the column names. With
// `outcome` the answer also holds the statement's "kind" and "changes", the
// rows an INSERT, UPDATE or DELETE changed (null for every other kind), and a
// failure says where in the text it lies when SQLite does. The lock is held
// until the last row is read, so the rows come from one state of the
// database.
Result<OrderedJson> invoke_query_console(const CommandContext& context, const ConsoleArgs& args) {
  const bool outcome = args.outcome.value_or(false);
  ConnectionLock lock(*context.db.connection);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, kPoisonedLockText);
  sqlite3* db = lock.db();
  // The user may stop a statement that runs too long (and the program's end
  // stops it too).
  InterruptibleWork interruptible(lock);
  HoldingNotice notice(context.events);
  std::optional<std::size_t> failed_at;
  Result<Statement> prepared = prepare_single(db, args.query, outcome ? &failed_at : nullptr);
  if (!prepared) {
    Error failure = prepared.failure();
    failure.sql_offset = failed_at;
    return failure;
  }

  ResultBounds bounds;
  if (args.limit) bounds = {args.limit, kBoundedAnswerBytes};
  Result<ResultRows> read = read_result_rows(db, prepared->get(), args.columns.value_or(false), bounds);
  if (!read) return read.failure();
  if (!args.limit && !outcome) return std::move(read->rows);
  OrderedJson answer = OrderedJson::object();
  answer["rows"] = std::move(read->rows);
  answer["total"] = read->total;
  if (outcome) {
    // sqlite3_changes() keeps the count of the last INSERT, UPDATE or DELETE
    // through statements of every other kind: only those report it.
    const std::string kind = statement_kind(args.query);
    const bool counted = *prepared && counts_changes(kind);
    answer["kind"] = kind;
    answer["changes"] = counted ? OrderedJson(sqlite3_changes64(db)) : OrderedJson(nullptr);
  }
  return answer;
}

}  // namespace sheetlark
