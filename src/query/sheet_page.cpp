// How a page is found. With filters, or with several sort keys, the page
// statement runs as built (only live rows, equal sort values in id order) and
// the database picks its plan. In the common cases, the sheet's own order or
// one sort key and no filter, the page is found on the key's index alone:
// skipping to position `offset` there is a walk over index entries, far
// cheaper than visiting rows, but it counts deleted rows too. So the walk
// starts at `offset`, the deleted rows placed before that point (few, held in
// memory, placed by the same ordering the index uses) tell how many live rows
// precede it, and the walk goes on past as many live rows as were missing.
// Only the page's own rows are then read from the table, by id. A number or
// date key whose index an import has not built yet is walked in memory.
#include "query/sheet_page.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>

#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/sqlite_handle.h"
#include "query/cell_text.h"
#include "query/entry_walks.h"
#include "query/row_numbers.h"
#include "query/search_index.h"
#include "query/sheet_counts.h"
#include "query/sheet_facts.h"
#include "query/sql_value.h"

namespace sheetlark {

namespace {

// SQLite matches column names without regard to ASCII case.
bool column_named(sqlite3_stmt* stmt, int index, const std::string& name) {
  const char* actual = sqlite3_column_name(stmt, index);
  return actual != nullptr && sqlite3_stricmp(actual, name.c_str()) == 0;
}

// Page rows are read column by column by name, as a row of the page
// statement: a name stands for the first result column so called (SQLite
// names match without regard to ASCII case).
class RowReader {
 public:
  RowReader(sqlite3_stmt* stmt, const std::vector<std::string>& names) : stmt_(stmt) {
    const int count = sqlite3_column_count(stmt);
    for (const std::string& name : names) {
      int index = 0;
      while (index < count && !column_named(stmt, index, name)) ++index;
      indexes_.push_back(index);
    }
  }

  // Appends the row's id, its ordinal as a sort key and its cell texts.
  Status read(SheetPage& page, std::vector<KeyedRow>& keys) const {
    const std::int64_t id = sqlite3_column_int64(stmt_, 0);
    std::vector<std::string> texts;
    texts.reserve(indexes_.size());
    for (int index : indexes_) {
      Result<std::string_view> text = cell_text(stmt_, index, sqlite3_column_name(stmt_, index));
      if (!text) return text.failure();
      texts.emplace_back(*text);
    }
    page.ids.push_back(id);
    page.data.push_back(std::move(texts));
    keys.push_back({column_value(stmt_, 1), id});
    return {};
  }

 private:
  sqlite3_stmt* stmt_;
  std::vector<int> indexes_;
};

// The ids of the live rows at live positions [offset, offset + limit) in page
// order, and each one's position.
struct WalkedRow {
  std::int64_t id;
  std::int64_t position;
};

// A descending page this near the start is found by stepping back from the
// end of the index; further down, the index's positions are learnt instead
// (once, for every later page).
constexpr std::int64_t kBackwardSteps = 8 * OrderPositions::kSpacing;

EntryWalkResult start_walk(sqlite3* db, const PageRequest& request, const PageOrderTerm& term, SheetFacts& facts,
                           std::int64_t start, std::int64_t bound) {
  // A whole-sheet page is read in one pass anyway; only a bounded page skips.
  if (request.limit == 0) return statement_walk(db, request.table, term, start, bound);
  Result<bool> indexed = facts.leads_an_index(db, term.key);
  if (!indexed) return indexed.failure();
  if (!*indexed) {
    // A cell column's sort is a full sort either way.
    if (!is_cell_column(term.key)) {
      EntryWalkResult selected = unindexed_number_walk(db, request.table, term, start, bound);
      if (!selected || *selected) return selected;
    }
    return statement_walk(db, request.table, term, start, bound);
  }
  OrderPositions& positions = facts.positions(term.key);
  if (!term.descending) return sampled_walk(db, request.table, positions, start, bound);
  const bool step_back = start < kBackwardSteps && !positions.complete();
  return descending_walk(db, request.table, term.key, start, bound, step_back ? nullptr : &positions);
}

Result<std::vector<WalkedRow>> walk_to_page(sqlite3* db, const PageRequest& request, const PageOrderTerm& term,
                                            SheetFacts& facts) {
  Result<std::shared_ptr<const DeletedRows>> deleted = facts.deleted(db);
  if (!deleted) return deleted.failure();
  Result<std::shared_ptr<const std::vector<KeyedRow>>> deleted_by_key = facts.deleted_by(db, term.key, term.descending);
  if (!deleted_by_key) return deleted_by_key.failure();
  const std::vector<KeyedRow>& by_key = **deleted_by_key;
  const std::unordered_set<std::int64_t>& deleted_ids = (*deleted)->ids;

  const auto start = static_cast<std::int64_t>(request.limit == 0 ? 0 : request.offset);
  // From `start` on, the walk passes the deleted rows placed after it and as
  // many live rows as there are deleted rows before it, then the page:
  // together never more than `limit` plus the number of deleted rows.
  const auto total_bound = static_cast<std::int64_t>(request.limit + deleted_ids.size());
  const std::int64_t bound = request.limit == 0 || total_bound < 0 ? -1 : total_bound;
  EntryWalkResult walk = start_walk(db, request, term, facts, start, bound);
  if (!walk) return walk.failure();

  std::vector<WalkedRow> rows;
  std::int64_t position = -1;  // live position of the next live row, known after the first entry
  KeyedRow entry;
  for (;;) {
    Result<bool> more = (*walk)->next(entry);
    if (!more) return more.failure();
    if (!*more) break;
    if (position < 0) {
      // Every deleted row placed before this entry lies among the `start`
      // entries skipped, so the live rows skipped are `start` minus those.
      const auto deleted_before =
          std::lower_bound(by_key.begin(), by_key.end(), entry, KeyedRowOrder{term.descending}) - by_key.begin();
      position = start - deleted_before;
    }
    if (deleted_ids.contains(entry.id)) continue;
    if (position >= start) rows.push_back({entry.id, position});
    ++position;
    if (request.limit != 0 && rows.size() == request.limit) break;
  }
  return rows;
}

Status read_rows_by_id(sqlite3* db, const PageRequest& request, const std::vector<WalkedRow>& walked, SheetPage& page,
                       std::vector<KeyedRow>& keys) {
  Result<Statement> prepared_stmt = prepare(db, row_by_id_statement(request));
  if (!prepared_stmt) return prepared_stmt.failure();
  Statement stmt = std::move(*prepared_stmt);
  const RowReader reader(stmt.get(), request.columns);
  for (const WalkedRow& row : walked) {
    sqlite3_reset(stmt.get());
    sqlite3_bind_int64(stmt.get(), 1, row.id);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return Error(ErrorKind::database, "page row vanished while reading");
    if (rc != SQLITE_ROW) return database_error(db, rc);
    if (Status status = reader.read(page, keys); !status) return status;
  }
  return {};
}

Status run_page_statement(sqlite3* db, sqlite3_stmt* stmt, const PageRequest& request, SheetPage& page,
                          std::vector<KeyedRow>& keys) {
  const RowReader reader(stmt, request.columns);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (Status status = reader.read(page, keys); !status) return status;
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return {};
}

// How many rows meet the conditions, once the page of `rows` rows has been
// read. A page that came back short ended at the last matching row, so it
// tells the count without a second pass over the sheet (a rare or absent
// search text costs one scan instead of two); an empty page past the offset
// tells nothing, and a full page neither.
std::optional<std::int64_t> matched_from_page(const PageRequest& request, std::size_t rows) {
  if (request.limit == 0) return static_cast<std::int64_t>(rows);
  if (rows < request.limit && (rows > 0 || request.offset == 0)) {
    return static_cast<std::int64_t>(request.offset + rows);
  }
  return std::nullopt;
}

// The request narrowed to the rows a search index names, when one can.
Result<PageRequest> narrowed_by_index(const PageRequest& asked, SearchIndexes* search_indexes, std::int64_t total,
                                      SheetPage& page) {
  PageRequest request = asked;
  if (search_indexes == nullptr || asked.search.empty()) return request;
  Result<std::optional<std::vector<std::int64_t>>> candidates = search_indexes->candidates(asked, total);
  if (!candidates) return candidates.failure();
  if (!*candidates) {
    page.search_index_wanted = total >= kSearchIndexRows;
    return request;
  }
  std::string ids = "[";
  for (std::int64_t id : **candidates) {
    if (ids.size() > 1) ids += ',';
    ids += std::to_string(id);
  }
  request.candidates = ids + "]";
  return request;
}

}  // namespace

Result<SheetPage> read_sheet_page(sqlite3* db, TableMemos* memos, const PageRequest& asked, MatchedCount count,
                                  SearchIndexes* search_indexes) {
  SheetFactsHandle facts(memos, asked.table);
  SheetPage page;
  Result<std::int64_t> total = facts->live_rows(db);
  if (!total) return total.failure();
  page.total = *total;
  Result<PageRequest> narrowed = narrowed_by_index(asked, search_indexes, page.total, page);
  if (!narrowed) return narrowed.failure();
  const PageRequest& request = *narrowed;
  // Counting the rows an index named costs no pass over the sheet.
  if (request.candidates) count = MatchedCount::with_page;

  // Prepared in every case: it names the requested columns, filter columns
  // and sort keys as the request does, so a bad name fails with the
  // database's message before anything runs.
  Result<Statement> prepared_statement = prepare(db, page_statement(request));
  if (!prepared_statement) return prepared_statement.failure();
  Statement statement = std::move(*prepared_statement);
  bind_conditions(statement.get(), request);

  const bool conditions = !request.filters.empty() || !request.search.empty();
  page.matched = page.total;

  const bool walk = !conditions && request.order.size() <= 1;
  const PageOrderTerm term = request.order.empty() ? PageOrderTerm{"ordinal", false} : request.order.front();
  if (request.limit != 0 && is_cell_column(term.key)) {
    Result<bool> indexed = facts->leads_an_index(db, term.key);
    if (!indexed) return indexed.failure();
    if (!*indexed) page.index_wanted = term.key;
  }
  std::vector<KeyedRow> keys;  // each page row's ordinal
  if (walk) {
    statement.reset();
    Result<std::vector<WalkedRow>> walked = walk_to_page(db, request, term, *facts);
    if (!walked) return walked.failure();
    if (Status status = read_rows_by_id(db, request, *walked, page, keys); !status) return status.failure();
    if (term.key == "ordinal" && !term.descending) {
      // In the sheet's own order a row's page position is its number.
      for (const WalkedRow& row : *walked) page.ordinals.push_back(static_cast<double>(row.position + 1));
      return page;
    }
  } else if (Status status = run_page_statement(db, statement.get(), request, page, keys); !status) {
    return status.failure();
  }
  if (conditions) {
    std::optional<std::int64_t> known = matched_from_page(request, page.data.size());
    if (known) {
      page.matched = *known;
    } else {
      Result<bool> cheap = counts_on_an_index(db, request, *facts);
      if (!cheap) return cheap.failure();
      if (count == MatchedCount::with_page || *cheap) {
        Result<std::int64_t> matched = count_matched_rows(db, request, *facts);
        if (!matched) return matched.failure();
        page.matched = *matched;
      } else {
        page.matched = -1;
      }
    }
  }

  Result<std::vector<double>> numbers = live_row_numbers(db, request.table, keys, *facts);
  if (!numbers) return numbers.failure();
  page.ordinals = std::move(*numbers);
  return page;
}

}  // namespace sheetlark
