// Looks at the keys one batch gives each new shadow column; see index_timing.h.
#include "import/index_timing.h"

#include <optional>
#include <vector>

#include "core/sheet_layout.h"

namespace sheetlark {

namespace {

// The last key seen of one shadow column, and whether one ever went down.
template <class Key>
struct KeyOrder {
  std::optional<Key> last;
  bool descended = false;
  void see(Key key) {
    if (last && key < *last) descended = true;
    last = key;
  }
};

}  // namespace

std::set<std::string> shadow_columns_out_of_order(const ImportBatch& batch, std::uint32_t from, std::uint32_t to) {
  std::set<std::string> names;
  if (from == 0 || to < from) return names;
  std::vector<KeyOrder<double>> numbers(to - from + 1);
  std::vector<KeyOrder<std::int64_t>> dates(to - from + 1);
  for (const PendingInsert& row : batch.rows) {
    for (std::uint32_t n = from; n <= to && n <= row.column_count; ++n) {
      const std::uint32_t value = row.first_value + (n - 1);
      if (batch.present[value] & 1) numbers[n - from].see(batch.numbers[value]);
      if (batch.present[value] & 2) dates[n - from].see(batch.dates[value]);
    }
  }
  for (std::uint32_t n = from; n <= to; ++n) {
    if (numbers[n - from].descended) names.insert(real_column(n));
    if (dates[n - from].descended) names.insert(date_column(n));
  }
  return names;
}

}  // namespace sheetlark
