// Finding a text in a sheet of millions of rows without reading them all.
// A search reads every cell of the requested columns until it has a page:
// an absent or rare text reads the whole sheet (9 s on ten million rows).
// The first search on a large sheet asks for a substring index: SQLite's
// FTS5 with the trigram tokenizer, which finds the rows holding every
// three-character piece of a text. Measured on 1,000,000 rows x 10 columns:
// 9.6 s of CPU to build, 94 MB, a rare or absent text found in a few
// milliseconds.
//
// It only narrows the search; the answer stays the plain statement's:
// - the index's rows (those holding every piece, case folded beyond ASCII)
//   include every row the search's own condition accepts, and the page and
//   its count are then taken by that condition from those rows alone;
// - rows changed since they were indexed are noted as they change
//   (TableMemos::watch_rows) and always looked at; a change the notes miss
//   (a table emptied at once, a schema change, too many rows) retires the
//   index;
// - a text shorter than three characters, columns the index lacks, or a text
//   whose pieces are so common that more rows hold them than most_candidates()
//   allows: the search reads the sheet as before (a common text fills its
//   page at once anyway).
//
// The index keeps no positions (detail=none), so a text is looked up by its
// pieces, not as a phrase: "999999" names every row holding "999". Keeping
// positions would find the phrase itself, but measured on 1,000,000 x 10 it
// made the file 4.1 times larger (390 MB against 94 MB: some 3.9 GB for ten
// million rows) and the build 2.2 times longer (29 s of CPU against 13 s).
// Looking rows up by id costs a few times a row read in a scan, so instead a
// sheet may name up to a tenth of its rows (at most 200,000): on ten million
// rows, the 101,102 rows holding "999" are checked with 0.7-0.9 s of CPU
// where reading the sheet takes 11 s.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/connection_lock.h"
#include "core/result.h"
#include "query/page_query.h"

namespace sheetlark {

// A sheet with at least this many live rows gets an index on its first search.
inline constexpr std::int64_t kSearchIndexRows = 200'000;
// More rows changed since the build than this: the index retires.
inline constexpr std::size_t kMostChangedRows = 50'000;

// How many rows an index may name for a search on a sheet of `live_rows`:
// checked one by one, more would cost about what reading the sheet costs.
constexpr std::size_t most_candidates(std::int64_t live_rows) {
  constexpr std::int64_t kFewest = 50'000, kMost = 200'000;
  return static_cast<std::size_t>(live_rows / 10 < kFewest ? kFewest : live_rows / 10 > kMost ? kMost : live_rows / 10);
}

class SearchIndexes {
 public:
  SearchIndexes() = default;
  ~SearchIndexes();
  SearchIndexes(const SearchIndexes&) = delete;
  SearchIndexes& operator=(const SearchIndexes&) = delete;

  // Under the lock: the ids of the rows that may match `request`'s search
  // (ascending), or nothing when no index can tell, on a sheet of `live_rows`.
  Result<std::optional<std::vector<std::int64_t>>> candidates(const PageRequest& request, std::int64_t live_rows);

  // Registers a build of `table`'s index; false when one is built or ready.
  bool begin(const std::string& table);
  // Whether `table` has an index ready, or one being built.
  bool ready(const std::string& table);
  bool building(const std::string& table);
  // Drops `table`'s index (the sheet went, or changed its name): a build
  // under way stops at its next stretch, and the file goes with the last user.
  void forget(const std::string& table);
  // Builds the index registered for `table`, on the calling thread, until
  // done, failed or stopped; a failed or stopped build leaves none.
  Status build(SharedConnection& shared, const std::string& table, const std::stop_token& stop);

 private:
  struct Index;
  std::shared_ptr<Index> find(const std::string& table);
  // Drops `table`'s index, only if it is `only` when that is given.
  void drop(const std::string& table, const Index* only);

  std::mutex mutex_;  // guards indexes_; held only briefly, never while waiting for the connection lock
  std::map<std::string, std::shared_ptr<Index>> indexes_;  // by ASCII-lower-cased table name
};

}  // namespace sheetlark
