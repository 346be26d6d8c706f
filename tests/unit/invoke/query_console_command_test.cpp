// invoke_query_console: one statement of the user's SQL, every result row as
// texts; failures answer the database's message and no rows.
#include <gtest/gtest.h>

#include "../support/recording_event_sink.h"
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
  OrderedJson answer(const std::string& body) {
    const CommandOutcome outcome = run_command("invoke_query_console", body, context);
    EXPECT_EQ(outcome.status, CommandStatus::ok) << body << ": " << outcome.json;
    return OrderedJson::parse(outcome.json);
  }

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
      {"CAST(x'61FF62E382' AS TEXT)",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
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

// Five rows counted by a recursive query: "1" to "5".
constexpr const char* kFiveRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT i AS \\\"n\\\" FROM n";

// With `columns`, the first row holds the result's column names, also when
// the statement yields no rows; without it the answer is the plain rows.
TEST_F(QueryConsole, ColumnNamesLeadTheRowsWhenAsked) {
  make_sheet(manager, "Tsheet001", 2, {{"a", "b"}});
  const std::pair<std::string, std::string> cases[] = {
      {R"({"query":"SELECT col_2, col_1 AS \"名前 x\", 1 FROM Tsheet001","columns":true})",
       R"([["col_2","名前 x","1"],["b","a","1"]])"},
      {R"({"query":"SELECT col_1 FROM Tsheet001 WHERE 0","columns":true})", R"([["col_1"]])"},
      {R"({"query":"UPDATE Tsheet001 SET col_1 = 'z'","columns":true})", R"([[]])"},
      {R"({"query":" -- nothing","columns":true})", R"([[]])"},
      {R"({"query":"SELECT col_1 FROM Tsheet001","columns":false})", R"([["z"]])"},
      {R"({"query":"SELECT col_1 FROM Tsheet001","columns":null})", R"([["z"]])"},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(answer(body), OrderedJson::parse(expected));
  }
}

// With a `limit`, the answer holds the first rows within it and how many the
// statement yielded; a changing statement still runs to its end.
TEST_F(QueryConsole, LimitKeepsTheFirstRowsAndCountsThemAll) {
  make_sheet(manager, "Tsheet001", 1, {{"a"}, {"b"}});
  const std::string five = std::string(R"({"query":")") + kFiveRows + "\"";
  const std::pair<std::string, std::string> cases[] = {
      {five + R"(,"limit":2})", R"({"rows":[["1"],["2"]],"total":5})"},
      {five + R"(,"limit":2,"columns":true})", R"({"rows":[["n"],["1"],["2"]],"total":5})"},
      {five + R"(,"limit":5})", R"({"rows":[["1"],["2"],["3"],["4"],["5"]],"total":5})"},
      {five + R"(,"limit":0,"columns":true})", R"({"rows":[["n"]],"total":5})"},
      {R"({"query":"UPDATE Tsheet001 SET col_1 = 'z'","limit":1,"columns":true})", R"({"rows":[[]],"total":0})"},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(answer(body), OrderedJson::parse(expected));
  }
  EXPECT_EQ(testing::read_rows(manager, "SELECT col_1 FROM Tsheet001"),
            (std::vector<std::vector<std::string>>{{"z"}, {"z"}}));
}

// A value too big for a bounded answer (a zero blob of 400 MB would be 2 GB of
// text) is counted, never converted, and no row after it is kept either.
TEST_F(QueryConsole, AValueBeyondTheSizeBudgetEndsTheRowsKept) {
  const OrderedJson bounded =
      answer(R"({"query":"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) )"
             R"(SELECT CASE i WHEN 2 THEN zeroblob(400000000) ELSE i END FROM n","limit":10})");
  EXPECT_EQ(bounded, OrderedJson::parse(R"({"rows":[["1"]],"total":3})"));
}

// With `outcome`, the answer says what the statement did: its kind and, for
// an INSERT, UPDATE or DELETE only, SQLite's count of the rows it changed. The
// statements run in order on one sheet; a CREATE right after an UPDATE must
// not report the UPDATE's count, which SQLite keeps meanwhile.
TEST_F(QueryConsole, OutcomeSaysTheKindAndTheRowsChanged) {
  make_sheet(manager, "Tsheet001", 1, {{"a"}, {"b"}, {"c"}});
  const std::pair<std::string, std::string> cases[] = {
      {"UPDATE Tsheet001 SET col_1 = 'z' WHERE col_1 <> 'c'", R"({"rows":[[]],"total":0,"kind":"UPDATE","changes":2})"},
      {"CREATE TABLE mine (a)", R"({"rows":[[]],"total":0,"kind":"CREATE TABLE","changes":null})"},
      {"SELECT count(*) AS n FROM Tsheet001", R"({"rows":[["n"],["3"]],"total":1,"kind":"SELECT","changes":null})"},
      {"UPDATE Tsheet001 SET col_1 = 'y' WHERE 0", R"({"rows":[[]],"total":0,"kind":"UPDATE","changes":0})"},
      {"INSERT INTO mine VALUES (1), (2) RETURNING a",
       R"({"rows":[["a"],["1"],["2"]],"total":2,"kind":"INSERT","changes":2})"},
      {"WITH gone AS (SELECT 1) DELETE FROM mine WHERE a IN (SELECT * FROM gone)",
       R"({"rows":[[]],"total":0,"kind":"DELETE","changes":1})"},
      {"BEGIN", R"({"rows":[[]],"total":0,"kind":"BEGIN","changes":null})"},
      {"COMMIT", R"({"rows":[[]],"total":0,"kind":"COMMIT","changes":null})"},
      {" -- nothing", R"({"rows":[[]],"total":0,"kind":"","changes":null})"},
  };
  for (const auto& [query, expected] : cases) {
    SCOPED_TRACE(query);
    const OrderedJson body = {{"query", query}, {"columns", true}, {"outcome", true}};
    EXPECT_EQ(answer(body.dump()), OrderedJson::parse(expected));
  }
  // Without it the answer is as it always was.
  EXPECT_EQ(answer(R"({"query":"UPDATE Tsheet001 SET col_1 = 'x'"})"), OrderedJson::array());
}

// With `outcome`, a failure SQLite places says where in the text it lies,
// in bytes (the editor marks it there): the call is rejected with
// {"message", "offset"} instead of the bare message, which every other
// failure, and every failure of a call that did not ask, stays.
TEST_F(QueryConsole, OutcomePlacesFailuresInTheText) {
  struct Case {
    std::string query;
    OrderedJson rejection;
  };
  const Case cases[] = {
      {"SELEC 1", {{"message", "near \"SELEC\": syntax error"}, {"offset", 0}}},
      {"SELECT 1\n  + nope", {{"message", "no such column: nope"}, {"offset", 13}}},
      // After filler statements and a multi-byte name, still counted from the text's start.
      {"; -- x\n;SELECT '名',, 1", {{"message", "near \",\": syntax error"}, {"offset", 21}}},
      {"SELECT 1;  SELECT 2", {{"message", kMultipleStatementsText}, {"offset", 11}}},
      // A failure while running has no place in the text.
      {"SELECT abs(-9223372036854775808)", "integer overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const CommandOutcome asked =
        run_command("invoke_query_console", OrderedJson{{"query", c.query}, {"outcome", true}}.dump(), context);
    EXPECT_EQ(asked.status, CommandStatus::failed);
    EXPECT_EQ(OrderedJson::parse(asked.json), c.rejection);
    const CommandOutcome plain = run_command("invoke_query_console", OrderedJson{{"query", c.query}}.dump(), context);
    const std::string message =
        c.rejection.is_string() ? c.rejection.get<std::string>() : c.rejection["message"].get<std::string>();
    EXPECT_EQ(OrderedJson::parse(plain.json), message);
  }
}

// Every window learns when a console statement holds the database and when it
// lets it go, also when the statement fails.
TEST_F(QueryConsole, TellsEveryWindowWhileItHoldsTheDatabase) {
  auto sink = std::make_shared<testing::RecordingEventSink>();
  CommandContext told{manager, sink, workers, {}};
  ASSERT_TRUE(invoke_query_console(told, ConsoleArgs{"SELECT 1"}));
  ASSERT_FALSE(invoke_query_console(told, ConsoleArgs{"SELEC 1"}));
  std::vector<std::pair<std::string, OrderedJson>> events;
  for (const testing::RecordedEvent& event : sink->events()) events.emplace_back(event.name, event.payload);
  const std::vector<std::pair<std::string, OrderedJson>> expected = {
      {kQueryEvent, true}, {kQueryEvent, false}, {kQueryEvent, true}, {kQueryEvent, false}};
  EXPECT_EQ(events, expected);
}

TEST_F(QueryConsole, TextOfFillerOnlyAnswersNoRows) {
  Result<OrderedJson> result = run("  -- nothing to run\n;");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), OrderedJson::array());
}

}  // namespace
}  // namespace sheetlark
