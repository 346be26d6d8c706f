// Transactions that undo themselves: begun on construction, rolled back when
// they go out of scope without a commit (also when an exception unwinds), so
// no error path can leave one open on the shared connection. A savepoint
// nests inside a transaction the user opened in the console; a transaction
// does not, and refuses to begin there.
#pragma once

#include <sqlite3.h>

#include <string>

#include "core/result.h"

namespace sheetlark {

class Transaction {
 public:
  // BEGIN ... COMMIT: the import's batches.
  static Result<Transaction> begin(sqlite3* db);
  // SAVEPOINT name ... RELEASE name.
  static Result<Transaction> savepoint(sqlite3* db, std::string name);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Status commit();
  // Undoes everything since the beginning; also what the destructor does.
  Status roll_back();

 private:
  Transaction(sqlite3* db, std::string savepoint) : db_(db), savepoint_(std::move(savepoint)) {}

  sqlite3* db_;
  std::string savepoint_;  // empty for BEGIN ... COMMIT
  bool open_ = true;
};

}  // namespace sheetlark
