// The writing side of an import: brings the sheet table to the width a batch
// needs and commits the batch's rows in one transaction, each under its own
// holding of the connection lock; at the end it builds the shadow-column
// indexes that were left out while the rows came in (see index_timing.h), one
// holding per index. Once its stop is requested (the sheet was closed, or the
// program is ending) no holding runs another statement: a closed sheet's
// table, dropped by whoever closed it, is not touched again.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/connection_lock.h"
#include "core/index_build.h"
#include "core/sheet_layout.h"
#include "import/import_state.h"

namespace sheetlark {

class SheetWriter {
 public:
  SheetWriter(std::shared_ptr<SharedConnection> connection, std::string table, std::stop_token stop = {})
      : connection_(connection), table_(std::move(table)), stop_(std::move(stop)), inserts_(std::move(connection)) {}

  // Adds the columns the batch's rows need, in the order the rows grew: for
  // each new width, the text columns, then the number columns with their
  // indexes, then the date columns with theirs, one lock per column. An index
  // whose keys come out of order in this batch is left for
  // build_deferred_indexes. Rows wider than `limit` are left out.
  Status add_columns(const ImportBatch& batch, std::uint32_t limit);

  // Commits the rows (those the table is wide enough for) in one transaction.
  // `after_commit` runs while the lock is still held.
  template <class AfterCommit>
  Status write_batch(const ImportBatch& batch, AfterCommit after_commit) {
    ConnectionLock lock(*connection_);
    if (lock.poisoned()) return Error(ErrorKind::lock_refused, kPoisonedLockText);
    if (stop_.stop_requested()) return import_cancelled();
    if (Status status = insert_rows(lock, batch); !status) return status;
    after_commit();
    return {};
  }

  // Builds the indexes add_columns left out, over the rows committed, each
  // under its own holding of the lock so pages are read between them, with
  // the names and definitions the sheet layout gives. `after_last` runs in
  // the last holding (one of its own when there is nothing to build), so
  // whoever it tells sees a sheet with all its indexes.
  template <class AfterLast>
  Status build_deferred_indexes(AfterLast after_last) {
    while (!deferred_.empty()) {
      const bool last = deferred_.size() == 1;
      Status built = holding([&](sqlite3* db) -> Status {
        if (Status status = build_index(db, shadow_index_statement(table_, deferred_.front())); !status) return status;
        if (last) after_last();
        return {};
      });
      if (!built) return built;
      deferred_.erase(deferred_.begin());
      if (last) return {};
    }
    return holding([&](sqlite3*) -> Status {
      after_last();
      return {};
    });
  }

  // The widest row the table can take now.
  std::uint32_t usable_columns() const { return usable_; }

 private:
  // Runs `body(db)` under the lock unless the stop has been requested.
  template <class Body>
  Status holding(Body&& body) {
    return with_connection(*connection_, kPoisonedLockText, [&](sqlite3* db) -> Status {
      if (stop_.stop_requested()) return import_cancelled();
      return body(db);
    });
  }
  Status widen_empty_table(const std::vector<SheetColumn>& columns);
  Status insert_rows(const ConnectionLock& lock, const ImportBatch& batch);
  Result<sqlite3_stmt*> statement_for(const ConnectionLock& lock, std::uint32_t columns, std::uint32_t rows);

  std::shared_ptr<SharedConnection> connection_;
  std::string table_;
  std::stop_token stop_;
  std::vector<std::uint32_t> widths_;  // the widths the table grew through
  std::uint32_t usable_ = 0;           // all three columns of CSV columns 1..usable_ exist
  bool wrote_rows_ = false;
  std::vector<std::string> deferred_;  // shadow columns whose index waits for the end
  // Prepared INSERTs by column count and row count.
  KeptStatements inserts_;
};

}  // namespace sheetlark
