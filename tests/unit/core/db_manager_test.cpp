/*
 * Checks how a DbManager moves its storage between an in-memory database and a file, and how
 * ConnectionLock guards the one shared connection. Each StorageSwitch test starts from an
 * in-memory database holding the two-row sheet Tsheet. It switches storage with switch_to_memory
 * or switch_to_file and reads rows back through the same DbManager, while tables_in opens a
 * separate connection to see what the file itself holds. The ConnectionLock tests hold the lock
 * directly. They show that other callers wait for it, that a holder who unwinds rolls back its
 * transaction, that a poisoned lock refuses commands, and that an interrupt sent before any
 * statement runs is not lost.
 */
#include "core/db_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "invoke/commands.h"

namespace sheetlark {
namespace {

namespace fs = std::filesystem;
using testing::read_rows;

// Members are initialised before SetUp runs, so db already exists when SetUp adds Tsheet with one
// column and the rows "a" and "b".
class StorageSwitch : public ::testing::Test {
 protected:
  fs::path dir = testing::scratch_dir("storage");
  DbManager db = testing::make_memory_db();

  void SetUp() override { testing::make_sheet(db, "Tsheet", 1, {{"a"}, {"b"}}); }

  // Opens the file on a connection of its own, so the listing shows what actually reached the file
  // rather than what db sees. Names come back sorted, without SQLite's internal sqlite_ tables,
  // and a failure to open throws with the error text.
  std::vector<std::string> tables_in(const fs::path& file) {
    Result<SqliteDb> opened = open_database(file.string());
    if (!opened) throw std::runtime_error(opened.error());
    // The opened database is moved into a SharedConnection so that read_rows can query it like any
    // DbManager.
    DbManager other{std::make_shared<SharedConnection>(std::move(*opened))};
    std::vector<std::string> names;
    for (auto& row : read_rows(
             other, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
      names.push_back(row[0]);
    }
    return names;
  }
};

// Switching an in-memory database to memory again must not lose the sheets it holds.
TEST_F(StorageSwitch, MemoryToMemoryKeepsTheSheets) {
  ASSERT_TRUE(switch_to_memory(db).ok());
  EXPECT_EQ(read_rows(db, "SELECT col_1 FROM Tsheet ORDER BY id").size(), 2u);
}

// The file first receives Tother from a separate manager. Switching db to that file must leave
// only Tsheet in it, so the file's earlier contents are replaced, not merged.
TEST_F(StorageSwitch, FileReplacesWhatTheFileHeldAndContinuesThere) {
  const fs::path file = dir / "target.sqlite";
  {
    // The inner scope ends other before db opens the same file.
    DbManager other = testing::make_memory_db();
    testing::make_sheet(other, "Tother", 1, {{"x"}});
    ASSERT_TRUE(switch_to_file(other, file.string()).ok());
  }
  ASSERT_TRUE(switch_to_file(db, file.string()).ok());
  EXPECT_EQ(tables_in(file), (std::vector<std::string>{"Tsheet"}));

  // Changes now reach the file; after switching back to memory they no longer do.
  testing::sql(db, "DROP TABLE Tsheet");
  // Dropping Tsheet through db empties the file at once, which shows db now writes there.
  EXPECT_TRUE(tables_in(file).empty());
  testing::make_sheet(db, "Tnext", 1, {});
  // Tnext is in the file when storage goes back to memory, so dropping it afterwards touches only
  // the memory copy and the file still lists Tnext.
  ASSERT_TRUE(switch_to_memory(db).ok());
  testing::sql(db, "DROP TABLE Tnext");
  EXPECT_EQ(tables_in(file), (std::vector<std::string>{"Tnext"}));
}

// Two failed switches, and after both of them db still reads its two rows.
TEST_F(StorageSwitch, FailuresKeepTheCurrentDatabase) {
  const fs::path not_a_db = dir / "notes.txt";
  std::ofstream(not_a_db) << "this is not an SQLite database, just some text that is long enough to have a header";
  const Status bad_file = switch_to_file(db, not_a_db.string());
  ASSERT_FALSE(bad_file.ok());
  EXPECT_EQ(bad_file.kind(), ErrorKind::database);
  // Only the low byte is compared because SQLite's extended result codes keep the primary code in
  // their low eight bits, so any extended variant of NOTADB still matches.
  EXPECT_EQ(bad_file.failure().code & 0xFF, SQLITE_NOTADB) << bad_file.error();

  const Status missing_folder = switch_to_file(db, (dir / "no" / "such" / "x.sqlite").string());
  ASSERT_FALSE(missing_folder.ok());
  EXPECT_EQ(missing_folder.failure().code & 0xFF, SQLITE_CANTOPEN) << missing_folder.error();

  EXPECT_EQ(read_rows(db, "SELECT col_1 FROM Tsheet ORDER BY id").size(), 2u);
}

// The second path reaches the same file through a "." component; the test requires that it
// succeeds and that both rows survive.
TEST_F(StorageSwitch, SwitchingToTheCurrentFileIsANoOp) {
  const fs::path file = dir / "same.sqlite";
  ASSERT_TRUE(switch_to_file(db, file.string()).ok());
  ASSERT_TRUE(switch_to_file(db, (dir / "." / "same.sqlite").string()).ok());
  EXPECT_EQ(read_rows(db, "SELECT col_1 FROM Tsheet ORDER BY id").size(), 2u);
}

// The holder keeps the lock while switch_to_memory runs on another thread. After 100 ms the switch
// must still be waiting, and releasing the holder lets it finish successfully.
TEST(ConnectionLock, WaitersBlockUntilRelease) {
  DbManager db = testing::make_memory_db();
  auto holder = std::make_unique<ConnectionLock>(*db.connection);
  // launch::async gives the call a thread of its own, and this future's destructor waits for that
  // thread, so the call cannot outlive the test.
  auto waiting = std::async(std::launch::async, [&] { return switch_to_memory(db); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  holder.reset();
  EXPECT_TRUE(waiting.get().ok());
}

// A holder that dies half-way (std::bad_alloc, say) must not take the sheets
// with it: its open transaction is rolled back and the lock stays usable.
TEST(ConnectionLock, AHolderThatUnwindsRollsBackItsTransactionAndReleases) {
  DbManager db = testing::make_memory_db();
  testing::make_sheet(db, "Tsheet", 1, {{"a"}});
  try {
    // This lock is the only holder, and the exception unwinds through its destructor while the
    // transaction is still open.
    ConnectionLock lock(*db.connection);
    testing::check(exec(lock.db(), "BEGIN; DELETE FROM Tsheet;"));
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
  // The DELETE was undone, so the single row is back.
  EXPECT_EQ(read_rows(db, "SELECT col_1 FROM Tsheet").size(), 1u);
  testing::sql(db, "BEGIN; COMMIT;");  // no transaction was left open
}

// invoke_info answers with a lock-failure text, while invoke_remove and invoke_to_memory_base
// answer with the poisoned-lock text, so each command reports the refusal in its own words.
TEST(ConnectionLock, AnUnusableLockRefusesEveryCommandWithItsText) {
  testing::CommandFixture fixture;
  // The temporary lock poisons the connection's lock and is gone by the end of the statement, so
  // the commands below find the lock poisoned rather than busy.
  ConnectionLock(*fixture.manager.connection).poison();
  EXPECT_EQ(run_command("invoke_info", R"({"table":"T"})", fixture.context).json, "\"Failed to lock connection\"");
  EXPECT_EQ(run_command("invoke_remove", R"({"table":"T"})", fixture.context).json,
            "\"poisoned lock: another task failed inside\"");
  EXPECT_EQ(run_command("invoke_to_memory_base", "", fixture.context).json,
            "\"poisoned lock: another task failed inside\"");
}

// A stop that comes while the user's SQL is marked but before its statement
// steps (SQLite forgets its own interrupt when no statement is running) still
// stops that statement; the next holding starts afresh.
TEST(ConnectionLock, AStopBeforeTheFirstStepStillStopsTheStatement) {
  DbManager db = testing::make_memory_db();
  // About a second of work if the stop were lost: the test then fails instead of hanging.
  const char* counting =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) SELECT count(*) FROM n";
  {
    ConnectionLock lock(*db.connection);
    // Marking the work as interruptible inside the holding is what gives interrupt_user_sql
    // something to reach, which is why the call below returns true.
    InterruptibleWork interruptible(lock);
    // The interrupt arrives before the statement is even prepared, the case SQLite alone would
    // forget.
    ASSERT_TRUE(interrupt_user_sql(*db.connection));
    Result<Statement> stmt = prepare(lock.db(), counting);
    ASSERT_TRUE(stmt) << stmt.error();
    EXPECT_EQ(sqlite3_step(stmt->get()), SQLITE_INTERRUPT);
    EXPECT_STREQ(sqlite3_errmsg(lock.db()), "interrupted");
  }
  // Once the holding ends, no work is marked, so a new interrupt finds nothing and returns false,
  // and the same query then runs to its full count of 3000000.
  EXPECT_FALSE(interrupt_user_sql(*db.connection));
  EXPECT_EQ(read_rows(db, counting), (std::vector<std::vector<std::string>>{{"3000000"}}));
}

}  // namespace
}  // namespace sheetlark
