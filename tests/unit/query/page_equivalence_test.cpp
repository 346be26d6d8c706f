// The page commands against the statements they replace: for random sheets
// (deleted rows, NULL, repeated and fractional ordinals) and random requests,
// invoke_select answers exactly what the plain statements answer: the count,
// the page SELECT with filter values and directions pasted in, and ROW_NUMBER
// over the whole sheet.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "../support/plain_select.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

struct CellValue {
  const char* text;  // nullptr: NULL
  const char* number;
  const char* date;
};
constexpr CellValue kCells[] = {
    {nullptr, "NULL", "NULL"}, {"", "NULL", "NULL"},   {"a", "NULL", "NULL"},     {"B", "NULL", "NULL"},
    {"ab", "NULL", "NULL"},    {"10", "10", "NULL"},   {"9", "9", "NULL"},        {"100", "100", "NULL"},
    {"2.5", "2.5", "NULL"},    {"-1", "-1", "NULL"},   {"it's", "NULL", "NULL"},
    {"2020-01-02", "NULL", "1577923200"},              {"2019-12-31", "NULL", "1577750400"},
    {"50%", "NULL", "NULL"},   {"a_b", "NULL", "NULL"}, {"c:\\tmp", "NULL", "NULL"}, {"aXb", "NULL", "NULL"},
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
    for (int r = 0; r < rows_; ++r) {
      std::string ordinal;
      switch (pick(0, 9)) {
        case 0: ordinal = "NULL"; break;
        case 1: case 2: ordinal = std::to_string(pick(0, 12)); break;  // repeats
        case 3: ordinal = std::to_string(pick(0, rows_)) + ".5"; break;
        default: ordinal = std::to_string(pick(0, rows_ * 2)); break;
      }
      std::string names = "ordinal, deleted_at", values = ordinal + (pick(0, 3) == 0 ? ", 1700000000" : ", NULL");
      for (int n = 1; n <= 3; ++n) {
        const CellValue& cell = kCells[pick(0, std::size(kCells) - 1)];
        const std::string col = "col_" + std::to_string(n);
        names += ", " + col + ", " + col + "_real, " + col + "_date";
        values += ", " + (cell.text ? quote_literal(cell.text) : std::string("NULL")) + ", " + cell.number + ", " +
                  cell.date;
      }
      sheet.sql("INSERT INTO " + quote_identifier(table) + " (" + names + ") VALUES (" + values + ")");
    }
    sheet.sql("COMMIT");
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
    constexpr const char* kSearches[] = {"a", "A", "b", "%", "_", "\\", "it's", "10", "2020-", "x", "A_b", "c:\\", "%a"};
    if (pick(0, 3) == 0) args.search = kSearches[pick(0, std::size(kSearches) - 1)];
    const int filters = std::array{0, 0, 0, 1, 1, 2}[pick(0, 5)];
    for (int i = 0; i < filters; ++i) {
      const std::string column = "col_" + std::to_string(pick(1, 3)) + (pick(0, 1) ? "_real" : "");
      args.filters.push_back({column, kOperators[pick(0, std::size(kOperators) - 1)],
                              kValues[pick(0, std::size(kValues) - 1)]});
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

void expect_same_answers(unsigned seed, int min_rows, int max_rows, int requests, bool whole_sheet,
                         bool indexes_missing = false) {
  QuerySheet sheet;
  RandomSheet random(seed);
  random.fill(sheet, "Trandom", min_rows, max_rows);
  if (indexes_missing) {
    // As while an import is still to build them.
    for (const char* column : {"col_1_real", "col_2_date", "col_3_real", "col_3_date"}) {
      sheet.sql("DROP INDEX " + quote_identifier(shadow_index_name("Trandom", column)));
    }
  }
  for (int i = 0; i < requests; ++i) {
    SelectArgs args = random.request("Trandom");
    if (whole_sheet) args.limit = 0;
    const Result<OrderedJson> plain = plain_select(sheet.manager, args);
    const Result<OrderedJson> fast = sheet.select(args);
    ASSERT_TRUE(plain.ok()) << plain.error() << " for " << describe(args);
    ASSERT_TRUE(fast.ok()) << fast.error() << " for " << describe(args);
    ASSERT_EQ(fast.value().dump(), plain.value().dump()) << "seed " << seed << ": " << describe(args);
  }
}

TEST(PageEquivalence, RandomRequestsAnswerAsThePlainStatements) {
  for (unsigned seed = 1; seed <= 6; ++seed) expect_same_answers(seed, 40, 160, 250, false);
}

// Sorting by a number or date column whose index is not built yet picks the
// page's entries in memory instead.
TEST(PageEquivalence, RequestsOnColumnsWithoutTheirIndexAnswerAsThePlainStatements) {
  for (unsigned seed = 11; seed <= 14; ++seed) expect_same_answers(seed, 40, 160, 250, false, true);
}

// Pages of thousands of rows are numbered by one walk over the sheet instead.
TEST(PageEquivalence, WholeSheetPagesAnswerAsThePlainStatements) {
  expect_same_answers(7, 6000, 7000, 12, true);
}

}  // namespace
}  // namespace sheetlark::testing
