// What the page queries learn about one sheet and keep in its memo
// (core/table_memos.h) while it stays unchanged: the live-row count, the
// deleted rows, which columns lead an index, and where entries stand in the
// order of each sort key asked for (order_positions.h). Each fact is found on
// first need; a sheet that changes on every request (an import in progress)
// simply finds them again each time, at the cost they always had.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/connection_lock.h"
#include "core/result.h"
#include "core/table_memos.h"
#include "query/order_positions.h"
#include "query/sql_value.h"

namespace sheetlark {

// Every deleted row of a sheet: its id, and its ordinal as a sort key in the
// sheet's own order.
struct DeletedRows {
  std::vector<KeyedRow> by_ordinal;  // sorted by KeyedRowOrder{}
  std::unordered_set<std::int64_t> ids;
};

class SheetFacts {
 public:
  explicit SheetFacts(std::string table) : table_(std::move(table)) {}

  const std::string& table() const { return table_; }

  // The number of live rows.
  Result<std::int64_t> live_rows(sqlite3* db);
  Result<std::shared_ptr<const DeletedRows>> deleted(sqlite3* db);
  // The deleted rows keyed by `key`, sorted by KeyedRowOrder{descending}.
  Result<std::shared_ptr<const std::vector<KeyedRow>>> deleted_by(sqlite3* db, const std::string& key, bool descending);
  // Whether some index of the sheet has `column` as its first column.
  Result<bool> leads_an_index(sqlite3* db, const std::string& column);
  // Positions in the order of `key`, which must lead an index.
  OrderPositions& positions(const std::string& key);

 private:
  std::string table_;
  std::optional<std::int64_t> live_rows_;
  std::shared_ptr<const DeletedRows> deleted_;
  std::map<std::pair<std::string, bool>, std::shared_ptr<const std::vector<KeyedRow>>> deleted_by_;
  std::map<std::string, bool> indexed_;
  std::map<std::string, std::shared_ptr<OrderPositions>> positions_;
};

// The facts kept for `table` in its present state, made empty when it
// changed; or facts that live for this one request only, when nothing may be
// kept (a transaction is open). Either way the caller uses them alike.
class SheetFactsHandle {
 public:
  SheetFactsHandle(TableMemos* memos, std::string_view table);
  SheetFacts& operator*() { return *facts_; }
  SheetFacts* operator->() { return facts_; }

 private:
  std::optional<SheetFacts> own_;
  SheetFacts* facts_ = nullptr;
};

// Learns, in short holdings of the lock, what a page of a freshly loaded sheet
// would otherwise learn first: the live count and the positions of the
// sheet's own order, so the first deep page and the row numbers of the first
// sorted page cost no walk over the sheet. A change to the sheet meanwhile
// makes it start over (the memo is new); it ends when done or stopped.
void learn_sheet_order(SharedConnection& shared, const std::string& table, const std::stop_token& stop);

}  // namespace sheetlark
