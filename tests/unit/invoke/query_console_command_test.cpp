// invoke_query_console: one statement of the user's SQL, every result row as
// texts; failures answer the database's message and no rows.
#include <gtest/gtest.h>

#include "../support/sheet_fixture.h"
#include "invoke/handlers.h"
#include "query/single_statement.h"

namespace sheetlark {
namespace {

using testing::make_memory_db;
using testing::make_sheet;

class QueryConsole : public ::testing::Test {
 protected:
  Result<OrderedJson> run(const std::string& query) { return invoke_query_console(context, ConsoleArgs{query}); }

  DbManager manager = make_memory_db();
  Workers workers;
  CommandContext context{manager, nullptr, workers, {}};
};

TEST_F(QueryConsole, EveryKindOfValueBecomesText) {
  CommandOutcome outcome =
      run_command("invoke_query_console", R"({"query":"SELECT 1, NULL, 2.5, 'x', x'00FF', x'', -7"})", context);
  EXPECT_EQ(outcome.status, CommandStatus::ok);
  EXPECT_EQ(outcome.json, R"([["1","","2.5","x","[0, 255]","[]","-7"]])");
}

TEST_F(QueryConsole, ValueConversionsThroughSql) {
  const std::pair<std::string, std::string> cases[] = {
      {"1e21", "1000000000000000000000"},
      {"1e-7", "0.0000001"},
      {"3.0", "3"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"9e999", "inf"},
      {"-9e999", "-inf"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"CAST(x'61FF62E382' AS TEXT)", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
  };
  for (const auto& [expression, text] : cases) {
    SCOPED_TRACE(expression);
    Result<OrderedJson> result = run("SELECT " + expression);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value(), OrderedJson::array({OrderedJson::array({text})}));
  }
}

TEST_F(QueryConsole, RowsComeInOrderWithOneTextPerColumn) {
  make_sheet(manager, "Tsheet001", 2, {{"a", "b"}, {"c", std::nullopt}});
  Result<OrderedJson> result = run("SELECT col_2, col_1, ordinal FROM Tsheet001 ORDER BY id DESC;");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), OrderedJson::parse(R"([["", "c", "2"], ["b", "a", "1"]])"));
}

TEST_F(QueryConsole, ChangingStatementAnswersEmptyArrayAndIsCommitted) {
  make_sheet(manager, "Tsheet001", 1, {{"a"}});
  Result<OrderedJson> result = run("UPDATE Tsheet001 SET col_1 = 'z' -- edit by hand");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), OrderedJson::array());
  EXPECT_EQ(testing::read_rows(manager, "SELECT col_1 FROM Tsheet001")[0][0], "z");
}

TEST_F(QueryConsole, Failures) {
  const std::pair<std::string, std::string> cases[] = {
      {"SELECT 1; SELECT 2", kMultipleStatementsText},
      {"SELECT * FROM nope", "no such table: nope"},
      {"SELEC 1", "near \"SELEC\": syntax error"},
      // Fails on its third row: the two rows before it are dropped.
      {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) "
       "SELECT CASE WHEN x < 3 THEN x ELSE abs(-9223372036854775808) END FROM c",
       "integer overflow"},
  };
  for (const auto& [query, message] : cases) {
    SCOPED_TRACE(query);
    Result<OrderedJson> result = run(query);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), message);
  }
}

TEST_F(QueryConsole, TextOfFillerOnlyAnswersNoRows) {
  Result<OrderedJson> result = run("  -- nothing to run\n;");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), OrderedJson::array());
}

}  // namespace
}  // namespace sheetlark
