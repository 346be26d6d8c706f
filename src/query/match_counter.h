// Counting the rows that pass a page's filters and search after the page has
// been answered, on a worker: a search over ten million rows reads every row
// (8 to 9 s), and the page it belongs to comes long before. The count runs in
// short holdings of the lock, each counting one stretch of row ids (about
// 40 ms of work), so pages, edits and imports go on between them; the user
// sees the count grow.
//
// It stays the plain statement's answer: each holding checks that no row
// counted so far has changed since the count began (TableMemos::mark); rows
// a loading sheet adds above the highest id are counted by the last holding,
// which counts everything from its start on. When rows did change, the count
// starts again; after a few restarts (a sheet edited all the while) the rest
// is counted in one holding, as a page used to count it.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "core/connection_lock.h"
#include "query/page_query.h"

namespace sheetlark {

// Called after each holding with the rows counted so far and whether that is
// the whole count (`matched` may go down after a restart).
using CountReport = std::function<void(std::int64_t matched, bool done)>;

// Counts on the calling thread until done, failed or stopped; reports as it
// goes. A stop ends it quietly with the kind `cancelled`.
Status count_matches(SharedConnection& shared, const PageRequest& request, const std::stop_token& stop,
                     const CountReport& report);

}  // namespace sheetlark
