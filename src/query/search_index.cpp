/*
 * Keeps a trigram FTS5 index for each sheet table, each in its own temporary SQLite file, so that
 * a search can be narrowed to the row ids holding every three-character piece of its text. begin
 * registers an empty index under the table's ASCII-lower-cased name. build fills it in stretches
 * of ids, reading each stretch under the shared connection's lock and indexing it after the lock
 * is let go. candidates uses an index only once it is ready. Rows changed since the build began
 * are watched through the table memos and added to every answer; an index that has lost track of
 * them, or is replaced, is dropped and its file deleted.
 */
#include "query/search_index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/sqlite_handle.h"

namespace sheetlark {

namespace fs = std::filesystem;

// Held by shared_ptr, so a build or search still holding an index keeps it alive after it leaves
// the map; the last holder's destructor deletes the file.
struct SearchIndexes::Index {
  fs::path file;
  SqliteDb db;                       // the index file's own connection
  std::vector<std::string> columns;  // the sheet's cell columns, as indexed
  std::shared_ptr<const TableMemos::ChangedRows> changed;
  std::atomic<bool> ready{false};  // built: from then on used only under the connection lock

  // The connection is closed before the files are removed; the error_code makes a missing or
  // undeletable file a silent no-op.
  ~Index() {
    db.reset();
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// Reading per holding, and the pause after it (see match_counter.cpp).
constexpr auto kHoldingTime = std::chrono::milliseconds(30);
constexpr auto kPause = std::chrono::milliseconds(2);

// Only ASCII letters are folded, so names that differ only in ASCII case share one map entry.
std::string folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Two 32-bit random draws, printed as 16 hex digits, name the file in the system temporary
// directory.
fs::path new_index_file() {
  std::random_device random;
  char name[64];
  std::snprintf(name, sizeof name, "sheetlark-search-%08x%08x.sqlite", random(), random());
  return fs::temp_directory_path() / name;
}

// The three-character pieces of `text` (by code point), each as an FTS5
// string, joined by AND: the rows holding all of them. Nothing for a text
// shorter than three characters.
std::optional<std::string> pieces_query(const std::string& text) {
  // A byte that is not a UTF-8 continuation byte (10xxxxxx) starts a code point. For "abcd" the
  // starts are 0, 1, 2 and 3, and then 4 is appended as the end.
  std::vector<std::size_t> starts;  // byte offset of each code point
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() < 3) return std::nullopt;
  starts.push_back(text.size());
  std::set<std::string> pieces;
  // Each piece runs from one start to the start three code points on. For "abcd" the pieces are
  // "abc" and "bcd", giving "abc" AND "bcd"; the set drops repeated pieces.
  for (std::size_t i = 0; i + 3 < starts.size(); ++i) pieces.insert(text.substr(starts[i], starts[i + 3] - starts[i]));
  std::string query;
  for (const std::string& piece : pieces) {
    if (!query.empty()) query += " AND ";
    query += '"';
    for (char c : piece) {
      query += c;
      // A double quote inside a piece is doubled, which is how an FTS5 string escapes it.
      if (c == '"') query += '"';
    }
    query += '"';
  }
  return query;
}

// The cell columns of `table`, in table order.
Result<std::vector<std::string>> cell_columns(sqlite3* db, const std::string& table) {
  // The table name is bound as a parameter, not spliced into the SQL. Only the names that
  // is_cell_column accepts are kept, and a table with none is reported as missing.
  Result<Statement> stmt = prepare(db, "SELECT name FROM pragma_table_info(?1)");
  if (!stmt) return stmt.failure();
  sqlite3_bind_text(stmt->get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> columns;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    std::string name(reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0)));
    if (is_cell_column(name)) columns.push_back(std::move(name));
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  if (columns.empty()) return Error(ErrorKind::database, "no such table: " + table);
  return columns;
}

// Uses SQLite's own case-insensitive comparison for the requested column names against the indexed
// ones.
bool same_name(const std::string& a, const std::string& b) { return sqlite3_stricmp(a.c_str(), b.c_str()) == 0; }

// One stretch of rows read under the lock, indexed after it.
struct Stretch {
  std::vector<std::int64_t> ids;
  // Row-major: the cell of row r and column c is at r * columns + c, with nullopt for a NULL.
  std::vector<std::optional<std::string>> cells;  // ids.size() rows of columns.size() cells
};

}  // namespace

SearchIndexes::~SearchIndexes() = default;

std::shared_ptr<SearchIndexes::Index> SearchIndexes::find(const std::string& table) {
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(folded(table));
  return it == indexes_.end() ? nullptr : it->second;
}

void SearchIndexes::forget(const std::string& table) { drop(table, nullptr); }

void SearchIndexes::drop(const std::string& table, const Index* only) {
  std::shared_ptr<Index> gone;  // its file is deleted after the mutex is let go
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(folded(table));
  // With only set, the entry is removed only while it is still that very index, so a failing stale
  // build cannot remove a newer one begun for the same table.
  if (it == indexes_.end() || (only != nullptr && it->second.get() != only)) return;
  gone = std::move(it->second);
  indexes_.erase(it);
}

bool SearchIndexes::ready(const std::string& table) {
  std::shared_ptr<Index> index = find(table);
  return index && index->ready;
}

bool SearchIndexes::building(const std::string& table) {
  std::shared_ptr<Index> index = find(table);
  return index && !index->ready;
}

bool SearchIndexes::begin(const std::string& table) {
  std::lock_guard lock(mutex_);
  // False when the table already has an entry, ready or not; the new index stays "building" until
  // build sets ready.
  return indexes_.emplace(folded(table), std::make_shared<Index>()).second;
}

Status SearchIndexes::build(SharedConnection& shared, const std::string& table, const std::stop_token& stop) {
  std::shared_ptr<Index> index = find(table);
  // build needs begin to have registered the entry first; otherwise, or when it is already built,
  // it does nothing.
  if (!index || index->ready) return {};
  // A failed or stopped build leaves no index (nor a newer one's place).
  auto give_up = [&](Status status) {
    drop(table, index.get());
    return status;
  };
  index->file = new_index_file();
  Result<SqliteDb> opened = open_database(index->file.string());
  if (!opened) return give_up(opened.failure());
  index->db = std::move(*opened);
  sqlite3* out = index->db.get();

  // With an empty table, min(id) is NULL and highest stays -1, so the stretch loop never runs and
  // the index becomes ready with no rows.
  std::int64_t from = 0, highest = -1;
  std::string read_sql;
  // Retries until a holding of the lock finds no transaction open. The columns, the watch on
  // changed rows and the id range are then all taken in that one holding, so any row changed after
  // the range was read is caught by the watch.
  for (bool started = false; !started;) {
    if (stop.stop_requested()) return give_up(Error(ErrorKind::cancelled, "search index stopped"));
    ConnectionLock lock(shared);
    if (lock.poisoned()) return give_up(Error(ErrorKind::lock_refused, kPoisonedLockText));
    sqlite3* db = lock.db();
    // What is read inside a transaction left open may yet be rolled back.
    if (sqlite3_get_autocommit(db) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    Result<std::vector<std::string>> columns = cell_columns(db, table);
    if (!columns) return give_up(columns.failure());
    index->columns = std::move(*columns);
    // Rows changed from here on are looked at by every search.
    index->changed = lock.memos().watch_rows(table);
    const std::string t = quote_identifier(table);
    Result<Statement> range = prepare(db, "SELECT (SELECT min(id) FROM " + t + "), (SELECT max(id) FROM " + t + ")");
    if (!range) return give_up(range.failure());
    if (sqlite3_step(range->get()) != SQLITE_ROW) return give_up(database_error(db, sqlite3_errcode(db)));
    if (sqlite3_column_type(range->get(), 0) != SQLITE_NULL) {
      from = sqlite3_column_int64(range->get(), 0);
      highest = sqlite3_column_int64(range->get(), 1);
    }
    read_sql = "SELECT id";
    for (const std::string& column : index->columns) read_sql += ", " + quote_identifier(column);
    read_sql += " FROM " + t + " WHERE id >= ?1 AND id < ?2";
    started = true;
  }

  // Journal in memory and no syncing, since the file is temporary. The FTS5 table is contentless,
  // with detail='none', and its columns c1..cN follow index->columns in order, with the sheet's
  // row id as the rowid.
  std::string create =
      "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; CREATE VIRTUAL TABLE pieces USING fts5(";
  std::string insert = "INSERT INTO pieces (rowid";
  std::string values = ") VALUES (?";
  for (std::size_t i = 0; i < index->columns.size(); ++i) {
    create += (i > 0 ? ", c" : "c") + std::to_string(i + 1);
    insert += ", c" + std::to_string(i + 1);
    values += ", ?";
  }
  create += ", content='', tokenize='trigram', detail='none')";
  if (Status made = exec(out, create); !made) return give_up(made);
  Result<Statement> add = prepare(out, insert + values + ")");
  if (!add) return give_up(add.failure());

  // Ids read per holding of the lock; it adapts to how long each read takes.
  std::int64_t span = 4096;
  const std::size_t width = index->columns.size();
  while (from <= highest) {
    // A different entry (or none) under the table means this build was forgotten or replaced, so
    // it stops.
    if (stop.stop_requested() || find(table) != index) {
      return give_up(Error(ErrorKind::cancelled, "search index stopped"));
    }
    Stretch stretch;
    {
      ConnectionLock lock(shared);
      if (lock.poisoned()) return give_up(Error(ErrorKind::lock_refused, kPoisonedLockText));
      sqlite3* db = lock.db();
      // Once the watch is no longer complete, the changed rows can no longer be added to answers,
      // so the index would be of no use.
      if (!index->changed->complete) return give_up(Error(ErrorKind::cancelled, "the sheet changed too much"));
      if (sqlite3_get_autocommit(db) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      const auto began = Clock::now();
      Result<Statement> read = prepare(db, read_sql);
      if (!read) return give_up(read.failure());
      sqlite3_bind_int64(read->get(), 1, from);
      // Ids are read in the half-open range [from, from + span), so gaps in the ids just give
      // fewer rows.
      sqlite3_bind_int64(read->get(), 2, from + span);
      int rc;
      while ((rc = sqlite3_step(read->get())) == SQLITE_ROW) {
        stretch.ids.push_back(sqlite3_column_int64(read->get(), 0));
        for (std::size_t c = 0; c < width; ++c) {
          const int column = static_cast<int>(c + 1);
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read->get(), column));
          if (text == nullptr) {
            stretch.cells.emplace_back();
          } else {
            stretch.cells.emplace_back(
                std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(read->get(), column))));
          }
        }
      }
      if (rc != SQLITE_DONE) return give_up(database_error(db, rc));
      from += span;
      // took is at least 100 microseconds, and scale, 30 ms over took, is kept between 0.25 and 4.
      // A 60 ms read halves a span of 4096 to 2048, a 5 ms read quadruples it to 16384, and a span
      // never drops below 256.
      const auto took = std::max(Clock::now() - began, Clock::duration(std::chrono::microseconds(100)));
      const double scale = std::clamp(std::chrono::duration<double>(kHoldingTime) / took, 0.25, 4.0);
      span = std::max<std::int64_t>(256, static_cast<std::int64_t>(static_cast<double>(span) * scale));
    }
    // Indexed without the lock.
    if (Status begun = exec(out, "BEGIN"); !begun) return give_up(begun);
    for (std::size_t r = 0; r < stretch.ids.size(); ++r) {
      sqlite3_reset(add->get());
      sqlite3_bind_int64(add->get(), 1, stretch.ids[r]);
      for (std::size_t c = 0; c < width; ++c) {
        const std::optional<std::string>& cell = stretch.cells[r * width + c];
        const int parameter = static_cast<int>(c + 2);
        if (cell) {
          // SQLITE_STATIC is used because the stretch outlives this step, and the statement is
          // reset before the next row's binds.
          sqlite3_bind_text64(add->get(), parameter, cell->data(), cell->size(), SQLITE_STATIC, SQLITE_UTF8);
        } else {
          sqlite3_bind_null(add->get(), parameter);
        }
      }
      if (const int rc = sqlite3_step(add->get()); rc != SQLITE_DONE) {
        Error error = database_error(out, rc);
        (void)exec(out, "ROLLBACK");
        return give_up(error);
      }
    }
    // Resets the insert before COMMIT so it leaves no statement running on the index connection.
    sqlite3_reset(add->get());
    if (Status committed = exec(out, "COMMIT"); !committed) return give_up(committed);
    // The pause leaves room for others to take the connection lock between stretches.
    std::this_thread::sleep_for(kPause);
  }
  // Only after every stretch is indexed; from here on, candidates uses the index.
  index->ready = true;
  return {};
}

Result<std::optional<std::vector<std::int64_t>>> SearchIndexes::candidates(const PageRequest& request,
                                                                           std::int64_t live_rows) {
  using Answer = std::optional<std::vector<std::int64_t>>;
  // An empty answer (nullopt) means the index cannot narrow the search, so the caller must look at
  // every row.
  if (request.search.empty()) return Answer();
  std::shared_ptr<Index> index = find(request.table);
  if (!index || !index->ready) return Answer();
  // Too many changed rows, or a lost watch: the index is forgotten, and a later begin can rebuild
  // it.
  if (!index->changed->complete || index->changed->ids.size() > kMostChangedRows) {
    forget(request.table);  // it no longer knows which rows to look at
    return Answer();
  }
  for (const std::string& column : request.columns) {
    const bool indexed = std::any_of(index->columns.begin(), index->columns.end(),
                                     [&](const std::string& c) { return same_name(c, column); });
    // Every requested column must be one the index holds; otherwise rows could match in a column
    // it never saw.
    if (!indexed) return Answer();
  }
  std::optional<std::string> query = pieces_query(request.search);
  if (!query) return Answer();
  sqlite3* db = index->db.get();
  Result<Statement> stmt = prepare(db, "SELECT rowid FROM pieces WHERE pieces MATCH ?1 LIMIT ?2");
  if (!stmt) return stmt.failure();
  sqlite3_bind_text64(stmt->get(), 1, query->data(), query->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  const std::size_t most = most_candidates(live_rows);
  // Asking for one more than most shows that the limit was passed without reading every match.
  sqlite3_bind_int64(stmt->get(), 2, static_cast<std::int64_t>(most) + 1);
  std::vector<std::int64_t> ids;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(stmt->get(), 0));
  if (rc != SQLITE_DONE) return database_error(db, rc);
  // When matches and changed rows together pass most, narrowing is given up.
  if (ids.size() + index->changed->ids.size() > most) return Answer();
  // Changed rows are always added, since their current text may differ from what was indexed; the
  // ids are then sorted and made unique.
  ids.insert(ids.end(), index->changed->ids.begin(), index->changed->ids.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return Answer(std::move(ids));
}

}  // namespace sheetlark
