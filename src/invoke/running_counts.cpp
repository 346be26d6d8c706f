/*
 * Keeps the running counts in one map under one mutex; begin stops earlier counts of the same
 * table, cancel stops one by id, end removes it.
 */
#include "invoke/running_counts.h"

namespace sheetlark {

RunningCounts::Started RunningCounts::begin(const std::string& table) {
  std::lock_guard lock(mutex_);
  // Stopped counts stay listed until their worker calls end, so cancel on them returns false.
  for (auto& [id, count] : running_) {
    if (count.table == table) count.stop.request_stop();
  }
  const std::uint64_t id = next_id_++;
  Count& count = running_[id];
  count.table = table;
  return {id, count.stop.get_token()};
}

bool RunningCounts::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  if (it == running_.end() || it->second.stop.stop_requested()) return false;
  it->second.stop.request_stop();
  return true;
}

void RunningCounts::end(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  running_.erase(id);
}

}  // namespace sheetlark
