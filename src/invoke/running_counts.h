// The counts of matching rows running on workers (invoke_count), by id, so a
// newer count of the same sheet or the UI (invoke_cancel_count) can stop an
// older one: a count is for one search on one sheet, and nobody waits for
// the answer to a search the user has left.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>

namespace sheetlark {

class RunningCounts {
 public:
  struct Started {
    std::uint64_t id;
    std::stop_token stop;
  };
  // Registers a count of `table`, stopping the counts of it still running.
  Started begin(const std::string& table);
  // Stops count `id`; false when it is not running.
  bool cancel(std::uint64_t id);
  // Count `id` has ended.
  void end(std::uint64_t id);

 private:
  struct Count {
    std::string table;
    std::stop_source stop;
  };
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Count> running_;
};

}  // namespace sheetlark
