#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/sql_text.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

SelectArgs rows_of(const std::string& table, std::vector<std::string> columns, std::uint64_t offset,
                   std::uint64_t limit) {
  return SelectArgs{table, std::move(columns), offset, limit, {}, {}};
}

// The sum as the view reads the answer: a number, or the text of one that
// JSON cannot carry.
double sum_of(const OrderedJson& answer) {
  const OrderedJson& sum = answer["sum"];
  if (!sum.is_string()) return sum.get<double>();
  const std::string text = sum.get<std::string>();
  if (text == "NaN") return std::nan("");
  return text == "Infinity" ? HUGE_VAL : -HUGE_VAL;
}

// The cases the view's own statistics are checked against
// (ui/workspace/selectionStats.test.ts): each one's cells as one column of a
// sheet, in its order, must give the same count of numbers and the same sum,
// to the last bit.
TEST(SelectionStats, AgreesWithTheCasesSharedWithTheView) {
  std::ifstream file(SHEETLARK_SOURCE_DIR "/tests/unit/query/selection_stats_cases.json");
  ASSERT_TRUE(file) << "selection_stats_cases.json not found";
  const nlohmann::json cases = nlohmann::json::parse(file);
  ASSERT_FALSE(cases.empty());
  int n = 0;
  for (const nlohmann::json& c : cases) {
    QuerySheet sheet;
    const std::string table = "Tstats" + std::to_string(n++);
    sheet.create(table, 1);
    int ordinal = 0;
    for (const nlohmann::json& cell : c[0]) {
      sheet.sql("INSERT INTO " + quote_identifier(table) + " (ordinal, col_1) VALUES (" + std::to_string(++ordinal) +
                ", " + quote_literal(cell.get<std::string>()) + ")");
    }
    const Result<OrderedJson> answer = sheet.stats(rows_of(table, {"col_1"}, 0, c[0].size()));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value()["cells"], c[0].size()) << c[0].dump();
    EXPECT_EQ(answer.value()["numbers"], c[1]) << c[0].dump();
    const double expected = c[2].is_string() ? sum_of(OrderedJson{{"sum", c[2]}}) : c[2].get<double>();
    const double actual = sum_of(answer.value());
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(actual)) << c[0].dump();
    else
      EXPECT_EQ(actual, expected) << c[0].dump();
  }
}

// The rows are the page's rows (its order, conditions and search, then the
// offset and limit), and the cells are added row by row, left to right.
TEST(SelectionStats, CoversThePageRowsOfTheRequestInItsOrder) {
  QuerySheet sheet;
  sheet.create("Tpage", 2);
  sheet.sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
      "INSERT INTO Tpage (ordinal, col_1, col_1_real, col_2) SELECT i, i, i, CASE WHEN i % 2 = 0 THEN 'x' ELSE "
      "'0.1' END FROM n");
  sheet.sql("UPDATE Tpage SET deleted_at = 1 WHERE id = 10");
  SelectArgs args = rows_of("Tpage", {"col_1", "col_2"}, 1, 3);
  args.order = {{"col_1_real", "desc"}};
  // Rows 9, 8, 7, 6 in that order (10 is deleted); offset 1 and limit 3 keep 8, 7, 6.
  const Result<OrderedJson> answer = sheet.stats(args);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["cells"], 6);
  EXPECT_EQ(answer.value()["numbers"], 4);
  EXPECT_EQ(sum_of(answer.value()), ((((0.0 + 8) + 7) + 0.1) + 6));

  args.filters = {Filter{"col_2", "=", "'x'"}};
  args.offset = 0;
  args.limit = 100;
  const Result<OrderedJson> even = sheet.stats(args);
  ASSERT_TRUE(even) << even.error();
  EXPECT_EQ(even.value()["cells"], 8);
  EXPECT_EQ(sum_of(even.value()), 8 + 6 + 4 + 2);
}

TEST(SelectionStats, FailsAsAPageWouldOnAValueThatIsNotText) {
  QuerySheet sheet;
  sheet.create("Tblob", 1);
  sheet.sql("INSERT INTO Tblob (ordinal, col_1) VALUES (1, x'00')");
  const Result<OrderedJson> answer = sheet.stats(rows_of("Tblob", {"col_1"}, 0, 10));
  const Result<OrderedJson> page = sheet.select(rows_of("Tblob", {"col_1"}, 0, 10));
  ASSERT_FALSE(answer);
  ASSERT_FALSE(page);
  EXPECT_EQ(answer.error(), page.error());
  EXPECT_FALSE(sheet.stats(rows_of("Tnone", {"col_1"}, 0, 10)));
}

}  // namespace
}  // namespace sheetlark::testing
