// Every statement here walks or counts a short stretch of the key's index:
// entries of one key in id order ("k IS ?1 AND id > ?2", which the planner
// answers on the index, whose entries carry the row id), or the keys above
// one value ("k > ?1"). NULL keys come first in the index and never compare,
// so the stretch after a NULL key continues with "k IS NOT NULL".
#include "query/order_positions.h"

#include <algorithm>
#include <limits>

#include "core/sql_text.h"
#include "query/prepared_query.h"

namespace sheetlark {

struct OrderPositions::Queries {
  Queries(std::string_view table, const std::string& key) {
    const std::string t = quote_identifier(table), k = quote_identifier(key);
    const std::string rows = "SELECT " + k + ", id FROM " + t + " WHERE ";
    const std::string in_order = " ORDER BY " + k + ", id LIMIT 1";
    const std::string count = "SELECT COUNT(*) FROM " + t + " WHERE ";
    first = PreparedQuery(rows + "1" + in_order);
    in_group_after = PreparedQuery(rows + k + " IS ?1 AND id > ?2 ORDER BY id LIMIT 1 OFFSET ?3");
    above_key = PreparedQuery(rows + k + " > ?1" + in_order + " OFFSET ?2");
    above_null = PreparedQuery(rows + k + " IS NOT NULL" + in_order + " OFFSET ?1");
    count_in_group_after = PreparedQuery(count + k + " IS ?1 AND id > ?2");
    count_in_group_range = PreparedQuery(count + k + " IS ?1 AND id >= ?2 AND id < ?3");
    count_in_group_from = PreparedQuery(count + k + " IS ?1 AND id >= ?2");
    count_in_group_before = PreparedQuery(count + k + " IS ?1 AND id < ?2");
    count_keys_below = PreparedQuery(count + k + " < ?1");
    count_keys_above = PreparedQuery(count + k + " > ?1");
    count_not_null = PreparedQuery(count + k + " IS NOT NULL");
    count_pairs_between = PreparedQuery(count + "(" + k + ", id) >= (?1, ?2) AND (" + k + ", id) < (?3, ?4)");
  }

  PreparedQuery first, in_group_after, above_key, above_null;
  PreparedQuery count_in_group_after, count_in_group_range, count_in_group_from, count_in_group_before;
  PreparedQuery count_keys_below, count_keys_above, count_not_null, count_pairs_between;
};

OrderPositions::OrderPositions(std::string table, std::string key)
    : table_(std::move(table)), key_(std::move(key)), queries_(std::make_unique<Queries>(table_, key_)) {}

OrderPositions::~OrderPositions() = default;

Result<std::optional<KeyedRow>> OrderPositions::step_after(sqlite3* db, const KeyedRow& from, std::int64_t steps) {
  Queries& q = *queries_;
  const SqlValue id = integer_value(from.id);
  Result<std::optional<KeyedRow>> in_group = q.in_group_after.keyed_row(db, {from.key, id, integer_value(steps - 1)});
  if (!in_group || *in_group) return in_group;
  // Fewer than `steps` entries of this key follow: count them, then go on
  // among the larger keys.
  Result<std::int64_t> rest_of_group = q.count_in_group_after.integer(db, {from.key, id});
  if (!rest_of_group) return rest_of_group.failure();
  const SqlValue skip = integer_value(steps - *rest_of_group - 1);
  if (from.key.type == SQLITE_NULL) return q.above_null.keyed_row(db, {skip});
  return q.above_key.keyed_row(db, {from.key, skip});
}

Result<std::int64_t> OrderPositions::count_between(sqlite3* db, const KeyedRow& from, const KeyedRow& to) {
  if (!KeyedRowOrder{}(from, to)) return 0;
  Queries& q = *queries_;
  if (compare_values(from.key, to.key) == 0) {
    return q.count_in_group_range.integer(db, {from.key, integer_value(from.id), integer_value(to.id)});
  }
  if (from.key.type != SQLITE_NULL) {
    // One range of (key, id) pairs. The planner seeks on the key alone, so
    // the entries of from's key before from are stepped over too: few, as
    // from is a sample and the row numbers' key, the ordinal, rarely repeats.
    return q.count_pairs_between.integer(db, {from.key, integer_value(from.id), to.key, integer_value(to.id)});
  }
  Result<std::int64_t> head = q.count_in_group_from.integer(db, {from.key, integer_value(from.id)});
  if (!head) return head;
  Result<std::int64_t> middle = q.count_keys_below.integer(db, {to.key});
  if (!middle) return middle;
  Result<std::int64_t> tail = q.count_in_group_before.integer(db, {to.key, integer_value(to.id)});
  if (!tail) return tail;
  return *head + *middle + *tail;
}

Result<bool> OrderPositions::add_sample(sqlite3* db) {
  if (ended_) return false;
  Queries& q = *queries_;
  if (samples_.empty()) {
    Result<std::optional<KeyedRow>> first = q.first.keyed_row(db, {});
    if (!first) return first.failure();
    if (!*first) {
      ended_ = true;
      size_ = 0;
      return false;
    }
    samples_.push_back(std::move(**first));
    return true;
  }
  const KeyedRow& last = samples_.back();
  Result<std::optional<KeyedRow>> next = step_after(db, last, kSpacing);
  if (!next) return next.failure();
  if (*next) {
    samples_.push_back(std::move(**next));
    return true;
  }
  // The last stretch: the entries after the last sample, fewer than kSpacing.
  Result<std::int64_t> in_group = q.count_in_group_after.integer(db, {last.key, integer_value(last.id)});
  if (!in_group) return in_group.failure();
  Result<std::int64_t> above =
      last.key.type == SQLITE_NULL ? q.count_not_null.integer(db, {}) : q.count_keys_above.integer(db, {last.key});
  if (!above) return above.failure();
  ended_ = true;
  size_ = static_cast<std::int64_t>(samples_.size() - 1) * kSpacing + 1 + *in_group + *above;
  return false;
}

Status OrderPositions::reach_position(sqlite3* db, std::int64_t position) {
  while (!ended_ && static_cast<std::int64_t>(samples_.size()) <= position / kSpacing) {
    Result<bool> added = add_sample(db);
    if (!added) return added.failure();
  }
  return {};
}

Status OrderPositions::reach_entry(sqlite3* db, const KeyedRow& entry) {
  while (!ended_ && (samples_.empty() || !KeyedRowOrder{}(entry, samples_.back()))) {
    Result<bool> added = add_sample(db);
    if (!added) return added.failure();
  }
  return {};
}

Result<std::optional<KeyedRow>> OrderPositions::entry_at(sqlite3* db, std::int64_t position) {
  if (position < 0) return std::optional<KeyedRow>();
  if (Status reached = reach_position(db, position); !reached) return reached.failure();
  const std::int64_t index = position / kSpacing;
  if (index >= static_cast<std::int64_t>(samples_.size())) return std::optional<KeyedRow>();
  const KeyedRow& sample = samples_[static_cast<std::size_t>(index)];
  if (position % kSpacing == 0) return std::optional<KeyedRow>(sample);
  return step_after(db, sample, position % kSpacing);
}

Result<std::int64_t> OrderPositions::position_of(sqlite3* db, const KeyedRow& entry) {
  if (Status reached = reach_entry(db, entry); !reached) return reached.failure();
  // The last sample at or before `entry`.
  const auto after = std::upper_bound(samples_.begin(), samples_.end(), entry, KeyedRowOrder{});
  if (after == samples_.begin()) return 0;
  const auto index = static_cast<std::int64_t>(after - samples_.begin()) - 1;
  Result<std::int64_t> counted = count_between(db, samples_[static_cast<std::size_t>(index)], entry);
  if (!counted) return counted;
  return index * kSpacing + *counted;
}

Result<std::int64_t> OrderPositions::size(sqlite3* db) {
  if (Status reached = reach_position(db, std::numeric_limits<std::int64_t>::max()); !reached) {
    return reached.failure();
  }
  return size_;
}

}  // namespace sheetlark
