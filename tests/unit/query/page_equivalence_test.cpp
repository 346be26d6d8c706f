// The page commands against the statements they replace: for random sheets
// (deleted rows, a header row, NULL, repeated and fractional ordinals) and
// random requests, invoke_select answers exactly what the plain statements
// answer: the count, the page SELECT with filter values and directions pasted
// in, and ROW_NUMBER over the whole sheet.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "../support/plain_select.h"
#include "core/sheet_layout.h"
#include "invoke/page_request.h"
#include "query/match_counter.h"
#include "query/search_index.h"
#include "query/sheet_facts.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

struct CellValue {
  const char* text;  // nullptr: NULL
  const char* number;
  const char* date;
};
constexpr CellValue kCells[] = {
    {nullptr, "NULL", "NULL"},
    {"", "NULL", "NULL"},
    {"a", "NULL", "NULL"},
    {"B", "NULL", "NULL"},
    {"ab", "NULL", "NULL"},
    {"10", "10", "NULL"},
    {"9", "9", "NULL"},
    {"100", "100", "NULL"},
    {"2.5", "2.5", "NULL"},
    {"-1", "-1", "NULL"},
    {"it's", "NULL", "NULL"},
    {"2020-01-02", "NULL", "1577923200"},
    {"2019-12-31", "NULL", "1577750400"},
    {"50%", "NULL", "NULL"},
    {"a_b", "NULL", "NULL"},
    {"c:\\tmp", "NULL", "NULL"},
    {"aXb", "NULL", "NULL"},
    {"東京都", "NULL", "NULL"},
    {"ÄÖü", "NULL", "NULL"},
};
constexpr const char* kValues[] = {"''", "'a'", "'%a%'", "'%'", "'10'", "'9'", "'2.5'", "'it''s'", "'x'", "'B'"};
constexpr const char* kOperators[] = {"=", "<>", "LIKE", "<", ">"};
constexpr const char* kDirections[] = {"asc", "desc", "ASC", "Desc"};

class RandomSheet {
 public:
  explicit RandomSheet(unsigned seed) : random_(seed) {}

  void fill(QuerySheet& sheet, const std::string& table, int min_rows, int max_rows) {
    sheet.create(table, 3);
    sheet.sql("BEGIN");
    rows_ = pick(min_rows, max_rows);
    for (int r = 0; r < rows_; ++r) sheet.sql(insert_row(table));
    // Some sheets keep their first line as a header row: never live, never
    // counted, numbered or found.
    if (pick(0, 1) == 0) {
      sheet.sql("UPDATE " + quote_identifier(table) + " SET deleted_at = " + quote_literal(kHeaderRowMark) +
                " WHERE id = (SELECT min(id) FROM " + quote_identifier(table) + ")");
    }
    sheet.sql("COMMIT");
  }

  // One change as an edit, the console or an import makes it, so what was
  // learnt about the sheet before must not be used after.
  void change(QuerySheet& sheet, const std::string& table) {
    const std::string t = quote_identifier(table);
    const std::string some_row =
        "(SELECT id FROM " + t + " ORDER BY id LIMIT 1 OFFSET " + std::to_string(pick(0, rows_)) + ")";
    const CellValue& cell = kCells[pick(0, std::size(kCells) - 1)];
    const std::string col = "col_" + std::to_string(pick(1, 3));
    switch (pick(0, 8)) {
      case 0:
        sheet.sql(insert_row(table));
        ++rows_;
        break;
      case 1:
        sheet.sql("UPDATE " + t + " SET " + col + " = " + (cell.text ? quote_literal(cell.text) : "NULL") + ", " + col +
                  "_real = " + cell.number + ", " + col + "_date = " + cell.date + " WHERE id = " + some_row);
        break;
      case 2:
        sheet.sql("UPDATE " + t +
                  " SET deleted_at = CASE WHEN deleted_at IS NULL THEN 1700000000 END WHERE id = " + some_row);
        break;
      case 3: sheet.sql("UPDATE " + t + " SET ordinal = " + ordinal() + " WHERE id = " + some_row); break;
      case 4: sheet.sql("DELETE FROM " + t + " WHERE id = " + some_row); break;
      case 5:  // as a sorted page asks for it, or the user drops it again
        sheet.sql(pick(0, 1) ? shadow_index_statement(table, col)
                             : "DROP INDEX IF EXISTS " + quote_identifier(shadow_index_name(table, col)));
        break;
      case 6: sheet.sql("BEGIN; " + insert_row(table) + "; " + insert_row(table) + "; ROLLBACK"); break;
      case 7:
        if (pick(0, 5) == 0) sheet.sql("DELETE FROM " + t);
        break;
      default: sheet.sql("UPDATE " + t + " SET deleted_at = NULL WHERE deleted_at IS NOT NULL AND id % 3 = 0"); break;
    }
  }

  SelectArgs request(const std::string& table) {
    SelectArgs args{table, {}, 0, 0, {}, {}};
    for (int n : {1, 2, 3}) {
      if (pick(0, 2) > 0) args.columns.push_back("col_" + std::to_string(n));
    }
    if (args.columns.empty()) args.columns.push_back("col_2");
    std::shuffle(args.columns.begin(), args.columns.end(), random_);
    args.offset = static_cast<std::uint64_t>(pick(0, rows_ + 5));
    const int limits[] = {0, 1, 3, 10, 50, rows_ + 10};
    args.limit = static_cast<std::uint64_t>(limits[pick(0, std::size(limits) - 1)]);
    const int order_terms = std::array{0, 0, 0, 0, 1, 1, 1, 2}[pick(0, 7)];
    for (int i = 0; i < order_terms; ++i) {
      args.order.emplace_back(key(), kDirections[pick(0, std::size(kDirections) - 1)]);
    }
    // Texts to search for: ASCII case, LIKE's own wildcards and escape taken
    // literally (alone and beside letters), a quote, digits.
    // Three characters or more are looked up in a search index when the
    // sheet has one: ASCII and other case, Japanese, a piece across cells.
    constexpr const char* kSearches[] = {"a",   "A",     "b",    "%",      "_",    "\\", "it's",
                                         "10",  "2020-", "x",    "A_b",    "c:\\", "%a", "axb",
                                         "tmp", "019-1", "東京", "東京都", "äöü",  "ÄÖ", "ab1"};
    if (pick(0, 3) == 0) args.search = kSearches[pick(0, std::size(kSearches) - 1)];
    const int filters = std::array{0, 0, 0, 1, 1, 2}[pick(0, 5)];
    for (int i = 0; i < filters; ++i) {
      const std::string column = "col_" + std::to_string(pick(1, 3)) + (pick(0, 1) ? "_real" : "");
      args.filters.push_back(
          {column, kOperators[pick(0, std::size(kOperators) - 1)], kValues[pick(0, std::size(kValues) - 1)]});
    }
    return args;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int pick(int low, std::size_t high) { return pick(low, static_cast<int>(high)); }

  std::string key() {
    const char* forms[] = {"", "_real", "_date"};
    switch (pick(0, 5)) {
      case 0: return "ordinal";
      case 1: return "id";
      default: return "col_" + std::to_string(pick(1, 3)) + forms[pick(0, 2)];
    }
  }

  std::string ordinal() {
    switch (pick(0, 9)) {
      case 0: return "NULL";
      case 1:
      case 2: return std::to_string(pick(0, 12));  // repeats
      case 3: return std::to_string(pick(0, rows_)) + ".5";
      default: return std::to_string(pick(0, rows_ * 2));
    }
  }

  std::string insert_row(const std::string& table) {
    std::string names = "ordinal, deleted_at", values = ordinal() + (pick(0, 3) == 0 ? ", 1700000000" : ", NULL");
    for (int n = 1; n <= 3; ++n) {
      const CellValue& cell = kCells[pick(0, std::size(kCells) - 1)];
      const std::string col = "col_" + std::to_string(n);
      names += ", " + col + ", " + col + "_real, " + col + "_date";
      values +=
          ", " + (cell.text ? quote_literal(cell.text) : std::string("NULL")) + ", " + cell.number + ", " + cell.date;
    }
    return "INSERT INTO " + quote_identifier(table) + " (" + names + ") VALUES (" + values + ")";
  }

  std::mt19937 random_;
  int rows_ = 0;
};

std::string describe(const SelectArgs& args) {
  OrderedJson out;
  out["columns"] = args.columns;
  out["offset"] = args.offset;
  out["limit"] = args.limit;
  for (const auto& [key, direction] : args.order) out["order"].push_back({key, direction});
  for (const Filter& f : args.filters) out["filters"].push_back({f.column, f.op, f.value});
  if (args.search) out["search"] = *args.search;
  return out.dump();
}

struct Variant {
  bool whole_sheet = false;
  bool indexes_missing = false;  // number and date indexes not built yet
  bool changes = false;          // the sheet changes between requests
  bool search_index = false;     // searches narrowed by a search index, built again whenever it retires
};

// The count a page left for later, made as invoke_count makes it.
Result<std::int64_t> count_later(QuerySheet& sheet, const SelectArgs& args) {
  Result<PageRequest> request = make_page_request(args);
  if (!request) return request.failure();
  std::int64_t matched = -1;
  Status counted = count_matches(*sheet.manager.connection, *request, {}, [&](std::int64_t so_far, bool done) {
    if (done) matched = so_far;
  });
  if (!counted) return counted.failure();
  return matched;
}

void expect_same_answers(unsigned seed, int min_rows, int max_rows, int requests, Variant variant) {
  QuerySheet sheet;
  RandomSheet random(seed);
  random.fill(sheet, "Trandom", min_rows, max_rows);
  if (variant.indexes_missing) {
    // As while an import is still to build them.
    for (const char* column : {"col_1_real", "col_2_date", "col_3_real", "col_3_date"}) {
      sheet.sql("DROP INDEX " + quote_identifier(shadow_index_name("Trandom", column)));
    }
  }
  // As once an import has loaded a sheet: its count and order learnt ahead.
  if (seed % 2 == 1) learn_sheet_order(*sheet.manager.connection, "Trandom", {});
  for (int i = 0; i < requests; ++i) {
    if (variant.changes && i % 3 == 0) random.change(sheet, "Trandom");
    SelectArgs args = random.request("Trandom");
    if (variant.whole_sheet) args.limit = 0;
    if (variant.search_index && sheet.context.search_indexes->begin("Trandom")) {
      Status built = sheet.context.search_indexes->build(*sheet.manager.connection, "Trandom", {});
      ASSERT_TRUE(built.ok()) << built.error();
    }
    if (i % 4 == 1) args.count_later = true;
    const Result<OrderedJson> plain = plain_select(sheet.manager, args);
    Result<OrderedJson> fast = sheet.select(args);
    ASSERT_TRUE(plain.ok()) << plain.error() << " for " << describe(args);
    ASSERT_TRUE(fast.ok()) << fast.error() << " for " << describe(args);
    if (fast.value()["matched"].is_null()) {
      // Left for later: counted in stretches, it is the plain count.
      ASSERT_TRUE(args.count_later.value_or(false)) << describe(args);
      Result<std::int64_t> later = count_later(sheet, args);
      ASSERT_TRUE(later.ok()) << later.error();
      fast.value()["matched"] = *later;
    }
    ASSERT_EQ(fast.value().dump(), plain.value().dump()) << "seed " << seed << ": " << describe(args);
  }
}

TEST(PageEquivalence, RandomRequestsAnswerAsThePlainStatements) {
  for (unsigned seed = 1; seed <= 6; ++seed) expect_same_answers(seed, 40, 160, 250, {});
}

// Sorting by a number or date column whose index is not built yet picks the
// page's entries in memory instead.
TEST(PageEquivalence, RequestsOnColumnsWithoutTheirIndexAnswerAsThePlainStatements) {
  for (unsigned seed = 11; seed <= 14; ++seed) expect_same_answers(seed, 40, 160, 250, {.indexes_missing = true});
}

// Pages of thousands of rows are numbered by one walk over the sheet instead.
// A search index names the rows that may hold the text; rows changed since
// it was built are looked at too, and a change it cannot follow retires it.
TEST(PageEquivalence, SearchesThroughASearchIndexAnswerAsThePlainStatements) {
  for (unsigned seed = 41; seed <= 44; ++seed) expect_same_answers(seed, 40, 160, 250, {.search_index = true});
  for (unsigned seed = 45; seed <= 48; ++seed) {
    expect_same_answers(seed, 40, 160, 300, {.changes = true, .search_index = true});
  }
}

TEST(PageEquivalence, WholeSheetPagesAnswerAsThePlainStatements) {
  expect_same_answers(7, 6000, 7000, 12, {.whole_sheet = true});
}

// What is learnt about a sheet (its count, where rows stand in each order)
// is kept between requests: every kind of change must make it be learnt
// again. Sheets larger than the positions' spacing, so pages start from
// samples other than the first.
TEST(PageEquivalence, RequestsBetweenChangesAnswerAsThePlainStatements) {
  for (unsigned seed = 21; seed <= 26; ++seed) expect_same_answers(seed, 40, 160, 300, {.changes = true});
  for (unsigned seed = 31; seed <= 32; ++seed) expect_same_answers(seed, 900, 1400, 150, {.changes = true});
}

}  // namespace
}  // namespace sheetlark::testing
