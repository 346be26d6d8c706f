#include <gtest/gtest.h>

#include "../support/plain_select.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

OrderedJson ok(const Result<OrderedJson>& result) {
  if (!result) ADD_FAILURE() << "failed: " << result.error();
  return result ? result.value() : OrderedJson();
}

std::string failure(const Result<OrderedJson>& result) {
  if (result) ADD_FAILURE() << "succeeded: " << result.value().dump();
  return result ? "" : result.error();
}

SelectArgs page(const std::string& table, std::vector<std::string> columns, std::uint64_t offset = 0,
                std::uint64_t limit = 100) {
  return SelectArgs{table, std::move(columns), offset, limit, {}, {}};
}

// Rows 1..count with col_1 = the row number as text (and its number form),
// col_2 = "r" + the number.
void fill_numbered(QuerySheet& sheet, const std::string& table, int count) {
  sheet.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
            ") INSERT INTO " + quote_identifier(table) +
            " (ordinal, col_1, col_1_real, col_2) SELECT i, i, i, 'r' || i FROM n");
}

TEST(InvokeInfo, ListsTextColumnsInTableOrderAndCountsLiveRows) {
  QuerySheet sheet;
  sheet.create("Tinfo", 3);
  fill_numbered(sheet, "Tinfo", 10);
  sheet.sql("UPDATE Tinfo SET deleted_at = 1 WHERE id IN (2, 5)");
  EXPECT_EQ(ok(sheet.info("Tinfo")).dump(), R"({"total":8,"columns":["col_1","col_2","col_3"]})");
}

// Asked for, info tells which forms some live row of a column has, so the UI
// can say that a sort by date or a comparison as numbers has nothing to go
// by; a deleted row's form does not count.
TEST(InvokeInfo, TellsWhichFormsTheLiveRowsOfAColumnHave) {
  QuerySheet sheet;
  sheet.create("Tforms", 3);
  fill_numbered(sheet, "Tforms", 3);
  sheet.sql("UPDATE Tforms SET col_2_date = 86400 WHERE id = 2");
  sheet.sql("UPDATE Tforms SET col_3_real = 5, deleted_at = 1 WHERE id = 3");
  EXPECT_EQ(ok(sheet.info("Tforms", {"col_1", "col_2", "col_3"}))["forms"].dump(),
            R"({"col_1":["real"],"col_2":["date"],"col_3":[]})");
  EXPECT_FALSE(ok(sheet.info("Tforms")).contains("forms"));
}

TEST(PageCommands, UnknownTableFailsWithTheDatabaseMessage) {
  QuerySheet sheet;
  EXPECT_EQ(failure(sheet.info("Tnone")), "no such table: Tnone");
  EXPECT_EQ(failure(sheet.select(page("Tnone", {"col_1"}))), "no such table: Tnone");
}

TEST(PageCommands, PoisonedLockFailsBothCommands) {
  QuerySheet sheet;
  sheet.create("Tlock", 1);
  ConnectionLock(*sheet.manager.connection).poison();
  EXPECT_EQ(failure(sheet.info("Tlock")), "Failed to lock connection");
  EXPECT_EQ(failure(sheet.select(page("Tlock", {"col_1"}))), "Failed to lock connection");
}

TEST(InvokeSelect, StatementFailuresCarryTheDatabaseMessage) {
  QuerySheet sheet;
  sheet.create("Tbad", 2);
  fill_numbered(sheet, "Tbad", 3);
  struct Case {
    const char* what;
    SelectArgs args;
    std::string error;
  };
  // SQLite names an unknown double-quoted identifier with a hint, since
  // double-quoted strings are switched off on every connection.
  const std::string hint = " - should this be a string literal in single-quotes?";
  const Case cases[] = {
      {"empty column list", page("Tbad", {}), "near \"FROM\": syntax error"},
      {"unknown column", page("Tbad", {"col_1", "col_9"}), "no such column: \"col_9\"" + hint},
      {"unknown sort key",
       {"Tbad", {"col_1"}, 0, 10, {{"col_9_real", "asc"}}, {}},
       "no such column: \"col_9_real\"" + hint},
      {"unknown filter column",
       {"Tbad", {"col_1"}, 0, 10, {}, {{"col_7", "=", "'a'"}}},
       "no such column: \"col_7\"" + hint},
      {"injection through a column name", page("Tbad", {"col_1\" FROM Tbad; DROP TABLE Tbad; --"}),
       "no such column: \"col_1\" FROM Tbad; DROP TABLE Tbad; --\"" + hint},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(sheet.select(c.args)), c.error) << c.what;
  EXPECT_EQ(ok(sheet.info("Tbad"))["total"], 3);
}

TEST(InvokeSelect, CellsThatAreNotTextFailWithTheirKindPositionAndName) {
  QuerySheet sheet;
  sheet.create("Ttype", 3);
  fill_numbered(sheet, "Ttype", 3);
  sheet.sql("UPDATE Ttype SET col_2 = X'00ff', col_1_date = 86400 WHERE id = 3");
  struct Case {
    std::vector<std::string> columns;
    std::string error;
  };
  const Case cases[] = {
      {{"col_1", "col_2"}, "Invalid column type Blob at index: 3, name: col_2"},
      {{"col_1_real"}, "Invalid column type Real at index: 2, name: col_1_real"},
      {{"col_2", "col_1_date"}, "Invalid column type Blob at index: 2, name: col_2"},
      {{"col_1", "col_1_date"}, "Invalid column type Integer at index: 3, name: col_1_date"},
      // A requested column is read by its name, which is first found in the
      // fixed columns selected ahead of it.
      {{"id"}, "Invalid column type Integer at index: 0, name: id"},
      {{"ORDINAL"}, "Invalid column type Real at index: 1, name: ordinal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure(sheet.select(page("Ttype", c.columns))), c.error);
    EXPECT_EQ(failure(sheet.select({"Ttype", c.columns, 0, 0, {{"col_1_real", "DESC"}}, {}})), c.error);
  }
  // Pages without the odd cell read normally; NULL reads as the empty text.
  EXPECT_EQ(ok(sheet.select(page("Ttype", {"col_2", "col_3"}, 0, 2)))["data"].dump(), R"([["r1",""],["r2",""]])");
  // Sorted by the column holding it (a blob sorts after every text), still
  // without that column's index: the rows the plain statement gives.
  for (const char* direction : {"asc", "desc"}) {
    const SelectArgs sorted{"Ttype", {"col_1"}, 0, 2, {{"col_2", direction}}, {}};
    EXPECT_EQ(ok(sheet.select(sorted)).dump(), ok(plain_select(sheet.manager, sorted)).dump()) << direction;
  }
}

TEST(InvokeSelect, LimitZeroReturnsEveryLiveRowWhateverTheOffset) {
  QuerySheet sheet;
  sheet.create("Tall", 2);
  fill_numbered(sheet, "Tall", 6);
  sheet.sql("UPDATE Tall SET deleted_at = 1 WHERE id = 4");
  for (SelectArgs args : {page("Tall", {"col_1"}, 5, 0), SelectArgs{"Tall", {"col_1"}, 5, 0, {{"col_1", "desc"}}, {}},
                          SelectArgs{"Tall", {"col_1"}, 5, 0, {}, {{"col_1", "<>", "'2'"}}}}) {
    const OrderedJson result = ok(sheet.select(args));
    EXPECT_EQ(result["total"], 5);
    EXPECT_EQ(result["ids"].size(), args.filters.empty() ? 5u : 4u);
  }
  EXPECT_EQ(ok(sheet.select(page("Tall", {"col_1"}, 5, 0))).dump(),
            R"({"total":5,"data":[["1"],["2"],["3"],["5"],["6"]],"ids":[1,2,3,5,6],)"
            R"("ordinals":[1.0,2.0,3.0,4.0,5.0],"matched":5})");
}

// Counts beyond SQLite's signed 64-bit LIMIT/OFFSET mean "all of them", for
// every kind of page (they failed with "datatype mismatch"), as in the export.
TEST(InvokeSelect, CountsBeyondSigned64BitMeanAll) {
  QuerySheet sheet;
  sheet.create("Thuge", 2);
  fill_numbered(sheet, "Thuge", 4);
  constexpr std::uint64_t kHuge = 18446744073709551615u;
  const OrderMap by_number = {{"col_1_real", "desc"}};
  const std::vector<Filter> some = {{"col_2", "<>", "'r2'"}};
  struct Case {
    const char* what;
    SelectArgs args;
    std::size_t rows;
  };
  const Case cases[] = {
      {"huge limit", {"Thuge", {"col_1"}, 1, kHuge, {}, {}}, 3},
      {"huge limit, sorted", {"Thuge", {"col_1"}, 1, kHuge, by_number, {}}, 3},
      {"huge limit, filtered", {"Thuge", {"col_1"}, 1, kHuge, {}, some}, 2},
      {"huge offset", {"Thuge", {"col_1"}, kHuge, 10, {}, {}}, 0},
      {"huge offset, filtered", {"Thuge", {"col_1"}, kHuge, 10, {}, some}, 0},
  };
  for (const Case& c : cases) {
    const OrderedJson result = ok(sheet.select(c.args));
    EXPECT_EQ(result["ids"].size(), c.rows) << c.what;
    EXPECT_EQ(result["total"], 4) << c.what;
  }
}

TEST(InvokeSelect, FilteredPageKeepsWholeSheetNumbersAndTotal) {
  QuerySheet sheet;
  sheet.create("Tfilter", 2);
  fill_numbered(sheet, "Tfilter", 300);
  sheet.sql("UPDATE Tfilter SET col_2 = 'hit' WHERE id IN (6, 19, 252)");
  sheet.sql("UPDATE Tfilter SET deleted_at = 1 WHERE id IN (1, 2, 100)");
  const OrderedJson result = ok(sheet.select({"Tfilter", {"col_1"}, 0, 10, {}, {{"col_2", "=", "'hit'"}}}));
  EXPECT_EQ(result.dump(), R"({"total":297,"data":[["6"],["19"],["252"]],"ids":[6,19,252],)"
                           R"("ordinals":[4.0,17.0,249.0],"matched":3})");
}

// A search keeps the rows where a requested column contains the text: ASCII
// letters in either case, every other character (LIKE's own % and _, the
// escape character, a quote) as it is; columns not requested are not
// searched; it narrows the filters' rows, and `matched` counts what passes.
TEST(InvokeSelect, SearchFindsTheTextInAnyRequestedColumn) {
  QuerySheet sheet;
  sheet.create("Tsearch", 3);
  sheet.sql(R"(INSERT INTO Tsearch (ordinal, col_1, col_2, col_3, col_3_real) VALUES
      (1, 'Apple pie', 'x', 'hidden apple', 1), (2, 'banana', '50% off', 'z', 2),
      (3, 'a_b', 'c:\tmp', 'z', 3), (4, 'it''s', NULL, 'z', 4), (5, 'ÄPFEL', 'äpfel', 'z', 5),
      (6, 'grape', 'APPLE juice', 'z', 6), (7, '50 apples', 'x', 'z', 7))");
  sheet.sql("UPDATE Tsearch SET deleted_at = 1 WHERE ordinal = 7");
  struct Case {
    const char* search;
    std::vector<Filter> filters;
    std::vector<std::int64_t> ids;
  };
  const Case cases[] = {
      {"apple", {}, {1, 6}},  // either case, either column; the deleted row and col_3 do not count
      {"%", {}, {2}},
      {"_", {}, {3}},
      {"A_B", {}, {3}},
      {"% OFF", {}, {2}},  // literal beside letters, either case
      {"\\", {}, {3}},
      {"it's", {}, {4}},
      {"äpfel", {}, {5}},  // only ASCII letters ignore case
      {"apple", {{"col_3_real", ">", "'3'"}}, {6}},
      {"", {}, {1, 2, 3, 4, 5, 6}},  // an empty search is no search
  };
  for (const Case& c : cases) {
    SelectArgs args{"Tsearch", {"col_1", "col_2"}, 0, 100, {}, c.filters};
    args.search = c.search;
    const OrderedJson result = ok(sheet.select(args));
    EXPECT_EQ(result["ids"].get<std::vector<std::int64_t>>(), c.ids) << c.search;
    EXPECT_EQ(result["matched"], c.ids.size()) << c.search;
    EXPECT_EQ(result["total"], 6) << c.search;
  }
}

TEST(InvokeSelect, DescendingSortNumbersFollowTheRows) {
  QuerySheet sheet;
  sheet.create("Tdesc", 2);
  fill_numbered(sheet, "Tdesc", 900);
  const OrderedJson result = ok(sheet.select({"Tdesc", {"col_1"}, 1, 3, {{"col_1_real", "DeSc"}}, {}}));
  EXPECT_EQ(result["ids"].dump(), "[899,898,897]");
  EXPECT_EQ(result["ordinals"].dump(), "[899.0,898.0,897.0]");
}

TEST(InvokeSelect, SeveralSortKeysApplyInTheOrderSent) {
  QuerySheet sheet;
  sheet.create("Tkeys", 2);
  sheet.sql("INSERT INTO Tkeys (ordinal, col_1, col_2) VALUES (1, 'b', 'x'), (2, 'a', 'y'), (3, 'a', 'x')");
  EXPECT_EQ(ok(sheet.select({"Tkeys", {"col_1"}, 0, 0, {{"col_2", "asc"}, {"col_1", "asc"}}, {}}))["ids"].dump(),
            "[3,1,2]");
  EXPECT_EQ(ok(sheet.select({"Tkeys", {"col_1"}, 0, 0, {{"col_1", "asc"}, {"col_2", "asc"}}, {}}))["ids"].dump(),
            "[3,2,1]");
}

TEST(PageCommands, TableNameWithDoubleQuoteWorks) {
  QuerySheet sheet;
  const std::string table = "T\"odd\" name";
  sheet.create(table, 1);
  sheet.sql("INSERT INTO " + quote_identifier(table) + " (ordinal, col_1) VALUES (1, 'a'), (2, 'b')");
  EXPECT_EQ(ok(sheet.info(table))["total"], 2);
  EXPECT_EQ(ok(sheet.select({table, {"col_1"}, 1, 1, {{"col_1", "asc"}}, {{"col_1", "<>", "'z'"}}}))["data"].dump(),
            R"([["b"]])");
}

TEST(InvokeSelect, RejectsOperatorsDirectionsAndValuesOutsideTheSafeForms) {
  QuerySheet sheet;
  sheet.create("Tsafe", 2);
  fill_numbered(sheet, "Tsafe", 3);
  const std::vector<std::pair<Filter, std::string>> bad_filters = {
      {{"col_1", "==", "'1'"}, "invalid filter operator: =="},
      {{"col_1", "like", "'1'"}, "invalid filter operator: like"},
      {{"col_1", "= '1' OR 1 = 1 OR col_1 =", "'1'"}, "invalid filter operator: = '1' OR 1 = 1 OR col_1 ="},
      {{"col_1", "=", "'1' OR '1' = '1'"}, "invalid filter value: '1' OR '1' = '1'"},
      {{"col_1", "=", "'1'; DROP TABLE Tsafe; --"}, "invalid filter value: '1'; DROP TABLE Tsafe; --"},
      {{"col_1", "=", "1"}, "invalid filter value: 1"},
      {{"col_1", "=", "'1"}, "invalid filter value: '1"},
      {{"col_1", "=", "'it's'"}, "invalid filter value: 'it's'"},
      {{"col_1", "=", " '1'"}, "invalid filter value:  '1'"},
      {{"col_1", "=", ""}, "invalid filter value: "},
  };
  for (const auto& [filter, prefix] : bad_filters) {
    const std::string error = failure(sheet.select({"Tsafe", {"col_1"}, 0, 10, {}, {filter}}));
    EXPECT_EQ(error.substr(0, prefix.size()), prefix);
  }
  for (const std::string direction : {"ascending", "", "asc; DROP TABLE Tsafe", "asc, id"}) {
    const std::string error = failure(sheet.select({"Tsafe", {"col_1"}, 0, 10, {{"col_1", direction}}, {}}));
    EXPECT_EQ(error.substr(0, 34), "invalid sort direction for col_1: ") << direction;
  }
  EXPECT_EQ(ok(sheet.info("Tsafe"))["total"], 3);
}

TEST(InvokeSelect, FilterValuesAreComparedAsTheLiteralsWouldBe) {
  QuerySheet sheet;
  sheet.create("Tvalues", 1);
  sheet.sql(
      "INSERT INTO Tvalues (ordinal, col_1, col_1_real) VALUES (1, 'it''s', NULL), (2, '9', 9), (3, '100', 100), "
      "(4, '250', 250), (5, 'ABC', NULL), (6, 'x'' OR ''1''=''1', NULL), (7, NULL, NULL)");
  struct Case {
    Filter filter;
    std::string ids;
  };
  const Case cases[] = {
      {{"col_1", "=", "'it''s'"}, "[1]"},
      {{"col_1", "=", "'x'' OR ''1''=''1'"}, "[6]"},  // one literal; the quotes inside are plain text
      {{"col_1", "=", "''' OR ''1''=''1'"}, "[]"},
      {{"col_1_real", ">", "'100'"}, "[4]"},      // compared as a number
      {{"col_1_real", "<", "'abc'"}, "[2,3,4]"},  // a text is above every number
      {{"col_1", ">", "'100'"}, "[1,2,4,5,6]"},   // compared as text
      {{"col_1", "LIKE", "'%b%'"}, "[5]"},
      {{"col_1", "LIKE", "'%%'"}, "[1,2,3,4,5,6]"},
      {{"col_1", "<>", "'9'"}, "[1,3,4,5,6]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ok(sheet.select({"Tvalues", {"col_1"}, 0, 0, {}, {c.filter}}))["ids"].dump(), c.ids)
        << c.filter.column << " " << c.filter.op << " " << c.filter.value;
  }
}

}  // namespace
}  // namespace sheetlark::testing
