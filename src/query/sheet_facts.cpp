/*
 * Finds each fact about a sheet on first need and keeps it in the SheetFacts object, so later
 * calls on the same object answer without a query. SheetFactsHandle reuses the facts stored in the
 * sheet's memo. It makes fresh ones when the memo is empty, holds another type or names another
 * table, and makes request-only facts when no memo exists. learn_sheet_order takes the lock in
 * short holdings and builds a new handle each time, so a changed sheet's new memo is picked up,
 * then walks the ordinal positions one stretch further.
 */
#include "query/sheet_facts.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/sql_text.h"
#include "core/sqlite_handle.h"
#include "query/page_query.h"

namespace sheetlark {

Result<std::int64_t> SheetFacts::live_rows(sqlite3* db) {
  if (live_rows_) return *live_rows_;
  Result<Statement> stmt = prepare(db, live_count_statement(table_));
  if (!stmt) return stmt.failure();
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW) return database_error(db, rc);
  // Kept only after a successful step, so a failed count leaves live_rows_ empty and the next call
  // asks again.
  live_rows_ = sqlite3_column_int64(stmt->get(), 0);
  return *live_rows_;
}

namespace {

// Every deleted row's id and the value of `column`, found on the deleted_at
// index.
Result<std::vector<KeyedRow>> read_deleted(sqlite3* db, std::string_view table, const std::string& column) {
  const std::string quoted = quote_identifier(table);
  Result<Statement> stmt = prepare(db, "SELECT id, " + quote_identifier(column) + " FROM " + quoted +
                                           " WHERE id IN (SELECT id FROM " + quoted + " WHERE deleted_at IS NOT NULL)");
  if (!stmt) return stmt.failure();
  std::vector<KeyedRow> rows;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    // KeyedRow takes the key value first: column 1 is `column`, column 0 the id.
    rows.push_back({column_value(stmt->get(), 1), sqlite3_column_int64(stmt->get(), 0)});
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return rows;
}

}  // namespace

Result<std::shared_ptr<const DeletedRows>> SheetFacts::deleted(sqlite3* db) {
  if (deleted_) return deleted_;
  Result<std::vector<KeyedRow>> rows = read_deleted(db, table_, "ordinal");
  if (!rows) return rows.failure();
  auto deleted = std::make_shared<DeletedRows>();
  deleted->by_ordinal = std::move(*rows);
  // Sorting puts by_ordinal in the sheet's own order; the id set answers membership without a
  // search.
  std::sort(deleted->by_ordinal.begin(), deleted->by_ordinal.end(), KeyedRowOrder{});
  for (const KeyedRow& row : deleted->by_ordinal) deleted->ids.insert(row.id);
  deleted_ = std::move(deleted);
  return deleted_;
}

Result<std::shared_ptr<const std::vector<KeyedRow>>> SheetFacts::deleted_by(sqlite3* db, const std::string& key,
                                                                            bool descending) {
  // operator[] inserts an empty pointer on first ask, filled only on success, so a failed read is
  // retried. Each direction is kept apart: "price" asked ascending and then descending reads the
  // deleted rows twice.
  auto& kept = deleted_by_[{key, descending}];
  if (kept) return kept;
  Result<std::vector<KeyedRow>> rows = read_deleted(db, table_, key);
  if (!rows) return rows.failure();
  std::sort(rows->begin(), rows->end(), KeyedRowOrder{descending});
  kept = std::make_shared<const std::vector<KeyedRow>>(std::move(*rows));
  return kept;
}

Result<bool> SheetFacts::leads_an_index(sqlite3* db, const std::string& column) {
  if (auto it = indexed_.find(column); it != indexed_.end()) return it->second;
  Result<Statement> stmt = prepare(db,
                                   "SELECT 1 FROM pragma_index_list(?1) AS list, pragma_index_info(list.name) AS info"
                                   " WHERE info.seqno = 0 AND info.name = ?2 COLLATE NOCASE LIMIT 1");
  if (!stmt) return stmt.failure();
  sqlite3_bind_text64(stmt->get(), 1, table_.data(), table_.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_bind_text64(stmt->get(), 2, column.data(), column.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return database_error(db, rc);
  // Both answers are kept, so a column with no leading index is not asked about again.
  indexed_[column] = rc == SQLITE_ROW;
  return rc == SQLITE_ROW;
}

OrderPositions& SheetFacts::positions(const std::string& key) {
  std::shared_ptr<OrderPositions>& kept = positions_[key];
  if (!kept) kept = std::make_shared<OrderPositions>(table_, key);
  return *kept;
}

SheetFactsHandle::SheetFactsHandle(TableMemos* memos, std::string_view table) {
  std::any* memo = memos != nullptr ? memos->find(table) : nullptr;
  if (memo == nullptr) {
    facts_ = &own_.emplace(std::string(table));
    return;
  }
  // A pointer any_cast gives null for a memo of another type; both that and a facts object for
  // another name are replaced by empty facts.
  facts_ = std::any_cast<SheetFacts>(memo);
  if (facts_ == nullptr || facts_->table() != table) facts_ = &memo->emplace<SheetFacts>(std::string(table));
}

void learn_sheet_order(SharedConnection& shared, const std::string& table, const std::stop_token& stop) {
  // About 10-20 ms of index walking per holding, then a pause so waiting
  // requests get the lock first.
  constexpr std::int64_t kEntriesPerHolding = 256 * OrderPositions::kSpacing;
  while (!stop.stop_requested()) {
    {
      ConnectionLock lock(shared);
      if (lock.poisoned()) return;
      sqlite3* db = lock.db();
      SheetFactsHandle facts(&lock.memos(), table);
      // Any failing fact, or an ordinal with no leading index, ends the walk rather than retrying.
      if (!facts->live_rows(db) || !facts->deleted(db)) return;
      Result<bool> indexed = facts->leads_an_index(db, "ordinal");
      if (!indexed || !*indexed) return;
      OrderPositions& positions = facts->positions("ordinal");
      // From wherever the positions stand: a changed sheet's memo starts anew.
      if (!positions.entry_at(db, positions.reached() + kEntriesPerHolding) || positions.complete()) return;
    }
    // The sleep falls after the lock's scope ends, so requests waiting for the lock can take it
    // between stretches.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace sheetlark
