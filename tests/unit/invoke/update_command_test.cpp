// invoke_update: statements run one by one, all or nothing; the first
// failure stops the list, takes back the ones before it and is answered with
// its text.
#include <gtest/gtest.h>

#include "../support/sheet_fixture.h"
#include "invoke/handlers.h"
#include "query/single_statement.h"

namespace sheetlark {
namespace {

using testing::make_memory_db;
using testing::make_sheet;
using testing::read_rows;

// One-column sheet with col_1 holding a, b, c at ordinals 1 to 3; cells() reads col_1 in ordinal
// order, so tests compare the whole column at once.
class UpdateCommand : public ::testing::Test {
 protected:
  void SetUp() override { make_sheet(manager, "Tsheet001", 1, {{"a"}, {"b"}, {"c"}}); }

  // Always names Tsheet001, but invoke_update ignores that argument, so each statement names its
  // own table.
  Result<OrderedJson> update(std::vector<std::string> list) {
    return invoke_update(context, UpdateArgs{"Tsheet001", std::move(list)});
  }
  std::vector<std::string> cells() {
    std::vector<std::string> out;
    for (auto& row : read_rows(manager, "SELECT col_1 FROM Tsheet001 ORDER BY ordinal")) out.push_back(row[0]);
    return out;
  }
  // Builds an UPDATE of one row chosen by ordinal; the text sits between single quotes as given,
  // so callers pass words without quotes.
  static std::string set_row(int ordinal, const std::string& text) {
    return "UPDATE \"Tsheet001\" SET col_1 = '" + text + "' WHERE ordinal = " + std::to_string(ordinal);
  }

  DbManager manager = make_memory_db();
  Workers workers;
  CommandContext context{manager, nullptr, workers, {}};
};

TEST_F(UpdateCommand, AppliesEveryStatementInOrder) {
  // Two updates of row 1 run in order, so the later "y" wins, and row 3 becomes "z": y, b, z.
  Result<OrderedJson> result = update({set_row(1, "x"), set_row(1, "y"), set_row(3, "z")});
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result.value().is_null());
  EXPECT_EQ(cells(), (std::vector<std::string>{"y", "b", "z"}));
}

// A failed commit must leave nothing behind that sending the list again would
// apply twice: an inserted row, say.
TEST_F(UpdateCommand, FailureTakesBackEarlierStatementsAndSkipsLaterOnes) {
  const std::string insert = "INSERT INTO \"Tsheet001\" (ordinal, col_1) VALUES (4, 'new')";
  // The third statement fails; the earlier update and insert are rolled back, the fourth never
  // runs, and the column is back to a, b, c with no fourth row.
  Result<OrderedJson> result =
      update({set_row(1, "x"), insert, "UPDATE \"Tsheet001\" SET no_such_column = 'y'", set_row(3, "z")});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no such column: no_such_column");
  EXPECT_EQ(cells(), (std::vector<std::string>{"a", "b", "c"}));
  // Also inside a transaction the user opened in the console, which stays open.
  ASSERT_TRUE(invoke_query_console(context, {"BEGIN"}));
  // "SELECT 1" yields rows, so this list fails and undoes its own insert only; the next insert and
  // the user's COMMIT then leave exactly one row "new".
  ASSERT_FALSE(update({insert, "SELECT 1"}));
  ASSERT_TRUE(update({insert}));
  ASSERT_TRUE(invoke_query_console(context, {"COMMIT"}));
  EXPECT_EQ(cells(), (std::vector<std::string>{"a", "b", "c", "new"}));
}

TEST_F(UpdateCommand, TextWithSecondStatementRunsNothingOfIt) {
  // A second statement after plain SQL, after non-SQL text, or after a comment each makes the
  // whole text fail before any of it runs, and the later set_row(3) is skipped too.
  for (const std::string& text : {set_row(1, "x") + "; " + set_row(2, "y"), set_row(1, "x") + "; this is not SQL",
                                  set_row(1, "x") + "; -- note\n" + set_row(2, "y") + ";"}) {
    SCOPED_TRACE(text);
    Result<OrderedJson> result = update({text, set_row(3, "z")});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.kind(), ErrorKind::multiple_statements);
    EXPECT_EQ(result.error(), kMultipleStatementsText);
    EXPECT_EQ(cells(), (std::vector<std::string>{"a", "b", "c"}));
  }
}

TEST_F(UpdateCommand, TrailingSpaceSemicolonsAndCommentsAreNoSecondStatement) {
  // Semicolons, whitespace, line comments and block comments, even an unclosed one, count as
  // filler; the leading "; " shows filler ahead of the statement is skipped too; each pass sets
  // row 2 to "n", then restores "b".
  const std::string suffixes[] = {
      ";", " ;; \r\n\t", "; -- applied", "/* block */ ;", "-- line\n;/* open block", "; /* a */ -- b\n ;"};
  for (const std::string& suffix : suffixes) {
    SCOPED_TRACE(suffix);
    Result<OrderedJson> result = update({"; " + set_row(2, "n") + suffix});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(cells()[1], "n");
    ASSERT_TRUE(update({set_row(2, "b")}));
  }
  // A text of filler only holds no statement and runs nothing.
  EXPECT_TRUE(update({" ; -- nothing\n"}));
}

TEST_F(UpdateCommand, StatementYieldingRowsFailsAndStopsTheList) {
  // A plain SELECT yields rows and fails; the UPDATE after it never runs.
  Result<OrderedJson> result = update({"SELECT * FROM \"Tsheet001\"", set_row(1, "x")});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kReturnedResultsText);
  EXPECT_EQ(cells(), (std::vector<std::string>{"a", "b", "c"}));
}

// A RETURNING statement that yields rows fails like any other failing
// statement: it is not applied, also inside a transaction the user opened.
TEST_F(UpdateCommand, ReturningStatementThatYieldsRowsIsNotApplied) {
  Result<OrderedJson> refused = update({set_row(1, "x") + " RETURNING id"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kReturnedResultsText);
  EXPECT_EQ(cells(), (std::vector<std::string>{"a", "b", "c"}));

  // Ordinal 99 matches no row, so RETURNING yields nothing and the statement passes.
  ASSERT_TRUE(update({set_row(99, "x") + " RETURNING id"}));  // yields no row

  ASSERT_TRUE(invoke_query_console(context, {"BEGIN"}));
  // "kept" is applied inside the user's transaction, survives the refused RETURNING and is
  // committed; row 3 stays c.
  ASSERT_TRUE(update({set_row(2, "kept")}));
  EXPECT_FALSE(update({set_row(3, "x") + " RETURNING id"}));
  ASSERT_TRUE(invoke_query_console(context, {"COMMIT"}));
  EXPECT_EQ(cells(), (std::vector<std::string>{"a", "kept", "c"}));
}

TEST_F(UpdateCommand, TableArgumentIsNotUsed) {
  ASSERT_TRUE(invoke_update(context, UpdateArgs{"Tdoes_not_exist", {set_row(1, "x")}}));
  EXPECT_EQ(cells()[0], "x");
}

TEST_F(UpdateCommand, EmptyListAnswersNullWithoutTakingTheLock) {
  // With the lock poisoned, success here proves an empty list answers before the lock is taken.
  ConnectionLock(*manager.connection).poison();
  Result<OrderedJson> result = update({});
  ASSERT_TRUE(result);
  EXPECT_TRUE(result.value().is_null());
}

TEST_F(UpdateCommand, AnswersOverTheCommandInterface) {
  // run_command parses the JSON arguments; success answers the text "null", and a failure carries
  // its message as a JSON string.
  CommandOutcome ok = run_command("invoke_update", R"({"table":"Tsheet001","list":[]})", context);
  EXPECT_EQ(ok.status, CommandStatus::ok);
  EXPECT_EQ(ok.json, "null");
  CommandOutcome failed =
      run_command("invoke_update", R"({"table":"Tsheet001","list":["SELECT 1; SELECT 2"]})", context);
  EXPECT_EQ(failed.status, CommandStatus::failed);
  EXPECT_EQ(failed.json, "\"Multiple statements provided\"");
}

TEST(PoisonedLock, CommandsUnderTheLockFailWithItsText) {
  testing::CommandFixture fixture;
  CommandContext& context = fixture.context;
  ConnectionLock(*fixture.manager.connection).poison();
  // None of these commands reaches table T: each fails on the poisoned lock with
  // kPoisonedLockText.
  const Result<OrderedJson> results[] = {
      invoke_update(context, UpdateArgs{"T", {"SELECT 1"}}),
      invoke_remove(context, TableArgs{"T"}),
      invoke_table_name_change(context, RenameArgs{"T", "U"}),
      invoke_query_console(context, ConsoleArgs{"SELECT 1"}),
  };
  for (const Result<OrderedJson>& result : results) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kPoisonedLockText);
  }
}

}  // namespace
}  // namespace sheetlark
