// Where the entries of one column's index stand in its order, (key ASC, id
// ASC), deleted rows included as the index holds them. SQLite keeps no counts
// in its b-trees, so the entry at position 5,000,000 is found by stepping over
// the five million before it (130 ms on a sheet of ten million rows), and a
// row's position by counting them. Here every 256th entry is remembered (a
// sample) as it is first reached; a position is then a sample and a walk or a
// count of fewer than 256 entries on the index. Samples are reached by
// skipping (LIMIT 1 OFFSET 255), which costs what the plain walk costs, so
// the first deep request costs about what it always did and the later ones
// almost nothing.
//
// Built for one state of the table and kept in the table's memo, which is
// forgotten when the table changes (core/table_memos.h). The caller holds the
// lock and makes sure the key has an index that leads with it, or every
// statement here would scan the table.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "query/sql_value.h"

namespace sheetlark {

class OrderPositions {
 public:
  static constexpr std::int64_t kSpacing = 256;

  OrderPositions(std::string table, std::string key);
  ~OrderPositions();
  OrderPositions(const OrderPositions&) = delete;
  OrderPositions& operator=(const OrderPositions&) = delete;

  // The entry at `position` (from 0), or nothing past the end.
  Result<std::optional<KeyedRow>> entry_at(sqlite3* db, std::int64_t position);
  // How many entries come before `entry` in the order (it need not exist).
  Result<std::int64_t> position_of(sqlite3* db, const KeyedRow& entry);
  // How many entries there are.
  Result<std::int64_t> size(sqlite3* db);

  const std::string& key() const { return key_; }
  // Whether every entry's position is known (the samples reach the end).
  bool complete() const { return ended_; }
  // The position of the last sample: positions up to there cost no walk.
  std::int64_t reached() const {
    return samples_.empty() ? 0 : static_cast<std::int64_t>(samples_.size() - 1) * kSpacing;
  }

 private:
  // The entry `steps` (>= 1) places after `from`, or nothing past the end.
  Result<std::optional<KeyedRow>> step_after(sqlite3* db, const KeyedRow& from, std::int64_t steps);
  // The entries at or after `from` and before `to` (from <= to).
  Result<std::int64_t> count_between(sqlite3* db, const KeyedRow& from, const KeyedRow& to);
  // Adds samples until one lies at or beyond `position`, or the end is reached.
  Status reach_position(sqlite3* db, std::int64_t position);
  // Adds samples until one lies after `entry`, or the end is reached.
  Status reach_entry(sqlite3* db, const KeyedRow& entry);
  Result<bool> add_sample(sqlite3* db);

  struct Queries;  // prepared on first use, kept with the samples
  std::string table_, key_;
  std::unique_ptr<Queries> queries_;
  std::vector<KeyedRow> samples_;  // samples_[i] is the entry at position i * kSpacing
  bool ended_ = false;             // no entry after the last sample's stretch
  std::int64_t size_ = -1;         // known once ended_
};

}  // namespace sheetlark
