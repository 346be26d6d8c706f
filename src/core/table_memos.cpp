/*
 * Tracks which tables may have changed by counting the row changes SQLite's update hook reports
 * under each lower-cased table name. Before any memo or mark is handed out, it checks
 * whole-database counters. on_update raises an entry's change count, its rewrites (unless the row
 * is an insert above append_floor) and its watched ids. find empties a memo whose seen count lags
 * behind changes. check_whole_database calls forget_all on any mismatch.
 */
#include "core/table_memos.h"

#include <cstring>

namespace sheetlark {

namespace {

// Only ASCII letters are lowered, so "Sales" and "SALES" share one entry while other bytes stay as
// they are.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The one integer a pragma answers, or -1 when it fails.
std::int64_t pragma_value(sqlite3* db, Statement& stmt, const char* sql) {
  // Prepared on first use into the caller's member and reset after each step, so later calls rerun
  // the same statement.
  if (!stmt) {
    Result<Statement> prepared = prepare(db, sql);
    if (!prepared) return -1;
    stmt = std::move(*prepared);
  }
  const int rc = sqlite3_step(stmt.get());
  const std::int64_t value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : -1;
  sqlite3_reset(stmt.get());
  return value;
}

}  // namespace

TableMemos::TableMemos(sqlite3* db) : db_(db) {
  if (db_ != nullptr) sqlite3_update_hook(db_, &TableMemos::on_update, this);
}

TableMemos::~TableMemos() {
  if (db_ != nullptr) sqlite3_update_hook(db_, nullptr, nullptr);
  // The connection goes: nothing will report its changes any more.
  for (auto& [name, e] : entries_) {
    if (e.watched) e.watched->complete = false;
  }
}

void TableMemos::on_update(void* self, int op, const char*, const char* table, sqlite3_int64 rowid) {
  auto* memos = static_cast<TableMemos*>(self);
  ++memos->reported_;
  // This comparison is case-sensitive while entry() folds, so "T" followed by "t" costs one extra
  // lookup that lands on the same entry.
  if (memos->last_entry_ == nullptr || std::strcmp(table, memos->last_table_.c_str()) != 0) {
    memos->last_table_ = table;
    memos->last_entry_ = &memos->entry(table);
  }
  Entry& entry = *memos->last_entry_;
  ++entry.changes;
  // Once the set holds kMostChangedRows ids, any further change, even of a row already listed,
  // marks it incomplete.
  if (entry.watched && entry.watched->complete) {
    if (entry.watched->ids.size() < kMostChangedRows) {
      entry.watched->ids.insert(rowid);
    } else {
      entry.watched->complete = false;
    }
  }
  // With append_floor 1000, inserting rowid 1001 raises the floor to 1001 and leaves rewrites
  // alone. Inserting 900, an update or a delete adds one to rewrites. Under the default INT64_MAX
  // floor every change is a rewrite.
  if (op == SQLITE_INSERT && rowid > entry.append_floor) {
    entry.append_floor = rowid;
  } else {
    ++entry.rewrites;
  }
}

TableMemos::Entry& TableMemos::entry(std::string_view table) {
  // Elements of an unordered_map keep their address as it grows, so the
  // hook's pointer to the last one stays good.
  return entries_[folded(table)];
}

void TableMemos::forget_all() {
  // Every Mark handed out before this now differs from any handed out after, even where rewrites
  // is unchanged.
  ++generation_;
  for (auto& [name, e] : entries_) {
    if (e.watched) e.watched->complete = false;
    e.memo.reset();
    e.seen = e.changes;
  }
}

bool TableMemos::check_whole_database() {
  const std::int64_t drift = sqlite3_total_changes64(db_) - static_cast<std::int64_t>(reported_);
  const std::int64_t schema_main = pragma_value(db_, schema_main_stmt_, "PRAGMA main.schema_version");
  const std::int64_t schema_temp = pragma_value(db_, schema_temp_stmt_, "PRAGMA temp.schema_version");
  const std::int64_t data_version = pragma_value(db_, data_version_stmt_, "PRAGMA main.data_version");
  if (schema_main < 0 || schema_temp < 0 || data_version < 0) {
    forget_all();
    // No real value equals -1, so the next successful check forgets everything again before
    // trusting any counter.
    schema_main_ = schema_temp_ = data_version_ = -1;
    return false;
  }
  if (drift != drift_ || schema_main != schema_main_ || schema_temp != schema_temp_ || data_version != data_version_) {
    forget_all();
    drift_ = drift;
    schema_main_ = schema_main;
    schema_temp_ = schema_temp;
    data_version_ = data_version;
  }
  return true;
}

std::any* TableMemos::find(std::string_view table) {
  if (db_ == nullptr || sqlite3_get_autocommit(db_) == 0) return nullptr;
  if (!check_whole_database()) return nullptr;
  Entry& e = entry(table);
  if (e.seen != e.changes) {
    e.memo.reset();
    e.seen = e.changes;
  }
  return &e.memo;
}

std::optional<TableMemos::Mark> TableMemos::mark(std::string_view table) {
  if (db_ == nullptr || sqlite3_get_autocommit(db_) == 0) return std::nullopt;
  if (!check_whole_database()) return std::nullopt;
  return Mark{generation_, entry(table).rewrites};
}

void TableMemos::expect_appends(std::string_view table, std::int64_t highest_id) {
  entry(table).append_floor = highest_id;
}

std::shared_ptr<const TableMemos::ChangedRows> TableMemos::watch_rows(std::string_view table) {
  Entry& e = entry(table);
  if (!e.watched || !e.watched->complete) e.watched = std::make_shared<ChangedRows>();
  return e.watched;
}

}  // namespace sheetlark
