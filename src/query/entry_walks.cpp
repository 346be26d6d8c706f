// The walks behind a page in one key's order. Each gives every entry, deleted
// rows too, from its start position on; the page walk in sheet_page.cpp
// skips the deleted ones and stops once the page is full.
#include "query/entry_walks.h"

#include <algorithm>
#include <optional>

#include "core/sql_text.h"
#include "query/order_positions.h"

namespace sheetlark {

namespace {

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
  static EntryWalkResult start(sqlite3* db, std::string_view table, const PageOrderTerm& term, std::int64_t from,
                               std::int64_t bound) {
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
  static EntryWalkResult start(sqlite3* db, std::string_view table, const std::string& key, std::int64_t from,
                               std::int64_t bound, OrderPositions* positions) {
    auto walk = std::make_unique<DescendingWalk>();
    const std::string t = quote_identifier(table), k = quote_identifier(key);
    Result<std::optional<KeyedRow>> first = backward_entry(db, t, k, from, positions);
    if (!first) return first.failure();
    if (!*first) return std::unique_ptr<EntryWalk>(std::move(walk));
    const SqlValue first_key = (*first)->key;
    const std::int64_t first_id = (*first)->id;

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

 private:
  // The entry at position `from` of the index read backwards (key DESC, id
  // DESC), or nothing past its end.
  static Result<std::optional<KeyedRow>> backward_entry(sqlite3* db, const std::string& t, const std::string& k,
                                                        std::int64_t from, OrderPositions* positions) {
    if (positions != nullptr) {
      Result<std::int64_t> size = positions->size(db);
      if (!size) return size.failure();
      return positions->entry_at(db, *size - 1 - from);
    }
    Result<Statement> at_from =
        prepare(db, "SELECT " + k + ", id FROM " + t + " ORDER BY " + k + " DESC, id DESC LIMIT 1 OFFSET ?1");
    if (!at_from) return at_from.failure();
    sqlite3_bind_int64(at_from->get(), 1, from);
    const int rc = sqlite3_step(at_from->get());
    if (rc == SQLITE_DONE) return std::optional<KeyedRow>();
    if (rc != SQLITE_ROW) return database_error(db, rc);
    return std::optional<KeyedRow>(KeyedRow{column_value(at_from->get(), 0), sqlite3_column_int64(at_from->get(), 1)});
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
class UnindexedNumberWalk : public ListedWalk {
 public:
  static EntryWalkResult start(sqlite3* db, std::string_view table, const PageOrderTerm& term, std::int64_t from,
                               std::int64_t bound) {
    Result<Statement> scan =
        prepare(db, "SELECT id, " + quote_identifier(term.key) + " FROM " + quote_identifier(table));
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
    auto walk = std::make_unique<UnindexedNumberWalk>();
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

// From a sampled entry on: the rest of its key's entries in id order, then
// the larger keys (after a NULL key: every non-NULL key) in index order, each
// statement stepped only as far as the page needs.
class SampledWalk : public EntryWalk {
 public:
  SampledWalk(sqlite3* db, std::vector<Statement> parts, std::int64_t bound)
      : db_(db), parts_(std::move(parts)), left_(bound) {}

  Result<bool> next(KeyedRow& entry) override {
    while (part_ < parts_.size() && left_ != 0) {
      const int rc = sqlite3_step(parts_[part_].get());
      if (rc == SQLITE_ROW) {
        entry = {column_value(parts_[part_].get(), 0), sqlite3_column_int64(parts_[part_].get(), 1)};
        if (left_ > 0) --left_;
        return true;
      }
      if (rc != SQLITE_DONE) return database_error(db_, rc);
      ++part_;
    }
    return false;
  }

 private:
  sqlite3* db_;
  std::vector<Statement> parts_;
  std::size_t part_ = 0;
  std::int64_t left_;
};

}  // namespace

EntryWalkResult statement_walk(sqlite3* db, std::string_view table, const PageOrderTerm& term, std::int64_t from,
                               std::int64_t bound) {
  return StatementWalk::start(db, table, term, from, bound);
}

EntryWalkResult sampled_walk(sqlite3* db, std::string_view table, OrderPositions& positions, std::int64_t from,
                             std::int64_t bound) {
  Result<std::optional<KeyedRow>> first = positions.entry_at(db, from);
  if (!first) return first.failure();
  std::vector<Statement> parts;
  if (*first) {
    const std::string t = quote_identifier(table), k = quote_identifier(positions.key());
    const bool null_key = (*first)->key.type == SQLITE_NULL;
    const std::string sql[] = {
        "SELECT " + k + ", id FROM " + t + " WHERE " + k + " IS ?1 AND id >= ?2 ORDER BY id",
        "SELECT " + k + ", id FROM " + t + " WHERE " + k + (null_key ? " IS NOT NULL" : " > ?1") + " ORDER BY " + k +
            ", id",
    };
    for (const std::string& text : sql) {
      Result<Statement> part = prepare(db, text);
      if (!part) return part.failure();
      if (sqlite3_bind_parameter_count(part->get()) >= 1) bind_value(part->get(), 1, (*first)->key);
      if (sqlite3_bind_parameter_count(part->get()) >= 2) sqlite3_bind_int64(part->get(), 2, (*first)->id);
      parts.push_back(std::move(*part));
    }
  }
  return std::unique_ptr<EntryWalk>(std::make_unique<SampledWalk>(db, std::move(parts), bound));
}

EntryWalkResult descending_walk(sqlite3* db, std::string_view table, const std::string& key, std::int64_t from,
                                std::int64_t bound, OrderPositions* positions) {
  return DescendingWalk::start(db, table, key, from, bound, positions);
}

EntryWalkResult unindexed_number_walk(sqlite3* db, std::string_view table, const PageOrderTerm& term, std::int64_t from,
                                      std::int64_t bound) {
  return UnindexedNumberWalk::start(db, table, term, from, bound);
}

}  // namespace sheetlark
