// The connection lock: all sheets live in one SQLite connection, opened
// without SQLite's own mutex and shared by every command and worker thread.
// Its rules, the only place they are written down:
//
//  1. The connection, and every statement prepared on it, is used only while
//     the lock is held. Take it with `with_connection` (or a `ConnectionLock`
//     for a holding that needs the lock object itself); statements are
//     finalized before the holding ends, or kept in a `KeptStatements`, which
//     finalizes them under the lock.
//  2. A holder waits on nothing but the database while it holds the lock: no
//     other lock except the short-lived `DrawnNames` one and the list of
//     background writers (rule 8), no queue, no reply from another thread. Sending an event only posts it, so workers
//     may send theirs while holding the lock.
//  3. Who holds it for how long: a command for all of its database work; the
//     import worker for each column it adds, each batch of 1000 lines and
//     each index it builds at its end; the new-sheet worker for each step; the export worker for the whole file; a
//     storage switch for the whole copy. A request that arrives meanwhile
//     waits, with no time-out.
//  4. A storage switch replaces the connection inside the lock; the next
//     holder sees the new one. Statements kept on the old one are finalized at
//     their owner's next holding.
//  5. A holder that unwinds with an exception leaves the connection as it
//     found it: a transaction it opened is rolled back. Only if that fails is
//     the lock marked unusable, and every later holder is refused.
//  6. What is learnt about a table's rows and kept between holdings (its
//     live count, where rows stand in an order: `TableMemos`) belongs to the
//     connection, is used only under the lock, and is forgotten as soon as
//     the table may have changed; a replaced connection starts with none.
//     Background work that reads a sheet over several holdings checks at
//     each one that the sheet is unchanged since the last (`TableMemos::mark`)
//     and starts again when it is not; it never leaves a transaction open
//     from one holding to the next.
//  7. One thing may touch the connection without the lock: stopping the
//     user's own SQL (the console) while it runs. A holder marks such work
//     with an `InterruptibleWork`; `interrupt_user_sql` interrupts it, and
//     only it, under a second, short-lived mutex that also guards the
//     connection's replacement, so it never reaches a closed connection.
//     The request stays until the work ends, so a stop that arrives between
//     two statements, or before the first step, is not lost.
//  8. Work that would hold SQLite's write lock for many seconds (building a
//     text column's index on a database file) runs on a second connection
//     to the same file, a `BackgroundWriter`, without this lock: the program's
//     connection goes on reading meanwhile (write-ahead log). It commits only
//     while holding this lock, and only when the program's connection has no
//     transaction open, so no statement of the program's ever sees the file
//     change under it. A write of the program's that finds the file's write
//     lock taken interrupts every background writer (the connection's busy
//     handler), which rolls back and tries again later: the program's own
//     writes wait for it a few milliseconds at most, and never fail for it.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/sqlite_handle.h"
#include "core/table_memos.h"

namespace sheetlark {

// What a refused holder answers, by the kind of command: page reads say the
// first, everything else the second.
inline constexpr const char* kLockFailedText = "Failed to lock connection";
inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

class ConnectionLock;

// The lock and the connection inside it; reachable only through a ConnectionLock.
class SharedConnection {
 public:
  explicit SharedConnection(SqliteDb db);

 private:
  friend class ConnectionLock;
  friend class BackgroundWriter;
  // Waits as SQLite's 5000 ms busy time-out does, after interrupting the
  // background writers.
  static int on_busy(void* self, int attempts);
  void adopt_connection();  // hooks for the connection now in db_
  friend class InterruptibleWork;
  friend bool interrupt_user_sql(SharedConnection& shared);
  std::mutex mutex_;
  SqliteDb db_;  // guarded by mutex_ (replaced under both mutexes)
  // Destroyed before the connection it hooks into is closed.
  std::unique_ptr<TableMemos> memos_;  // guarded by mutex_
  bool poisoned_ = false;              // guarded by mutex_
  std::mutex interrupt_mutex_;
  bool interruptible_ = false;  // guarded by interrupt_mutex_
  // Read by SQLite's progress handler while the interruptible work steps.
  std::atomic<bool> stop_requested_{false};
  std::mutex background_mutex_;
  std::vector<sqlite3*> background_;  // guarded by background_mutex_
  // Set when a write of the program's connection found a background writer in its way.
  std::atomic<bool> writer_waited_{false};
};

// A second connection to the database file, writing in the background (rule
// 8), registered for its lifetime. Made only for a database file.
class BackgroundWriter {
 public:
  BackgroundWriter(SharedConnection& shared, sqlite3* db);
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Whether a write of the program's connection waited for a background
  // writer since the last `reset`; the writer then rolls back.
  bool writer_waited() const { return shared_.writer_waited_; }
  void reset() { shared_.writer_waited_ = false; }

 private:
  SharedConnection& shared_;
  sqlite3* db_;
};

// One holding of the lock, for the lifetime of the object.
class ConnectionLock {
 public:
  explicit ConnectionLock(SharedConnection& shared);
  // Takes the lock only if it is free at once; `held()` tells.
  ConnectionLock(SharedConnection& shared, std::try_to_lock_t);
  ~ConnectionLock();
  ConnectionLock(const ConnectionLock&) = delete;
  ConnectionLock& operator=(const ConnectionLock&) = delete;

  bool held() const { return lock_.owns_lock(); }
  bool poisoned() const { return shared_.poisoned_; }
  SharedConnection& shared() const { return shared_; }
  sqlite3* db() const { return shared_.db_.get(); }
  TableMemos& memos() const { return *shared_.memos_; }
  // Puts `replacement` in place of the current connection and closes the old one.
  void replace(SqliteDb replacement);
  // Marks the lock unusable: the holder leaves the connection in a state
  // nobody should build on.
  void poison() { shared_.poisoned_ = true; }

  // The holding of `shared` by the calling thread, or null: code that a
  // holder calls back (an event sink during a worker's commit) may use the
  // connection through it.
  static const ConnectionLock* held_here(const SharedConnection& shared);

 private:
  SharedConnection& shared_;
  std::unique_lock<std::mutex> lock_;
  const ConnectionLock* outer_ = nullptr;  // this thread's previous holding, of another connection
  int exceptions_at_entry_ = 0;
  bool autocommit_at_entry_ = true;
};

// Marks the holding's work, for the object's lifetime, as the user's own SQL
// that interrupt_user_sql may stop.
class InterruptibleWork {
 public:
  explicit InterruptibleWork(const ConnectionLock& lock);
  ~InterruptibleWork();
  InterruptibleWork(const InterruptibleWork&) = delete;
  InterruptibleWork& operator=(const InterruptibleWork&) = delete;

 private:
  SharedConnection& shared_;
  sqlite3* db_;
};

// Interrupts the user's SQL if it is running now (SQLite then fails it with
// "interrupted", at the latest after a few thousand steps of its program);
// answers at once, whoever holds the lock. False when none runs.
bool interrupt_user_sql(SharedConnection& shared);

// Takes the lock and runs `body(db)`, which answers a Result or a Status.
// A refused lock answers `refused_text` (kPoisonedLockText or kLockFailedText).
template <class Body>
auto with_connection(SharedConnection& shared, const char* refused_text, Body&& body)
    -> std::invoke_result_t<Body, sqlite3*> {
  ConnectionLock lock(shared);
  if (lock.poisoned()) return Error(ErrorKind::lock_refused, refused_text);
  return body(lock.db());
}

// Prepared statements kept from one holding of the lock to the next (the
// import keeps its INSERTs for the whole file). They are made and used only
// while the lock is held, which the ConnectionLock parameter shows, and
// finalized under it: when the connection they were made on has been replaced,
// and when their owner lets go of them (the destructor takes the lock, so
// never destroy one while holding it).
class KeptStatements {
 public:
  explicit KeptStatements(std::shared_ptr<SharedConnection> shared) : shared_(std::move(shared)) {}
  ~KeptStatements();
  KeptStatements(const KeptStatements&) = delete;
  KeptStatements& operator=(const KeptStatements&) = delete;

  // The statement kept under `key` on the current connection, or null.
  sqlite3_stmt* find(const ConnectionLock& lock, std::uint64_t key);
  // Keeps `stmt` under `key` and answers it.
  sqlite3_stmt* keep(const ConnectionLock& lock, std::uint64_t key, Statement stmt);

 private:
  void drop_if_stale(const ConnectionLock& lock);

  std::shared_ptr<SharedConnection> shared_;
  sqlite3* made_on_ = nullptr;
  std::map<std::uint64_t, Statement> statements_;
};

}  // namespace sheetlark
