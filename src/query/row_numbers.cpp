// Numbering the whole sheet for one page would visit, sort and number every
// live row on every request. Instead each page row's number is counted: the
// rows before it in (ordinal, id) order, counted on the ordinal index alone
// (entries carry ordinal and id, so the table itself is never read), minus
// the deleted rows among them, which are few and held in memory. The page rows
// are taken in (ordinal, id) order and each count continues from the previous
// one, so a page costs at most one pass over the index, however its rows are
// sorted or filtered.
//
// Counting index entries costs a comparison per entry, while skipping entries
// with OFFSET does not and is some three times quicker. Ordinals are mostly
// line numbers, spread evenly, so the number of entries between two ordinals
// can be guessed from their distance; the entry that many places on is looked
// up by OFFSET, and only the few entries between it and the wanted ordinal
// are counted. The guess only decides how much is skipped and how much
// counted: the result is exact whatever the ordinals are.
//
// Once the positions of the ordinal index have been learnt for the sheet as
// it stands (order_positions.h), a row's count is a sample and a count of
// fewer than 256 entries, whatever its distance from the previous row.
//
// A very large page (the whole sheet, say) is numbered instead by one walk
// over the ordinal index, since thousands of counts cost more than visiting
// every entry once.
#include "query/row_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/sql_text.h"
#include "core/sqlite_handle.h"
#include "query/prepared_query.h"
#include "query/sheet_facts.h"

namespace sheetlark {

namespace {

constexpr std::size_t kCountedPageLimit = 5000;

// One statement, prepared on first use and run again with new values.
class Query {
 public:
  Query(sqlite3* db, std::string sql) : db_(db), sql_(std::move(sql)) {}

  // Runs with ?1, ?2, ... bound; true when a row came back.
  Result<bool> run(std::initializer_list<SqlValue> values) {
    if (!stmt_) {
      Result<Statement> prepared = prepare(db_, sql_);
      if (!prepared) return prepared.failure();
      stmt_ = std::move(*prepared);
    }
    sqlite3_reset(stmt_.get());
    int index = 1;
    for (const SqlValue& value : values) bind_value(stmt_.get(), index++, value);
    const int rc = sqlite3_step(stmt_.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return database_error(db_, rc);
    return rc == SQLITE_ROW;
  }

  Result<std::int64_t> count(std::initializer_list<SqlValue> values) {
    Result<bool> row = run(values);
    if (!row) return row.failure();
    return sqlite3_column_int64(stmt_.get(), 0);
  }

  sqlite3_stmt* get() const { return stmt_.get(); }

 private:
  sqlite3* db_;
  std::string sql_;
  Statement stmt_;
};

bool is_number(const SqlValue& value) { return value.type == SQLITE_FLOAT || value.type == SQLITE_INTEGER; }
double as_number(const SqlValue& value) {
  return value.type == SQLITE_FLOAT ? value.real : static_cast<double>(value.integer);
}

// Counts of ordinal index entries, all rows (deleted ones too).
class OrdinalCounts {
 public:
  OrdinalCounts(sqlite3* db, std::string_view table)
      : quoted_(quote_identifier(table)),
        null_before_id_(db, count_where("ordinal IS NULL AND id < ?1")),
        nulls_(db, count_where("ordinal IS NULL")),
        below_(db, count_where("ordinal < ?1")),
        between_(db, count_where("ordinal >= ?1 AND ordinal < ?2")),
        equal_before_id_(db, count_where("ordinal = ?1 AND id < ?2")),
        spread_(db, "SELECT (SELECT COUNT(*) FROM " + quoted_ + "), (SELECT min(ordinal) FROM " + quoted_ +
                        "), (SELECT max(ordinal) FROM " + quoted_ + ")"),
        skip_(db,
              "SELECT ordinal, id FROM " + quoted_ + " WHERE ordinal >= ?1 ORDER BY ordinal, id LIMIT 1 OFFSET ?2") {}

  // Entries with a NULL ordinal and an id below `id`.
  Result<std::int64_t> nulls_before(std::int64_t id) { return null_before_id_.count({integer_value(id)}); }
  Result<std::int64_t> nulls() { return nulls_.count({}); }
  Result<std::int64_t> equal_before(const SqlValue& ordinal, std::int64_t id) {
    return equal_before_id_.count({ordinal, integer_value(id)});
  }

  // Entries with a non-NULL ordinal below `ordinal`.
  Result<std::int64_t> below(const SqlValue& ordinal) {
    if (Status status = learn_spread(); !status) return status.failure();
    if (!spread_known_) return below_.count({ordinal});
    return between(lowest_, ordinal);
  }

  // Entries with `from` <= ordinal < `to`, for non-NULL `from` < `to`.
  Result<std::int64_t> between(const SqlValue& from, const SqlValue& to) {
    if (!spread_known_ || !is_number(from) || !is_number(to)) return between_.count({from, to});
    const double guess = std::floor((as_number(to) - as_number(from)) * density_);
    if (!(guess >= 1)) return between_.count({from, to});
    const auto skipped = static_cast<std::int64_t>(std::min(guess, static_cast<double>(rows_)));
    Result<bool> found = skip_.run({from, integer_value(skipped)});
    if (!found) return found.failure();
    if (!*found) return between_.count({from, to});
    // The entry `skipped` places on from the first one at or above `from`.
    const SqlValue landed = column_value(skip_.get(), 0);
    const std::int64_t landed_id = sqlite3_column_int64(skip_.get(), 1);
    Result<std::int64_t> equal_before_landed = equal_before(landed, landed_id);
    if (!equal_before_landed) return equal_before_landed;
    if (compare_values(landed, to) < 0) {
      // All skipped entries lie below `to`; so do those from the landing
      // entry up to `to`, except the ones equal to it that were skipped.
      Result<std::int64_t> rest = between_.count({landed, to});
      if (!rest) return rest;
      return skipped + *rest - *equal_before_landed;
    }
    // Skipped too far: take back the skipped entries at or above `to`.
    Result<std::int64_t> over = between_.count({to, landed});
    if (!over) return over;
    return skipped - *over - *equal_before_landed;
  }

 private:
  std::string count_where(const char* condition) const {
    return "SELECT COUNT(*) FROM " + quoted_ + " WHERE " + condition;
  }

  // The number of entries per unit of ordinal, when the ordinals are numbers.
  Status learn_spread() {
    if (spread_learnt_) return {};
    spread_learnt_ = true;
    Result<bool> row = spread_.run({});
    if (!row) return row.failure();
    rows_ = sqlite3_column_int64(spread_.get(), 0);
    lowest_ = column_value(spread_.get(), 1);
    const SqlValue highest = column_value(spread_.get(), 2);
    if (is_number(lowest_) && is_number(highest) && as_number(highest) > as_number(lowest_)) {
      density_ = static_cast<double>(rows_) / (as_number(highest) - as_number(lowest_));
      spread_known_ = std::isfinite(density_);
    }
    return {};
  }

  std::string quoted_;
  Query null_before_id_, nulls_, below_, between_, equal_before_id_, spread_, skip_;
  bool spread_learnt_ = false;
  bool spread_known_ = false;
  std::int64_t rows_ = 0;
  SqlValue lowest_;
  double density_ = 0;
};

Result<std::vector<double>> numbers_by_walk(sqlite3* db, std::string_view table, const std::vector<KeyedRow>& rows,
                                            const std::vector<KeyedRow>& deleted) {
  std::unordered_map<std::int64_t, std::size_t> wanted;
  for (std::size_t i = 0; i < rows.size(); ++i) wanted.emplace(rows[i].id, i);
  std::unordered_set<std::int64_t> deleted_ids;
  for (const KeyedRow& row : deleted) deleted_ids.insert(row.id);

  Result<Statement> prepared_walk =
      prepare(db, "SELECT id FROM " + quote_identifier(table) + " ORDER BY ordinal ASC, id ASC");
  if (!prepared_walk) return prepared_walk.failure();
  Statement walk = std::move(*prepared_walk);
  std::vector<double> numbers(rows.size());
  std::int64_t number = 0;
  int rc;
  while ((rc = sqlite3_step(walk.get())) == SQLITE_ROW) {
    const std::int64_t id = sqlite3_column_int64(walk.get(), 0);
    if (deleted_ids.contains(id)) continue;
    ++number;
    if (auto it = wanted.find(id); it != wanted.end()) numbers[it->second] = static_cast<double>(number);
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return numbers;
}

}  // namespace

Result<std::vector<double>> live_row_numbers(sqlite3* db, std::string_view table, const std::vector<KeyedRow>& rows,
                                             SheetFacts& facts) {
  Result<std::shared_ptr<const DeletedRows>> deleted_rows = facts.deleted(db);
  if (!deleted_rows) return deleted_rows.failure();
  const std::vector<KeyedRow>& deleted = (*deleted_rows)->by_ordinal;
  if (rows.size() > kCountedPageLimit) return numbers_by_walk(db, table, rows, deleted);
  const KeyedRowOrder order{};
  Result<bool> indexed = facts.leads_an_index(db, "ordinal");
  if (!indexed) return indexed.failure();
  if (*indexed) {
    OrderPositions& positions = facts.positions("ordinal");
    std::vector<double> numbers(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      Result<std::int64_t> before = positions.position_of(db, rows[i]);
      if (!before) return before.failure();
      const auto deleted_before = std::lower_bound(deleted.begin(), deleted.end(), rows[i], order) - deleted.begin();
      numbers[i] = static_cast<double>(*before - deleted_before + 1);
    }
    return numbers;
  }
  OrdinalCounts counts(db, table);

  std::vector<std::size_t> by_position(rows.size());
  std::iota(by_position.begin(), by_position.end(), std::size_t{0});
  std::sort(by_position.begin(), by_position.end(),
            [&](std::size_t a, std::size_t b) { return order(rows[a], rows[b]); });

  std::vector<double> numbers(rows.size());
  std::int64_t null_count = -1;   // entries with a NULL ordinal, counted once needed
  std::int64_t below_count = -1;  // entries with an ordinal below `previous`
  const SqlValue* previous = nullptr;
  for (std::size_t index : by_position) {
    const KeyedRow& row = rows[index];
    std::int64_t before = 0;  // entries of any kind before this one
    if (row.key.type == SQLITE_NULL) {
      // NULL sorts before every ordinal; rows among equal ordinals go by id.
      Result<std::int64_t> n = counts.nulls_before(row.id);
      if (!n) return n.failure();
      before = *n;
    } else {
      if (null_count < 0) {
        Result<std::int64_t> n = counts.nulls();
        if (!n) return n.failure();
        null_count = *n;
      }
      if (previous == nullptr) {
        Result<std::int64_t> n = counts.below(row.key);
        if (!n) return n.failure();
        below_count = *n;
      } else if (compare_values(*previous, row.key) != 0) {
        Result<std::int64_t> n = counts.between(*previous, row.key);
        if (!n) return n.failure();
        below_count += *n;
      }
      previous = &row.key;
      Result<std::int64_t> equal = counts.equal_before(row.key, row.id);
      if (!equal) return equal.failure();
      before = null_count + below_count + *equal;
    }
    const auto deleted_before = std::lower_bound(deleted.begin(), deleted.end(), row, order) - deleted.begin();
    numbers[index] = static_cast<double>(before - deleted_before + 1);
  }
  return numbers;
}

}  // namespace sheetlark
