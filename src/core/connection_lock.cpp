#include "core/connection_lock.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace sheetlark {

namespace {

thread_local const ConnectionLock* innermost_holding = nullptr;

// SQLite's own interrupt is dropped when it comes while no statement is
// stepping (between the preparation and the first step, say); a stop request
// read every this many virtual-machine steps is not.
constexpr int kStopCheckSteps = 1000;

int stop_if_requested(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

}  // namespace

SharedConnection::SharedConnection(SqliteDb db) : db_(std::move(db)) { adopt_connection(); }

void SharedConnection::adopt_connection() {
  memos_ = std::make_unique<TableMemos>(db_.get());
  if (db_) sqlite3_busy_handler(db_.get(), &SharedConnection::on_busy, this);
}

int SharedConnection::on_busy(void* self, int attempts) {
  auto* shared = static_cast<SharedConnection*>(self);
  {
    std::lock_guard lock(shared->background_mutex_);
    if (!shared->background_.empty()) {
      shared->writer_waited_ = true;
      for (sqlite3* db : shared->background_) sqlite3_interrupt(db);
    }
  }
  // SQLite's own busy time-out: short waits first, 5000 ms in all.
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
  static constexpr int kSteps = 12;
  static constexpr int kTimeoutMs = 5000;
  int delay = attempts < kSteps ? kDelays[attempts] : kDelays[kSteps - 1];
  const int prior = attempts < kSteps ? kTotals[attempts] : kTotals[kSteps - 1] + delay * (attempts - (kSteps - 1));
  if (prior + delay > kTimeoutMs) {
    delay = kTimeoutMs - prior;
    if (delay <= 0) return 0;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return 1;
}

BackgroundWriter::BackgroundWriter(SharedConnection& shared, sqlite3* db) : shared_(shared), db_(db) {
  std::lock_guard lock(shared_.background_mutex_);
  shared_.background_.push_back(db_);
}

BackgroundWriter::~BackgroundWriter() {
  std::lock_guard lock(shared_.background_mutex_);
  std::erase(shared_.background_, db_);
}

ConnectionLock::ConnectionLock(SharedConnection& shared)
    : shared_(shared), lock_(shared.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {
  if (db() != nullptr) autocommit_at_entry_ = sqlite3_get_autocommit(db()) != 0;
  outer_ = std::exchange(innermost_holding, this);
}

ConnectionLock::ConnectionLock(SharedConnection& shared, std::try_to_lock_t)
    : shared_(shared), lock_(shared.mutex_, std::try_to_lock), exceptions_at_entry_(std::uncaught_exceptions()) {
  if (!held()) return;
  if (db() != nullptr) autocommit_at_entry_ = sqlite3_get_autocommit(db()) != 0;
  outer_ = std::exchange(innermost_holding, this);
}

const ConnectionLock* ConnectionLock::held_here(const SharedConnection& shared) {
  for (const ConnectionLock* lock = innermost_holding; lock != nullptr; lock = lock->outer_) {
    if (&lock->shared_ == &shared) return lock;
  }
  return nullptr;
}

ConnectionLock::~ConnectionLock() {
  if (!held()) return;
  innermost_holding = outer_;
  if (std::uncaught_exceptions() <= exceptions_at_entry_) return;
  // The holder is unwinding. A transaction it opened (there was none when it
  // took the lock) must not stay open for the next holder to write into.
  sqlite3* connection = db();
  if (connection == nullptr || !autocommit_at_entry_ || sqlite3_get_autocommit(connection) != 0) return;
  if (sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) poison();
}

void ConnectionLock::replace(SqliteDb replacement) {
  std::lock_guard interrupt_lock(shared_.interrupt_mutex_);
  shared_.memos_.reset();
  shared_.db_ = std::move(replacement);
  shared_.adopt_connection();
  autocommit_at_entry_ = true;
}

InterruptibleWork::InterruptibleWork(const ConnectionLock& lock) : shared_(lock.shared()), db_(lock.db()) {
  std::lock_guard interrupt_lock(shared_.interrupt_mutex_);
  shared_.interruptible_ = true;
  shared_.stop_requested_ = false;
  if (db_ != nullptr) sqlite3_progress_handler(db_, kStopCheckSteps, stop_if_requested, &shared_.stop_requested_);
}

InterruptibleWork::~InterruptibleWork() {
  std::lock_guard interrupt_lock(shared_.interrupt_mutex_);
  shared_.interruptible_ = false;
  if (db_ != nullptr) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

bool interrupt_user_sql(SharedConnection& shared) {
  std::lock_guard interrupt_lock(shared.interrupt_mutex_);
  if (!shared.interruptible_ || !shared.db_) return false;
  shared.stop_requested_ = true;
  // Safe from any thread while the connection is open; it is, since
  // replacing it needs this mutex too.
  sqlite3_interrupt(shared.db_.get());
  return true;
}

KeptStatements::~KeptStatements() {
  if (statements_.empty()) return;
  ConnectionLock lock(*shared_);
  statements_.clear();
}

void KeptStatements::drop_if_stale(const ConnectionLock& lock) {
  if (made_on_ == lock.db()) return;
  statements_.clear();  // finalized under the lock; an old connection then closes for good
  made_on_ = lock.db();
}

sqlite3_stmt* KeptStatements::find(const ConnectionLock& lock, std::uint64_t key) {
  drop_if_stale(lock);
  auto it = statements_.find(key);
  return it == statements_.end() ? nullptr : it->second.get();
}

sqlite3_stmt* KeptStatements::keep(const ConnectionLock& lock, std::uint64_t key, Statement stmt) {
  drop_if_stale(lock);
  return (statements_[key] = std::move(stmt)).get();
}

}  // namespace sheetlark
