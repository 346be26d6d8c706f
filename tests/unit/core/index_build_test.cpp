// Building a large index under sorting settings of its own leaves the
// connection as it found it: its settings, a transaction the user opened, and
// the temporary tables a change of temp_store would have deleted.
#include "core/index_build.h"

#include <gtest/gtest.h>

#include "../support/sheet_fixture.h"

namespace sheetlark {
namespace {

using testing::read_rows;
using testing::sql;

std::vector<std::string> settings(DbManager& db) {
  std::vector<std::string> out;
  for (const char* pragma : {"PRAGMA temp_store", "PRAGMA cache_size", "PRAGMA threads"}) {
    out.push_back(read_rows(db, pragma)[0][0]);
  }
  return out;
}

TEST(BuildIndex, LeavesTheConnectionAsItFoundIt) {
  struct Case {
    const char* what;
    const char* before;  // run before the build
    const char* after;   // a query that must still answer one row
  };
  const Case cases[] = {
      {"nothing in the temporary database", "", "SELECT 1"},
      {"a temporary table", "CREATE TEMP TABLE kept (x); INSERT INTO kept VALUES (1)", "SELECT x FROM temp.kept"},
      {"an open transaction", "BEGIN; INSERT INTO \"Tsheet\" (ordinal, col_1) VALUES (9, 'z')",
       "SELECT col_1 FROM \"Tsheet\" WHERE col_1 = 'z'"},
  };
  for (const Case& c : cases) {
    DbManager db = testing::make_memory_db();
    testing::make_sheet(db, "Tsheet", 1, {{"b"}, {"a"}, {"c"}});
    sql(db, "PRAGMA temp_store = MEMORY;");
    if (*c.before) sql(db, c.before);
    const std::vector<std::string> before = settings(db);
    Status built = with_connection(*db.connection, kPoisonedLockText, [](sqlite3* connection) {
      return build_index(connection, "CREATE INDEX sorted ON \"Tsheet\" (col_1)");
    });
    ASSERT_TRUE(built.ok()) << c.what << ": " << built.error();
    EXPECT_EQ(settings(db), before) << c.what;
    EXPECT_EQ(read_rows(db, c.after).size(), 1u) << c.what;
    EXPECT_EQ(read_rows(db, "SELECT 1 FROM sqlite_schema WHERE name = 'sorted'").size(), 1u) << c.what;
  }
}

}  // namespace
}  // namespace sheetlark
