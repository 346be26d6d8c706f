// The writing side of an import: brings the sheet table to the width a batch
// needs and commits the batch's rows in one transaction, each under its own
// holding of the connection lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/db_manager.h"
#include "import/import_state.h"

namespace sheetlark {

// SQLite's 2000 columns hold the three fixed ones and 665 CSV columns.
inline constexpr std::uint32_t kMaxImportColumns = 665;

class SheetWriter {
 public:
  SheetWriter(std::shared_ptr<SharedConnection> connection, std::string table)
      : connection_(std::move(connection)), table_(std::move(table)) {}

  // Adds the missing text columns, then the number columns with their
  // indexes, then the date columns with theirs, one lock per statement.
  Status add_columns(std::uint32_t needed);

  // Commits the rows (those the table is wide enough for) in one transaction.
  // `after_commit` runs while the lock is still held.
  template <class AfterCommit>
  Status write_batch(const ImportBatch& batch, AfterCommit after_commit) {
    ConnectionGuard guard(*connection_);
    if (guard.poisoned()) return Error{kPoisonedLockText};
    if (Status status = insert_rows(guard.db(), batch); !status) return status;
    after_commit();
    return {};
  }

  // The widest row the table can take now.
  std::uint32_t usable_columns() const;

 private:
  Status widen_empty_table(std::uint32_t needed);
  Status insert_rows(sqlite3* db, const ImportBatch& batch);
  sqlite3_stmt* statement_for(sqlite3* db, std::uint32_t columns, std::uint32_t rows, std::string& error);

  std::shared_ptr<SharedConnection> connection_;
  std::string table_;
  std::uint32_t text_columns_ = 0;
  std::uint32_t number_columns_ = 0;
  std::uint32_t date_columns_ = 0;
  bool wrote_rows_ = false;
  // Prepared INSERTs by column count and row count; dropped when a storage switch has
  // replaced the connection they were made on.
  sqlite3* statements_db_ = nullptr;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Statement> statements_;
};

}  // namespace sheetlark
