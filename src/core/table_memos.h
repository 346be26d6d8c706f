// What the program has learnt about the rows of a table (how many are live,
// where rows stand in an order), kept from one holding of the connection lock
// to the next and forgotten the moment the table may have changed. A page of
// a sheet of ten million rows then costs what its own rows cost, not a pass
// over the sheet.
//
// How a change is seen. SQLite's update hook reports every row a statement
// inserts, updates or deletes, with its table: the tables it names are
// forgotten. What the hook does not report is caught by four checks made
// before a memo is handed out, each of which forgets every table:
// - a table emptied at once (DELETE without WHERE) counts in
//   sqlite3_total_changes64 but reaches no hook, so the two counts drift apart;
// - a change of schema, in main or in temp (where a table can hide one of
//   main): a table dropped and made again, renamed, widened;
// - another connection writing the database file (PRAGMA data_version);
// - a transaction left open (the console's BEGIN): what is read may still be
//   rolled back, which no hook reports, so nothing is kept or handed out
//   until it ends. A change that is rolled back later was reported when it
//   was made, so at worst something true is forgotten.
// One TableMemos belongs to one connection: a storage switch starts afresh.
// It is used only under the connection lock, like the connection itself.
#pragma once

#include <sqlite3.h>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/sqlite_handle.h"

namespace sheetlark {

class TableMemos {
 public:
  // Hooks into `db`, which must outlive this object.
  explicit TableMemos(sqlite3* db);
  ~TableMemos();
  TableMemos(const TableMemos&) = delete;
  TableMemos& operator=(const TableMemos&) = delete;

  // The memo of `table` (matched without regard to ASCII case, as SQLite
  // matches names) for the table's present state: an empty one when nothing
  // was kept or the table may have changed since; null while nothing may be
  // kept (see above), or when the checks themselves fail.
  std::any* find(std::string_view table);

  // A mark of the table's rows, for work that reads a table over several
  // holdings of the lock in ascending id order: equal marks from two holdings
  // mean that no row changed in between, other than rows added with ids above
  // every id the table had when `expect_appends` was called (a loading sheet
  // grows so). Null when nothing can be told (as for find).
  struct Mark {
    std::uint64_t generation = 0;
    std::uint64_t rewrites = 0;
    bool operator==(const Mark&) const = default;
  };
  std::optional<Mark> mark(std::string_view table);
  // Rows inserted into `table` with an id above `highest_id` (its largest id
  // now) count as added, not changed, for mark().
  void expect_appends(std::string_view table, std::int64_t highest_id);

  // The ids of the rows of a table changed (inserted, updated or deleted)
  // since watch_rows was called, for work that keeps its own copy of what
  // the rows hold (a search index): those rows must be read afresh. Once
  // `complete` is false some change escaped the count (too many rows, or a
  // change the hook does not report, or the connection was replaced) and the
  // copy is of no use any more.
  struct ChangedRows {
    std::unordered_set<std::int64_t> ids;
    bool complete = true;
  };
  static constexpr std::size_t kMostChangedRows = 100'000;
  std::shared_ptr<const ChangedRows> watch_rows(std::string_view table);

 private:
  struct Entry {
    std::uint64_t changes = 0;  // reported row changes of the table
    std::uint64_t seen = 0;     // `changes` when the memo was made
    std::any memo;
    std::uint64_t rewrites = 0;  // changes other than rows added above `append_floor`
    std::int64_t append_floor = INT64_MAX;
    std::shared_ptr<ChangedRows> watched;  // while someone keeps a copy of the rows
  };
  static void on_update(void* self, int op, const char* database, const char* table, sqlite3_int64 rowid);
  Entry& entry(std::string_view table);
  bool check_whole_database();
  void forget_all();

  sqlite3* db_;
  std::unordered_map<std::string, Entry> entries_;  // by ASCII-lower-cased name
  // The last table the hook reported, so a batch of inserts into one table
  // costs one comparison per row.
  std::string last_table_;
  Entry* last_entry_ = nullptr;
  std::uint64_t reported_ = 0;  // rows the hook reported, all tables
  std::int64_t drift_ = 0;      // total changes minus `reported_` when last checked
  std::int64_t schema_main_ = -1, schema_temp_ = -1, data_version_ = -1;
  Statement schema_main_stmt_, schema_temp_stmt_, data_version_stmt_;
  std::uint64_t generation_ = 0;  // counts forget_all
};

}  // namespace sheetlark
