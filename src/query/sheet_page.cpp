// How a page is found. With filters, or with several sort keys, the page
// statement runs as built (only live rows, equal sort values in id order) and
// the database picks its plan. In the common cases, the sheet's own order or
// one sort key and no filter, the page is found on the key's index alone:
// skipping to position `offset` there is a walk over index entries, far
// cheaper than visiting rows, but it counts deleted rows too. So the walk
// starts at `offset`, the deleted rows placed before that point (few, held in
// memory, placed by the same ordering the index uses) tell how many live rows
// precede it, and the walk goes on past as many live rows as were missing.
// Only the page's own rows are then read from the table, by id. A number or
// date key whose index an import has not built yet is walked in memory.
#include "query/sheet_page.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>

#include "query/cell_text.h"
#include "query/row_numbers.h"
#include "query/sql_value.h"
#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/sqlite_handle.h"

namespace sheetlark {

namespace {


// SQLite matches column names without regard to ASCII case.
bool column_named(sqlite3_stmt* stmt, int index, const std::string& name) {
  const char* actual = sqlite3_column_name(stmt, index);
  return actual != nullptr && sqlite3_stricmp(actual, name.c_str()) == 0;
}

// Page rows are read column by column by name, as a row of the page
// statement: a name stands for the first result column so called (SQLite
// names match without regard to ASCII case).
class RowReader {
 public:
  RowReader(sqlite3_stmt* stmt, const std::vector<std::string>& names) : stmt_(stmt) {
    const int count = sqlite3_column_count(stmt);
    for (const std::string& name : names) {
      int index = 0;
      while (index < count && !column_named(stmt, index, name)) ++index;
      indexes_.push_back(index);
    }
  }

  // Appends the row's id, its ordinal as a sort key and its cell texts.
  Status read(SheetPage& page, std::vector<KeyedRow>& keys) const {
    const std::int64_t id = sqlite3_column_int64(stmt_, 0);
    std::vector<std::string> texts;
    texts.reserve(indexes_.size());
    for (int index : indexes_) {
      Result<std::string_view> text = cell_text(stmt_, index, sqlite3_column_name(stmt_, index));
      if (!text) return text.failure();
      texts.emplace_back(*text);
    }
    page.ids.push_back(id);
    page.data.push_back(std::move(texts));
    keys.push_back({column_value(stmt_, 1), id});
    return {};
  }

 private:
  sqlite3_stmt* stmt_;
  std::vector<int> indexes_;
};

struct DeletedRows {
  std::vector<KeyedRow> by_ordinal;  // sorted in the sheet's own order
  std::vector<KeyedRow> by_key;      // sorted in the page order (walk only)
  std::unordered_set<std::int64_t> ids;
};

Result<DeletedRows> load_deleted_rows(sqlite3* db, const PageRequest& request, const PageOrderTerm* walk_term) {
  Result<Statement> prepared_stmt = prepare(db, deleted_rows_statement(request.table, walk_term));
  if (!prepared_stmt) return prepared_stmt.failure();
  Statement stmt = std::move(*prepared_stmt);
  DeletedRows deleted;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const std::int64_t id = sqlite3_column_int64(stmt.get(), 0);
    deleted.ids.insert(id);
    deleted.by_ordinal.push_back({column_value(stmt.get(), 1), id});
    if (walk_term != nullptr) deleted.by_key.push_back({column_value(stmt.get(), 2), id});
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  std::sort(deleted.by_ordinal.begin(), deleted.by_ordinal.end(), KeyedRowOrder{});
  if (walk_term != nullptr) {
    std::sort(deleted.by_key.begin(), deleted.by_key.end(), KeyedRowOrder{walk_term->descending});
  }
  return deleted;
}

// The ids of the live rows at live positions [offset, offset + limit) in page
// order, and each one's position.
struct WalkedRow {
  std::int64_t id;
  std::int64_t position;
};

// Every entry (deleted rows too) in page order, one after the other.
class EntryWalk {
 public:
  virtual ~EntryWalk() = default;
  // The next entry, or false at the end.
  virtual Result<bool> next(KeyedRow& entry) = 0;
};

// A walk whose entries were all read when it started.
class ListedWalk : public EntryWalk {
 public:
  Result<bool> next(KeyedRow& entry) override {
    if (next_ == entries_.size()) return false;
    entry = std::move(entries_[next_++]);
    return true;
  }

 protected:
  std::vector<KeyedRow> entries_;

 private:
  std::size_t next_ = 0;
};

// The walk as one statement: the key's index in its order, LIMIT/OFFSET.
class StatementWalk : public EntryWalk {
 public:
  static Result<std::unique_ptr<EntryWalk>> start(sqlite3* db, std::string_view table, const PageOrderTerm& term,
                                                  std::int64_t from, std::int64_t bound) {
    Result<Statement> prepared = prepare(db, key_walk_statement(table, term));
    if (!prepared) return prepared.failure();
    auto walk = std::make_unique<StatementWalk>(db, std::move(*prepared));
    sqlite3_bind_int64(walk->stmt_.get(), 1, from);
    sqlite3_bind_int64(walk->stmt_.get(), 2, bound);
    return std::unique_ptr<EntryWalk>(std::move(walk));
  }
  StatementWalk(sqlite3* db, Statement stmt) : db_(db), stmt_(std::move(stmt)) {}

  Result<bool> next(KeyedRow& entry) override {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) return database_error(db_, rc);
    entry = {column_value(stmt_.get(), 1), sqlite3_column_int64(stmt_.get(), 0)};
    return true;
  }

 private:
  sqlite3* db_;
  Statement stmt_;
};

// A descending walk with ties in id order. The index holds a key's entries in
// id order, so read backwards it gives key DESC, id DESC; asked for key DESC,
// id ASC, SQLite re-sorts every group of equal keys, also the ones it skips to
// reach the offset (a page 500,000 rows down took 250-340 ms). Instead the
// entry at `from` is found on the backward index alone; the rest of its key's
// group is read in id order, skipping the group's entries that stand before
// `from`; the groups after it (smaller keys, then NULL, which sorts last
// descending) are read with the database's own sort, which stops after the
// page.
class DescendingWalk : public ListedWalk {
 public:
  static Result<std::unique_ptr<EntryWalk>> start(sqlite3* db, std::string_view table, const std::string& key,
                                                  std::int64_t from, std::int64_t bound) {
    auto walk = std::make_unique<DescendingWalk>();
    const std::string t = quote_identifier(table), k = quote_identifier(key);
    Result<Statement> at_from = prepare(db, "SELECT id, " + k + " FROM " + t + " ORDER BY " + k +
                                                " DESC, id DESC LIMIT 1 OFFSET ?1");
    if (!at_from) return at_from.failure();
    sqlite3_bind_int64(at_from->get(), 1, from);
    const int rc = sqlite3_step(at_from->get());
    if (rc == SQLITE_DONE) return std::unique_ptr<EntryWalk>(std::move(walk));
    if (rc != SQLITE_ROW) return database_error(db, rc);
    const SqlValue first_key = column_value(at_from->get(), 1);
    const std::int64_t first_id = sqlite3_column_int64(at_from->get(), 0);

    // The group's entries ahead of `first_id` (larger ids) stand before `from`.
    Result<Statement> ahead = prepare(db, "SELECT COUNT(*) FROM " + t + " WHERE " + k + " IS ?1 AND id > ?2");
    if (!ahead) return ahead.failure();
    bind_value(ahead->get(), 1, first_key);
    sqlite3_bind_int64(ahead->get(), 2, first_id);
    if (const int c = sqlite3_step(ahead->get()); c != SQLITE_ROW) return database_error(db, c);
    const std::int64_t skip = sqlite3_column_int64(ahead->get(), 0);

    std::vector<std::string> parts = {"SELECT id, " + k + " FROM " + t + " WHERE " + k +
                                      " IS ?1 ORDER BY id ASC LIMIT ?2 OFFSET " + std::to_string(skip)};
    if (first_key.type != SQLITE_NULL) {
      parts.push_back("SELECT id, " + k + " FROM " + t + " WHERE " + k + " < ?1 ORDER BY " + k +
                      " DESC, id ASC LIMIT ?2");
      parts.push_back("SELECT id, " + k + " FROM " + t + " WHERE " + k + " IS NULL ORDER BY id ASC LIMIT ?2");
    }
    for (const std::string& sql : parts) {
      if (bound >= 0 && static_cast<std::int64_t>(walk->entries_.size()) >= bound) break;
      Result<Statement> part = prepare(db, sql);
      if (!part) return part.failure();
      bind_value(part->get(), 1, first_key);
      sqlite3_bind_int64(part->get(), 2, bound < 0 ? -1 : bound - static_cast<std::int64_t>(walk->entries_.size()));
      int step;
      while ((step = sqlite3_step(part->get())) == SQLITE_ROW) {
        walk->entries_.push_back({column_value(part->get(), 1), sqlite3_column_int64(part->get(), 0)});
      }
      if (step != SQLITE_DONE) return database_error(db, step);
    }
    return std::unique_ptr<EntryWalk>(std::move(walk));
  }
};

// A number or date key whose index does not exist yet (an import builds
// them at its end). Ordered by the statement walk, SQLite would keep the
// entries up to the page in a bounded b-tree, over a second for a page half
// way down 500,000 rows; instead every key is read in one pass over the table
// and the page's entries are picked in memory. Only keys that are all
// integers or all reals (or NULL) are taken this way, so each entry stays
// small and compares as the database compares it; any other column answers
// nothing and the statement walk does the work.
class SelectedWalk : public ListedWalk {
 public:
  static Result<std::unique_ptr<EntryWalk>> start(sqlite3* db, std::string_view table, const PageOrderTerm& term,
                                                  std::int64_t from, std::int64_t bound) {
    Result<Statement> scan = prepare(db, "SELECT id, " + quote_identifier(term.key) + " FROM " + quote_identifier(table));
    if (!scan) return scan.failure();
    std::vector<Entry> all;
    int numbers = SQLITE_NULL;  // the one type of the non-NULL keys
    int rc;
    while ((rc = sqlite3_step(scan->get())) == SQLITE_ROW) {
      const int type = sqlite3_column_type(scan->get(), 1);
      Entry entry{sqlite3_column_int64(scan->get(), 0), type != SQLITE_NULL, 0, 0};
      if (type != SQLITE_NULL) {
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return std::unique_ptr<EntryWalk>();
        if (numbers != SQLITE_NULL && numbers != type) return std::unique_ptr<EntryWalk>();
        numbers = type;
        entry.integer = sqlite3_column_int64(scan->get(), 1);
        entry.real = sqlite3_column_double(scan->get(), 1);
      }
      all.push_back(entry);
    }
    if (rc != SQLITE_DONE) return database_error(db, rc);

    const auto first = static_cast<std::size_t>(std::min<std::int64_t>(from, static_cast<std::int64_t>(all.size())));
    const std::size_t last = bound < 0 ? all.size() : std::min(all.size(), first + static_cast<std::size_t>(bound));
    const EntryOrder order{term.descending, numbers == SQLITE_INTEGER};
    if (first > 0 && first < all.size()) std::nth_element(all.begin(), all.begin() + first - 1, all.end(), order);
    std::partial_sort(all.begin() + first, all.begin() + last, all.end(), order);
    auto walk = std::make_unique<SelectedWalk>();
    for (std::size_t i = first; i < last; ++i) {
      SqlValue key;
      if (all[i].present) {
        key.type = numbers;
        key.integer = all[i].integer;
        key.real = all[i].real;
      }
      walk->entries_.push_back({std::move(key), all[i].id});
    }
    return std::unique_ptr<EntryWalk>(std::move(walk));
  }

 private:
  struct Entry {
    std::int64_t id;
    bool present;  // false: NULL, which sorts first
    std::int64_t integer;
    double real;
  };
  // The database's order: NULL first, then by value; equal keys by id
  // ascending in both directions.
  struct EntryOrder {
    bool descending;
    bool integers;
    bool operator()(const Entry& a, const Entry& b) const {
      int c = 0;
      if (a.present != b.present) {
        c = a.present ? 1 : -1;
      } else if (a.present) {
        c = integers ? (a.integer > b.integer) - (a.integer < b.integer) : (a.real > b.real) - (a.real < b.real);
      }
      if (descending) c = -c;
      return c != 0 ? c < 0 : a.id < b.id;
    }
  };
};

// Whether some index of the table has `column` as its first column.
Result<bool> leads_an_index(sqlite3* db, std::string_view table, const std::string& column) {
  Result<Statement> stmt = prepare(db,
                                   "SELECT 1 FROM pragma_index_list(?1) AS list, pragma_index_info(list.name) AS info"
                                   " WHERE info.seqno = 0 AND info.name = ?2 COLLATE NOCASE LIMIT 1");
  if (!stmt) return stmt.failure();
  sqlite3_bind_text64(stmt->get(), 1, table.data(), table.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_bind_text64(stmt->get(), 2, column.data(), column.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return database_error(db, rc);
  return rc == SQLITE_ROW;
}

Result<std::vector<WalkedRow>> walk_to_page(sqlite3* db, const PageRequest& request, const PageOrderTerm& term,
                                            const DeletedRows& deleted) {
  const auto start = static_cast<std::int64_t>(request.limit == 0 ? 0 : request.offset);
  // From `start` on, the walk passes the deleted rows placed after it and as
  // many live rows as there are deleted rows before it, then the page:
  // together never more than `limit` plus the number of deleted rows.
  const auto total_bound = static_cast<std::int64_t>(request.limit + deleted.ids.size());
  const std::int64_t bound = request.limit == 0 || total_bound < 0 ? -1 : total_bound;
  // A whole-sheet page is read in one pass anyway; only a bounded page skips.
  // Cell columns have no index: their sort is a full sort either way.
  const bool skip_backwards = term.descending && request.limit != 0 && !is_cell_column(term.key);
  Result<std::unique_ptr<EntryWalk>> walk = std::unique_ptr<EntryWalk>();
  if (request.limit != 0 && !is_cell_column(term.key)) {
    Result<bool> indexed = leads_an_index(db, request.table, term.key);
    if (!indexed) return indexed.failure();
    if (!*indexed) walk = SelectedWalk::start(db, request.table, term, start, bound);
  }
  if (walk && !*walk) {
    walk = skip_backwards ? DescendingWalk::start(db, request.table, term.key, start, bound)
                          : StatementWalk::start(db, request.table, term, start, bound);
  }
  if (!walk) return walk.failure();

  std::vector<WalkedRow> rows;
  std::int64_t position = -1;  // live position of the next live row, known after the first entry
  KeyedRow entry;
  for (;;) {
    Result<bool> more = (*walk)->next(entry);
    if (!more) return more.failure();
    if (!*more) break;
    if (position < 0) {
      // Every deleted row placed before this entry lies among the `start`
      // entries skipped, so the live rows skipped are `start` minus those.
      const auto deleted_before = std::lower_bound(deleted.by_key.begin(), deleted.by_key.end(), entry,
                                                   KeyedRowOrder{term.descending}) -
                                  deleted.by_key.begin();
      position = start - deleted_before;
    }
    if (deleted.ids.contains(entry.id)) continue;
    if (position >= start) rows.push_back({entry.id, position});
    ++position;
    if (request.limit != 0 && rows.size() == request.limit) break;
  }
  return rows;
}

Status read_rows_by_id(sqlite3* db, const PageRequest& request, const std::vector<WalkedRow>& walked, SheetPage& page,
                       std::vector<KeyedRow>& keys) {
  Result<Statement> prepared_stmt = prepare(db, row_by_id_statement(request));
  if (!prepared_stmt) return prepared_stmt.failure();
  Statement stmt = std::move(*prepared_stmt);
  const RowReader reader(stmt.get(), request.columns);
  for (const WalkedRow& row : walked) {
    sqlite3_reset(stmt.get());
    sqlite3_bind_int64(stmt.get(), 1, row.id);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return Error(ErrorKind::database, "page row vanished while reading");
    if (rc != SQLITE_ROW) return database_error(db, rc);
    if (Status status = reader.read(page, keys); !status) return status;
  }
  return {};
}

Status run_page_statement(sqlite3* db, sqlite3_stmt* stmt, const PageRequest& request, SheetPage& page,
                          std::vector<KeyedRow>& keys) {
  const RowReader reader(stmt, request.columns);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (Status status = reader.read(page, keys); !status) return status;
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return {};
}

}  // namespace

Result<std::int64_t> count_live_rows(sqlite3* db, std::string_view table) {
  Result<Statement> prepared_stmt = prepare(db, live_count_statement(table));
  if (!prepared_stmt) return prepared_stmt.failure();
  Statement stmt = std::move(*prepared_stmt);
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return database_error(db, rc);
  return sqlite3_column_int64(stmt.get(), 0);
}

Result<std::int64_t> count_matched_rows(sqlite3* db, const PageRequest& request) {
  Result<Statement> prepared = prepare(db, matched_count_statement(request));
  if (!prepared) return prepared.failure();
  bind_conditions(prepared->get(), request);
  const int rc = sqlite3_step(prepared->get());
  if (rc != SQLITE_ROW) return database_error(db, rc);
  return sqlite3_column_int64(prepared->get(), 0);
}

namespace {

// How many rows meet the conditions, once the page of `rows` rows has been
// read. A page that came back short ended at the last matching row, so it
// tells the count without a second pass over the sheet (a rare or absent
// search text costs one scan instead of two); an empty page past the offset
// tells nothing, and a full page neither.
Result<std::int64_t> matched_after_page(sqlite3* db, const PageRequest& request, std::size_t rows) {
  if (request.limit == 0) return static_cast<std::int64_t>(rows);
  if (rows < request.limit && (rows > 0 || request.offset == 0)) {
    return static_cast<std::int64_t>(request.offset + rows);
  }
  return count_matched_rows(db, request);
}

}  // namespace

Result<SheetPage> read_sheet_page(sqlite3* db, const PageRequest& request) {
  SheetPage page;
  Result<std::int64_t> total = count_live_rows(db, request.table);
  if (!total) return total.failure();
  page.total = *total;

  // Prepared in every case: it names the requested columns, filter columns
  // and sort keys as the request does, so a bad name fails with the
  // database's message before anything runs.
  Result<Statement> prepared_statement = prepare(db, page_statement(request));
  if (!prepared_statement) return prepared_statement.failure();
  Statement statement = std::move(*prepared_statement);
  bind_conditions(statement.get(), request);

  const bool conditions = !request.filters.empty() || !request.search.empty();
  page.matched = page.total;

  const bool walk = !conditions && request.order.size() <= 1;
  const PageOrderTerm term = request.order.empty() ? PageOrderTerm{"ordinal", false} : request.order.front();
  Result<DeletedRows> deleted = load_deleted_rows(db, request, walk ? &term : nullptr);
  if (!deleted) return deleted.failure();

  std::vector<KeyedRow> keys;  // each page row's ordinal
  if (walk) {
    statement.reset();
    Result<std::vector<WalkedRow>> walked = walk_to_page(db, request, term, *deleted);
    if (!walked) return walked.failure();
    if (Status status = read_rows_by_id(db, request, *walked, page, keys); !status) return status.failure();
    if (term.key == "ordinal" && !term.descending) {
      // In the sheet's own order a row's page position is its number.
      for (const WalkedRow& row : *walked) page.ordinals.push_back(static_cast<double>(row.position + 1));
      for (KeyedRow& row : keys) page.stored_ordinals.push_back(std::move(row.key));
      return page;
    }
  } else if (Status status = run_page_statement(db, statement.get(), request, page, keys); !status) {
    return status.failure();
  }
  if (conditions) {
    Result<std::int64_t> matched = matched_after_page(db, request, page.data.size());
    if (!matched) return matched.failure();
    page.matched = *matched;
  }

  Result<std::vector<double>> numbers = live_row_numbers(db, request.table, keys, deleted->by_ordinal);
  if (!numbers) return numbers.failure();
  page.ordinals = std::move(*numbers);
  for (KeyedRow& row : keys) page.stored_ordinals.push_back(std::move(row.key));
  return page;
}

}  // namespace sheetlark
