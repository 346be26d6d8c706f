// The index a text column gets the first time a page is sorted by it. Cell
// columns have none (the number and date forms have theirs), so every page
// sorted by a text column sorts the whole sheet: the first page of ten
// million rows took 2.1 s, a page five million rows down over 30 s. With the
// index, pages are walks on it like those of the number forms.
//
// The index is built in the background and the sheet stays usable
// meanwhile; pages sort as before until it exists.
// - On a database file, a second connection builds it (BackgroundWriter,
//   connection_lock.h rule 8): it waits until the database has been quiet
//   for a second, builds the index in its own transaction without the lock,
//   and commits under the lock. A write of the program's (an edit, an
//   import's batch, a sheet closed) interrupts it; it starts again at the
//   next quiet second. The index then lives in the file like the shadow
//   indexes, named after the sheet and the column.
// - In memory no second connection can reach the database, so the index is
//   built in one holding of the lock, and only for sheets small enough that
//   the holding stays short (kInMemoryRows); larger in-memory sheets keep
//   sorting every page.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "core/connection_lock.h"

namespace sheetlark {

// The most live rows of an in-memory sheet whose text index is built in one
// holding of the lock (about 0.3 s at this size).
inline constexpr std::int64_t kInMemoryRows = 200'000;

// Builds the index of `column` (a cell column) on `table` unless a usable one
// exists; returns when it is built, given up (the sheet or the column went
// away, an in-memory sheet is too large) or `stop` was requested.
Status build_sort_index(const std::shared_ptr<SharedConnection>& shared, const std::string& table,
                        const std::string& column, const std::stop_token& stop);

}  // namespace sheetlark
