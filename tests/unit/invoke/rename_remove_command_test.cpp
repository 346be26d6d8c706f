// invoke_table_name_change and invoke_remove: the quoted ALTER TABLE and DROP
// TABLE of one sheet; a failure leaves every table as it was.
#include <gtest/gtest.h>

#include "../support/sheet_fixture.h"
#include "core/sql_text.h"
#include "invoke/handlers.h"

namespace sheetlark {
namespace {

using testing::make_memory_db;
using testing::make_sheet;
using testing::read_rows;

// Each test starts from an in-memory database holding one sheet table, Tsheet001, filled with two
// rows of data by make_sheet.
class SheetTableCommands : public ::testing::Test {
 protected:
  void SetUp() override { make_sheet(manager, "Tsheet001", 2, {{"a", "b"}, {"c", "d"}}); }

  // Lists every schema entry (the table and its indexes) whose tbl_name is the given table,
  // ordered by type then name so tests can index positions; the name goes in as a quoted literal,
  // so quotes inside it cannot end the string.
  std::vector<std::vector<std::string>> schema_of(const std::string& table) {
    return read_rows(manager, "SELECT type, name FROM sqlite_schema WHERE tbl_name = " + quote_literal(table) +
                                  " ORDER BY type, name");
  }
  // Counts rows whose deleted_at is NULL and returns the count as text ("2" for the fixture); the
  // name is quoted as an identifier, so names with spaces, quotes or semicolons address the table
  // itself.
  std::string live_rows(const std::string& table) {
    return read_rows(manager, "SELECT COUNT(*) FROM " + quote_identifier(table) + " WHERE deleted_at IS NULL")[0][0];
  }

  DbManager manager = make_memory_db();
  Workers workers;
  CommandContext context{manager, nullptr, workers, {}};
};

TEST_F(SheetTableCommands, RenameToNameWithSpacesAndDoubleQuotes) {
  // The quotes, spaces and trailing DROP TABLE only work as one name if the command quotes it;
  // after the rename the table answers to this exact text and nothing else is dropped.
  const std::string name = "my \"big\" sheet; DROP TABLE x";
  Result<OrderedJson> result = invoke_table_name_change(context, RenameArgs{"Tsheet001", name});
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result.value().is_null());
  EXPECT_EQ(live_rows(name), "2");
  EXPECT_TRUE(schema_of("Tsheet001").empty());
  // The indexes follow the table and keep the names they were made with.
  const auto schema = schema_of(name);
  // Eight entries: the table plus its indexes; sorting by type puts the "index" rows before
  // "table", and positions 0 and 3 still carry the old name Tsheet001.
  ASSERT_EQ(schema.size(), 8u);
  EXPECT_EQ(schema[0][1], "Tsheet001_deleted_at_index");
  EXPECT_EQ(schema[3][1], "index_Tsheet001_col_1_date");

  // Renaming away from the odd name shows the source name is quoted too, not only the target.
  ASSERT_TRUE(invoke_table_name_change(context, RenameArgs{name, "Tback"}));
  EXPECT_EQ(live_rows("Tback"), "2");
}

TEST_F(SheetTableCommands, RenameOntoAnExistingTableChangesNothing) {
  // A second sheet already holds the target name; SQLite's message is returned as the error and
  // both tables keep their live rows (2 and 1).
  make_sheet(manager, "Tother002", 1, {{"x"}});
  Result<OrderedJson> result = invoke_table_name_change(context, RenameArgs{"Tsheet001", "Tother002"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "there is already another table or index with this name: Tother002");
  EXPECT_EQ(live_rows("Tsheet001"), "2");
  EXPECT_EQ(live_rows("Tother002"), "1");
}

TEST_F(SheetTableCommands, RenameOfMissingTableFails) {
  Result<OrderedJson> result = invoke_table_name_change(context, RenameArgs{"Tmissing1", "Tnew00001"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no such table: Tmissing1");
}

TEST_F(SheetTableCommands, RemoveDropsTableWithIndexesAndTwiceIsNoFailure) {
  // The second pass removes a table that no longer exists and must still succeed with null.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Result<OrderedJson> result = invoke_remove(context, TableArgs{"Tsheet001"});
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result.value().is_null());
  }
  EXPECT_TRUE(schema_of("Tsheet001").empty());
}

TEST_F(SheetTableCommands, RemoveTableWhoseNameHoldsADoubleQuote) {
  const std::string name = "say \"hi\"";
  // A rename is the way to get a table with a double quote in its name before removing it.
  ASSERT_TRUE(invoke_table_name_change(context, RenameArgs{"Tsheet001", name}));
  ASSERT_TRUE(invoke_remove(context, TableArgs{name}));
  EXPECT_TRUE(schema_of(name).empty());
}

}  // namespace
}  // namespace sheetlark
