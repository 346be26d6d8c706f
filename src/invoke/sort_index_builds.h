// The text-column indexes being built in the background (sort_index.h), so
// the pages that ask for one while it is built start no second build.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace sheetlark {

class SortIndexBuilds {
 public:
  // True when no build of `column` on `table` is running; it is then registered.
  bool begin(const std::string& table, const std::string& column) {
    std::lock_guard lock(mutex_);
    return running_.emplace(table, column).second;
  }
  void end(const std::string& table, const std::string& column) {
    std::lock_guard lock(mutex_);
    running_.erase({table, column});
  }

 private:
  std::mutex mutex_;
  std::set<std::pair<std::string, std::string>> running_;
};

}  // namespace sheetlark
