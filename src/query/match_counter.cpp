#include "query/match_counter.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

#include "core/sql_text.h"
#include "core/sqlite_handle.h"
#include "query/sheet_counts.h"
#include "query/sheet_facts.h"

namespace sheetlark {

namespace {

using Clock = std::chrono::steady_clock;

// Work per holding, and the pause after it: a mutex lets whoever just
// released it take it again before a waiting thread wakes, so without the
// pause a page request could wait for the whole count.
constexpr auto kHoldingTime = std::chrono::milliseconds(40);
constexpr auto kPause = std::chrono::milliseconds(2);
constexpr int kRestartsBeforeOneHolding = 3;
constexpr std::int64_t kFirstSpan = 256;  // row ids counted in the first holding; it grows to kHoldingTime

Result<std::int64_t> count_stretch(sqlite3* db, const PageRequest& request, std::int64_t from,
                                   std::optional<std::int64_t> to) {
  Result<Statement> stmt = prepare(db, stretch_count_statement(request, to.has_value()));
  if (!stmt) return stmt.failure();
  bind_conditions(stmt->get(), request);
  sqlite3_bind_int64(stmt->get(), sqlite3_bind_parameter_index(stmt->get(), ":from"), from);
  if (to) sqlite3_bind_int64(stmt->get(), sqlite3_bind_parameter_index(stmt->get(), ":to"), *to);
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW) return database_error(db, rc);
  return sqlite3_column_int64(stmt->get(), 0);
}

// The smallest and largest row id, or nothing for an empty table.
Result<std::optional<std::pair<std::int64_t, std::int64_t>>> id_range(sqlite3* db, std::string_view table) {
  // Two subqueries: SQLite finds a lone min() or max() at one end of the
  // table, but scans the table for both together.
  const std::string t = quote_identifier(table);
  Result<Statement> stmt = prepare(db, "SELECT (SELECT min(id) FROM " + t + "), (SELECT max(id) FROM " + t + ")");
  if (!stmt) return stmt.failure();
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW) return database_error(db, rc);
  if (sqlite3_column_type(stmt->get(), 0) == SQLITE_NULL) return std::optional<std::pair<std::int64_t, std::int64_t>>();
  return std::optional<std::pair<std::int64_t, std::int64_t>>(std::pair<std::int64_t, std::int64_t>(
      sqlite3_column_int64(stmt->get(), 0), sqlite3_column_int64(stmt->get(), 1)));
}

// One holding's work: the next stretch, or the whole count.
struct Step {
  std::int64_t matched = 0;
  bool done = false;
  bool restart = false;
};

class Counter {
 public:
  Counter(SharedConnection& shared, const PageRequest& request) : shared_(shared), request_(request) {}

  Result<Step> step(bool in_one_holding) {
    ConnectionLock lock(shared_);
    if (lock.poisoned()) return Error(ErrorKind::lock_refused, kPoisonedLockText);
    sqlite3* db = lock.db();
    TableMemos& memos = lock.memos();
    if (!started_) {
      started_ = true;
      matched_ = 0;
      std::optional<TableMemos::Mark> mark = memos.mark(request_.table);
      if (in_one_holding || !mark) {
        SheetFactsHandle facts(&memos, request_.table);
        Result<std::int64_t> all = count_matched_rows(db, request_, *facts);
        if (!all) return all.failure();
        return Step{*all, true, false};
      }
      Result<std::optional<std::pair<std::int64_t, std::int64_t>>> ids = id_range(db, request_.table);
      if (!ids) return ids.failure();
      if (!*ids) return Step{0, true, false};
      from_ = (*ids)->first;
      highest_ = (*ids)->second;
      memos.expect_appends(request_.table, highest_);
      mark_ = memos.mark(request_.table);
    } else if (memos.mark(request_.table) != mark_) {
      started_ = false;
      return Step{matched_, false, true};
    }
    // The last stretch reaches past the highest id: rows added since the
    // count began are counted there.
    const bool last = from_ > highest_ - span_;
    const auto began = Clock::now();
    Result<std::int64_t> counted =
        count_stretch(db, request_, from_, last ? std::nullopt : std::optional<std::int64_t>(from_ + span_));
    if (!counted) return counted.failure();
    matched_ += *counted;
    if (last) return Step{matched_, true, false};
    from_ += span_;
    const auto took = std::max(Clock::now() - began, Clock::duration(std::chrono::microseconds(100)));
    const double scale = std::clamp(std::chrono::duration<double>(kHoldingTime) / took, 0.25, 4.0);
    span_ = std::max<std::int64_t>(64, static_cast<std::int64_t>(static_cast<double>(span_) * scale));
    return Step{matched_, false, false};
  }

 private:
  SharedConnection& shared_;
  const PageRequest& request_;
  bool started_ = false;
  std::int64_t from_ = 0, highest_ = 0, matched_ = 0;
  std::int64_t span_ = kFirstSpan;
  std::optional<TableMemos::Mark> mark_;
};

}  // namespace

Status count_matches(SharedConnection& shared, const PageRequest& request, const std::stop_token& stop,
                     const CountReport& report) {
  Counter counter(shared, request);
  int restarts = 0;
  for (;;) {
    if (stop.stop_requested()) return Error(ErrorKind::cancelled, "count stopped");
    Result<Step> step = counter.step(restarts >= kRestartsBeforeOneHolding);
    if (!step) return step.failure();
    if (step->restart) ++restarts;
    report(step->restart ? 0 : step->matched, step->done);
    if (step->done) return {};
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace sheetlark
