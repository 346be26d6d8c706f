// The header row: a sheet's first row marked as its line of names is left out
// of every count, page, row number and search, and is reported by invoke_info
// as the column names; a sheet without one is told whether its first row
// looks like names. Sheets without a header answer as they always did.
#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

OrderedJson ok(const Result<OrderedJson>& result) {
  if (!result) ADD_FAILURE() << "failed: " << result.error();
  return result ? result.value() : OrderedJson();
}

// The statement that marks the sheet's first live row as its header row.
std::string mark_first_row(const std::string& table) {
  const std::string t = quote_identifier(table);
  return "UPDATE " + t + " SET deleted_at = " + quote_literal(kHeaderRowMark) + " WHERE id = (SELECT id FROM " + t +
         " WHERE deleted_at IS NULL ORDER BY ordinal, id LIMIT 1)";
}

// A sheet of three columns as an import loads it: texts with their number
// and date forms.
void load(QuerySheet& sheet, const std::string& table, const std::vector<std::vector<std::string>>& lines) {
  sheet.create(table, 3);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::string columns = "ordinal";
    std::string values = std::to_string(r + 1);
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      const std::string n = std::to_string(c + 1);
      const std::string text = quote_literal(lines[r][c]);
      columns += ", col_" + n + ", col_" + n + "_real, col_" + n + "_date";
      // Enough of the forms for these cases: digits are numbers, YYYY/MM/DD dates.
      const bool number = !lines[r][c].empty() && lines[r][c].find_first_not_of("0123456789.") == std::string::npos;
      const bool date = lines[r][c].size() == 10 && lines[r][c][4] == '/';
      values += ", " + text + ", " + (number ? text : "NULL") + ", " + (date ? "0" : "NULL");
    }
    sheet.sql("INSERT INTO " + quote_identifier(table) + " (" + columns + ") VALUES (" + values + ")");
  }
}

TEST(SheetHeader, FirstRowLooksLikeNamesOverNumbersOrDates) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> lines;
    bool likely;
  };
  const Case cases[] = {
      {"names over numbers", {{"id", "name", "price"}, {"1", "a", "10"}, {"2", "b", "20"}}, true},
      {"names over dates", {{"日付", "品名", "備考"}, {"2023/09/08", "a", "x"}, {"2023/09/09", "b", ""}}, true},
      {"an empty name beside names over numbers", {{"", "name", "price"}, {"1", "a", "10"}}, true},
      {"empty cells under a name are no objection", {{"qty", "name", ""}, {"", "a", ""}, {"3", "b", ""}}, true},
      {"a number in the first row", {{"2023", "name", "price"}, {"1", "a", "10"}}, false},
      {"texts only", {{"name", "city", "note"}, {"a", "b", "c"}}, false},
      {"a text among the numbers below", {{"id", "name", "x"}, {"1", "a", "y"}, {"n/a", "b", "z"}}, false},
      {"one row only", {{"id", "name", "price"}}, false},
      {"an empty first row", {{"", "", ""}, {"1", "2", "3"}}, false},
      {"no rows", {}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    QuerySheet sheet;
    const std::string table = "Tlike" + std::to_string(n++);
    load(sheet, table, c.lines);
    const OrderedJson info = ok(sheet.info(table));
    EXPECT_EQ(info.value("headerLikely", false), c.likely) << c.what << ": " << info.dump();
    EXPECT_FALSE(info.contains("header")) << c.what;
  }
}

TEST(SheetHeader, MarkedRowIsTheNamesAndNoLiveRow) {
  QuerySheet sheet;
  load(sheet, "Thead", {{"id", "name", "price"}, {"1", "apple", "120"}, {"2", "name", "80"}, {"3", "pear", "100"}});
  sheet.sql(mark_first_row("Thead"));

  const OrderedJson info = ok(sheet.info("Thead"));
  EXPECT_EQ(info.dump(), R"({"total":3,"columns":["col_1","col_2","col_3"],"header":["id","name","price"]})");

  // Pages, row numbers and counts start at the first data row.
  const OrderedJson first = ok(sheet.select({"Thead", {"col_1", "col_2"}, 0, 2, {}, {}}));
  EXPECT_EQ(first["data"].dump(), R"([["1","apple"],["2","name"]])");
  EXPECT_EQ(first["ordinals"].dump(), "[1.0,2.0]");
  EXPECT_EQ(first["total"], 3);
  // Sorted either way, searched and filtered, the header row never shows.
  for (const char* direction : {"asc", "desc"}) {
    const OrderedJson sorted = ok(sheet.select({"Thead", {"col_2"}, 0, 10, {{"col_2", direction}}, {}}));
    EXPECT_EQ(sorted["data"].size(), 3u) << direction;
    EXPECT_EQ(sorted["matched"], 3) << direction;
  }
  SelectArgs search{"Thead", {"col_2"}, 0, 10, {}, {}};
  search.search = "name";
  const OrderedJson found = ok(sheet.select(search));
  EXPECT_EQ(found["data"].dump(), R"([["name"]])");
  EXPECT_EQ(found["matched"], 1);
  const OrderedJson filtered = ok(sheet.select({"Thead", {"col_3"}, 0, 10, {}, {{"col_3", "<>", "'0'"}}}));
  EXPECT_EQ(filtered["matched"], 3);

  // The mark is the table's own: a database file made by the storage switch
  // holds it, and so does the memory database made from that file again.
  const std::string file = (scratch_dir("query") / "sheets.sqlite").string();
  ASSERT_TRUE(invoke_to_file_base(sheet.context, ToFileArgs{file}));
  EXPECT_EQ(ok(sheet.info("Thead")), info);
  ASSERT_TRUE(invoke_to_memory_base(sheet.context));
  EXPECT_EQ(ok(sheet.info("Thead")), info);

  // Set back to NULL, the row is the first data row again and no longer the names.
  sheet.sql("UPDATE Thead SET deleted_at = NULL WHERE deleted_at = " + quote_literal(kHeaderRowMark));
  const OrderedJson back = ok(sheet.info("Thead"));
  EXPECT_EQ(back["total"], 4);
  EXPECT_FALSE(back.contains("header"));
  EXPECT_EQ(back["headerLikely"], true);
}

}  // namespace
}  // namespace sheetlark::testing
