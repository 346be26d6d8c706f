#include "core/transaction.h"

#include <utility>

#include "core/sql_text.h"
#include "core/sqlite_handle.h"

namespace sheetlark {

Result<Transaction> Transaction::begin(sqlite3* db) {
  if (Status status = exec(db, "BEGIN"); !status) return status.failure();
  return Transaction(db, {});
}

Result<Transaction> Transaction::savepoint(sqlite3* db, std::string name) {
  if (Status status = exec(db, "SAVEPOINT " + quote_identifier(name)); !status) return status.failure();
  return Transaction(db, std::move(name));
}

Transaction::Transaction(Transaction&& other) noexcept
    : db_(other.db_), savepoint_(std::move(other.savepoint_)), open_(std::exchange(other.open_, false)) {}

Transaction::~Transaction() {
  // A rollback that fails here has no caller to tell; the connection lock's
  // own check (an unwinding holder's open transaction) is the net for that.
  if (open_) (void)roll_back();
}

Status Transaction::commit() {
  if (!open_) return {};
  const std::string sql = savepoint_.empty() ? "COMMIT" : "RELEASE " + quote_identifier(savepoint_);
  Status status = exec(db_, sql);
  if (status) open_ = false;
  return status;
}

Status Transaction::roll_back() {
  if (!open_) return {};
  open_ = false;
  if (savepoint_.empty()) return exec(db_, "ROLLBACK");
  const std::string name = quote_identifier(savepoint_);
  return exec(db_, "ROLLBACK TO " + name + "; RELEASE " + name);
}

}  // namespace sheetlark
