// Building an index over millions of rows in one statement (an import's
// deferred indexes, a text column's index for sorting). SQLite sorts the
// keys first; with temporary storage in memory, as the connection otherwise
// keeps it, its sorter never writes sorted runs out and sorts every key in
// one list, whose merging misses the processor's caches on each step: 10
// million keys took 40 s of CPU and 540 MB. With temporary files allowed,
// runs of the page cache's size are sorted (in a helper thread) and merged
// from disk; with a 4 MiB cache, so each run fits the processor's caches,
// the same index took 16 s and 20 MB.
//
// Changing temp_store deletes the temporary database, so it is changed only
// while that holds nothing (the console may have made temporary tables) and
// outside a transaction; otherwise the index is built as it always was.
#pragma once

#include <sqlite3.h>

#include <string>

#include "core/result.h"

namespace sheetlark {

// Runs `sql` (a CREATE INDEX) under the settings above, and puts the
// connection's own settings back afterwards, whatever the outcome.
Status build_index(sqlite3* db, const std::string& sql);

}  // namespace sheetlark
