// A text column's index, built in the background the first time a page is
// sorted by it: on a database file by a second connection that never makes
// the program's own writes fail or wait long, in memory in one holding for
// small sheets only.
#include "query/sort_index.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "../support/scratch_dir.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

using namespace std::chrono_literals;

bool has_index(DbManager& db, const std::string& name) {
  return !read_rows(db, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = " + quote_literal(name)).empty();
}

void fill(QuerySheet& sheet, int rows) {
  sheet.create("Tsheet", 2);
  sheet.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
            ") INSERT INTO Tsheet (ordinal, col_1, col_2) SELECT i, printf('%06d', (i * 7919) % " +
            std::to_string(rows) + "), 'x' FROM n");
}

const std::string kIndex = shadow_index_name("Tsheet", "col_1");

TEST(SortIndex, AFileSheetGetsItsIndexWhileItsOwnWritesGoOn) {
  QuerySheet sheet;
  fill(sheet, 5000);
  ASSERT_TRUE(switch_to_file(sheet.manager, (scratch_dir("sort-index") / "sheet.sqlite").string()).ok());
  std::stop_source stop;
  auto build = std::async(std::launch::async, [&] {
    return build_sort_index(sheet.manager.connection, "Tsheet", "col_1", stop.get_token());
  });
  // Writes for a while: each is the program's and must succeed at once; the
  // build waits for a quiet second, or is interrupted, and tries again.
  for (int i = 0; i < 30; ++i) {
    const auto began = std::chrono::steady_clock::now();
    sheet.sql("UPDATE Tsheet SET col_2 = 'y" + std::to_string(i) + "' WHERE id = " + std::to_string(1 + i));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(build.wait_for(30s), std::future_status::ready);
  Status built = build.get();
  ASSERT_TRUE(built.ok()) << built.error();
  EXPECT_TRUE(has_index(sheet.manager, kIndex));
  // The index holds the rows as the last write left them.
  EXPECT_EQ(read_rows(sheet.manager, "PRAGMA integrity_check")[0][0], "ok");
  EXPECT_EQ(read_rows(sheet.manager, "SELECT col_2 FROM Tsheet WHERE id = 30")[0][0], "y29");
}

// The build has its index ready and waits for the lock to commit, holding
// the file's write lock: a write of the program's interrupts it at once.
TEST(SortIndex, AWriteOfTheProgramsTakesTheFileFromAWaitingBuild) {
  QuerySheet sheet;
  fill(sheet, 500);
  ASSERT_TRUE(switch_to_file(sheet.manager, (scratch_dir("sort-index") / "sheet.sqlite").string()).ok());
  std::stop_source stop;
  auto build = std::async(std::launch::async, [&] {
    return build_sort_index(sheet.manager.connection, "Tsheet", "col_1", stop.get_token());
  });
  std::this_thread::sleep_for(300ms);  // it has looked at the sheet and waits for a quiet second
  {
    ConnectionLock lock(*sheet.manager.connection);
    std::this_thread::sleep_for(2000ms);  // the quiet second, the build, and now the wait for the lock
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(exec(lock.db(), "UPDATE Tsheet SET col_2 = 'w' WHERE id = 1").ok());
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  }
  ASSERT_EQ(build.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(build.get().ok());
  EXPECT_TRUE(has_index(sheet.manager, kIndex));
  EXPECT_EQ(
      read_rows(sheet.manager, "SELECT COUNT(*) FROM Tsheet INDEXED BY \"" + kIndex + "\" WHERE col_2 = 'w'")[0][0],
      "1");
}

TEST(SortIndex, ATransactionLeftOpenHoldsTheCommitBackUntilItEnds) {
  QuerySheet sheet;
  fill(sheet, 500);
  ASSERT_TRUE(switch_to_file(sheet.manager, (scratch_dir("sort-index") / "sheet.sqlite").string()).ok());
  sheet.sql("BEGIN; SELECT COUNT(*) FROM Tsheet;");
  std::stop_source stop;
  auto build = std::async(std::launch::async, [&] {
    return build_sort_index(sheet.manager.connection, "Tsheet", "col_1", stop.get_token());
  });
  EXPECT_EQ(build.wait_for(2500ms), std::future_status::timeout);
  EXPECT_FALSE(has_index(sheet.manager, kIndex));
  sheet.sql("COMMIT");
  ASSERT_EQ(build.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(build.get().ok());
  EXPECT_TRUE(has_index(sheet.manager, kIndex));
}

TEST(SortIndex, AStopEndsTheBuildWithoutAnIndex) {
  QuerySheet sheet;
  fill(sheet, 500);
  ASSERT_TRUE(switch_to_file(sheet.manager, (scratch_dir("sort-index") / "sheet.sqlite").string()).ok());
  sheet.sql("BEGIN; SELECT COUNT(*) FROM Tsheet;");  // so it cannot finish
  std::stop_source stop;
  auto build = std::async(std::launch::async, [&] {
    return build_sort_index(sheet.manager.connection, "Tsheet", "col_1", stop.get_token());
  });
  std::this_thread::sleep_for(300ms);
  stop.request_stop();
  ASSERT_EQ(build.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(build.get().kind(), ErrorKind::cancelled);
  sheet.sql("COMMIT");
  EXPECT_FALSE(has_index(sheet.manager, kIndex));
}

TEST(SortIndex, InMemoryOnlySmallSheetsGetOne) {
  for (const int rows : {500, static_cast<int>(kInMemoryRows) + 1}) {
    QuerySheet sheet;
    fill(sheet, rows);
    ASSERT_TRUE(build_sort_index(sheet.manager.connection, "Tsheet", "col_1", {}).ok());
    EXPECT_EQ(has_index(sheet.manager, kIndex), rows <= kInMemoryRows) << rows;
  }
}

// The first page sorted by a text column asks for the index; the pages
// after it is built come from it, and read the same.
TEST(SortIndex, ASortedPageStartsTheBuild) {
  QuerySheet sheet;
  fill(sheet, 3000);
  SelectArgs args{"Tsheet", {"col_1", "col_2"}, 1500, 100, {{"col_1", "desc"}}, {}};
  Result<OrderedJson> before = sheet.select(args);
  ASSERT_TRUE(before.ok()) << before.error();
  for (int i = 0; i < 200 && !has_index(sheet.manager, kIndex); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(has_index(sheet.manager, kIndex));
  Result<OrderedJson> after = sheet.select(args);
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(after.value().dump(), before.value().dump());
}

}  // namespace
}  // namespace sheetlark::testing
