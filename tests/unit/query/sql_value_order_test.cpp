#include <gtest/gtest.h>

#include <algorithm>

#include "query/sql_value.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

// Rows placed in memory must fall exactly where the database's index and
// ORDER BY place them, or counts of the rows before a page row go wrong.
TEST(SqlValueOrder, PlacesValuesAsTheDatabaseSortsThem) {
  QuerySheet sheet;
  sheet.sql("CREATE TABLE v (id INTEGER PRIMARY KEY, x)");
  sheet.sql(
      "INSERT INTO v (x) VALUES (NULL), (3), (-5), (0), (-0.0), (0.0), (2.5), (9007199254740993), "
      "(9007199254740992.0), (9223372036854775807), (-9223372036854775808), (9.3e18), (-1e300), (1e300), "
      "(''), ('a'), ('ab'), ('B'), ('é'), ('10'), (X''), (X'00'), (X'0001'), (NULL), ('a'), (3.0), (X'00')");
  for (const char* direction : {"ASC", "DESC"}) {
    std::vector<KeyedRow> rows;
    std::vector<std::int64_t> expected;
    {
      ConnectionLock lock(*sheet.manager.connection);
      Statement stmt =
          std::move(prepare(lock.db(), std::string("SELECT id, x FROM v ORDER BY x ") + direction + ", id").value());
      while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        expected.push_back(sqlite3_column_int64(stmt.get(), 0));
        rows.push_back({column_value(stmt.get(), 1), sqlite3_column_int64(stmt.get(), 0)});
      }
    }
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), KeyedRowOrder{std::string(direction) == "DESC"});
    std::vector<std::int64_t> placed;
    for (const KeyedRow& row : rows) placed.push_back(row.id);
    EXPECT_EQ(placed, expected) << direction;
  }
}

}  // namespace
}  // namespace sheetlark::testing
