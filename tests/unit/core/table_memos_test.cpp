// What is kept about a table is forgotten by every way SQL can change the
// table, and only by those: a memo that outlived a change would answer pages
// wrongly, one forgotten too eagerly only costs time.
#include "core/table_memos.h"

#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"

namespace sheetlark {
namespace {

using testing::sql;

// One statement list that runs after memos were kept for both sheets, together with whether
// Tsheet's memo must be gone afterwards.
struct Change {
  const char* what;
  const char* statements;  // run on the connection after the memo was kept
  bool forgets;
};

// Tsheet holds ids 1 to 3 and Tother holds one row. The failed statement changes nothing, so it
// must keep the memo. "TSHEET" shows that names match whatever their case, and the trigger case
// changes Tsheet only through a trigger on Tother.
const Change kChanges[] = {
    {"a read", "SELECT * FROM \"Tsheet\"", false},
    {"a change to another table", "UPDATE \"Tother\" SET col_1 = 'z'", false},
    {"a failed statement", "INSERT INTO \"Tsheet\" (id) VALUES (1)", false},
    {"an insert", "INSERT INTO \"Tsheet\" (ordinal, col_1) VALUES (9, 'x')", true},
    {"an update", "UPDATE \"Tsheet\" SET deleted_at = 1 WHERE id = 2", true},
    {"a delete", "DELETE FROM \"Tsheet\" WHERE id = 2", true},
    {"a delete of every row at once", "DELETE FROM \"Tsheet\"", true},
    {"a name in another case", "UPDATE \"TSHEET\" SET col_1 = 'q' WHERE id = 1", true},
    {"a committed transaction", "BEGIN; UPDATE \"Tsheet\" SET col_1 = 'q'; COMMIT", true},
    {"the table made again", "DROP TABLE \"Tsheet\"; CREATE TABLE \"Tsheet\" (id INTEGER PRIMARY KEY, col_1 TEXT)",
     true},
    {"a column added", "ALTER TABLE \"Tsheet\" ADD COLUMN extra TEXT", true},
    {"a rename over it", "ALTER TABLE \"Tsheet\" RENAME TO \"Tgone\"; ALTER TABLE \"Tother\" RENAME TO \"Tsheet\"",
     true},
    {"a temporary table hiding it", "CREATE TEMP TABLE \"Tsheet\" (col_1 TEXT)", true},
    {"a trigger's change",
     "CREATE TEMP TRIGGER t AFTER UPDATE ON \"Tother\" BEGIN "
     "UPDATE \"Tsheet\" SET col_1 = 'w'; END; UPDATE \"Tother\" SET col_1 = 'v'",
     true},
};

class TableMemosTest : public ::testing::TestWithParam<Change> {};

// find gives a table's std::any slot, and an empty slot means the memo was forgotten. Tother's
// memo holds 2 so that the two tables' slots can be told apart.
TEST_P(TableMemosTest, ForgetsWhatAChangeMayHaveMadeWrong) {
  DbManager db = testing::make_memory_db();
  testing::make_sheet(db, "Tsheet", 1, {{"a"}, {"b"}, {"c"}});
  testing::make_sheet(db, "Tother", 1, {{"d"}});
  {
    ConnectionLock lock(*db.connection);
    lock.memos().find("Tsheet")->emplace<int>(1);
    lock.memos().find("Tother")->emplace<int>(2);
  }
  (void)with_connection(*db.connection, kPoisonedLockText, [&](sqlite3* c) { return exec(c, GetParam().statements); });
  ConnectionLock lock(*db.connection);
  std::any* memo = lock.memos().find("Tsheet");
  // The slot must exist, so that an empty value means forgotten rather than not kept at all.
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(!memo->has_value(), GetParam().forgets) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Changes, TableMemosTest, ::testing::ValuesIn(kChanges));

// While the user's transaction is open, find gives null and mark gives no value, so nothing can be
// kept. After ROLLBACK the slot exists again but starts empty.
TEST(TableMemos, NothingIsKeptWhileATransactionIsOpenAndARollbackForgets) {
  DbManager db = testing::make_memory_db();
  testing::make_sheet(db, "Tsheet", 1, {{"a"}});
  sql(db, "BEGIN; UPDATE \"Tsheet\" SET col_1 = 'b'");
  {
    ConnectionLock lock(*db.connection);
    EXPECT_EQ(lock.memos().find("Tsheet"), nullptr);
    EXPECT_FALSE(lock.memos().mark("Tsheet").has_value());
  }
  sql(db, "ROLLBACK");
  ConnectionLock lock(*db.connection);
  ASSERT_NE(lock.memos().find("Tsheet"), nullptr);
  EXPECT_FALSE(lock.memos().find("Tsheet")->has_value());
}

// A write from a second connection to the same file must also empty the memo, so changes made only
// through db's own connection cannot be all that is tracked.
TEST(TableMemos, AnotherConnectionWritingTheFileForgets) {
  const auto file = testing::scratch_dir("memos") / "shared.sqlite";
  DbManager db = testing::make_memory_db();
  testing::make_sheet(db, "Tsheet", 1, {{"a"}});
  ASSERT_TRUE(switch_to_file(db, file.string()).ok());
  {
    ConnectionLock lock(*db.connection);
    lock.memos().find("Tsheet")->emplace<int>(1);
  }
  Result<SqliteDb> other = open_database(file.string());
  ASSERT_TRUE(other.ok());
  // The second connection updates the file directly, with db's lock released.
  ASSERT_TRUE(exec(other->get(), "UPDATE \"Tsheet\" SET col_1 = 'b'").ok());
  ConnectionLock lock(*db.connection);
  EXPECT_FALSE(lock.memos().find("Tsheet")->has_value());
}

// A storage switch, even from memory to memory, must empty memos kept before it.
TEST(TableMemos, AStorageSwitchStartsAfresh) {
  DbManager db = testing::make_memory_db();
  testing::make_sheet(db, "Tsheet", 1, {{"a"}});
  {
    ConnectionLock lock(*db.connection);
    lock.memos().find("Tsheet")->emplace<int>(1);
  }
  ASSERT_TRUE(switch_to_memory(db).ok());
  ConnectionLock lock(*db.connection);
  EXPECT_FALSE(lock.memos().find("Tsheet")->has_value());
}

// A count made over several holdings goes on while rows are only added
// above the ids it started from; any other change makes it start again.
TEST(TableMemos, MarksIgnoreRowsAddedAboveTheHighestId) {
  struct Case {
    const char* statements;
    bool same_mark;
  };
  // same_mark tells whether the mark taken before must equal the one taken after. Appends above
  // the highest id, such as 4 and 5 after ids 1 to 3, and writes to Tother keep the mark. An
  // insert with id -5 below the existing ids, updates, soft deletes, deletes and schema changes
  // all change it.
  const Case cases[] = {
      {"INSERT INTO \"Tsheet\" (ordinal, col_1) VALUES (4, 'd'), (5, 'e')", true},
      {"INSERT INTO \"Tother\" (ordinal, col_1) VALUES (2, 'x')", true},
      {"INSERT INTO \"Tsheet\" (id, ordinal, col_1) VALUES (-5, 0, 'x')", false},
      {"UPDATE \"Tsheet\" SET col_1 = 'z' WHERE id = 1", false},
      {"UPDATE \"Tsheet\" SET deleted_at = 1 WHERE id = 3", false},
      {"DELETE FROM \"Tsheet\" WHERE id = 3", false},
      {"DELETE FROM \"Tsheet\"", false},
      {"ALTER TABLE \"Tsheet\" ADD COLUMN extra TEXT", false},
  };
  for (const Case& c : cases) {
    DbManager db = testing::make_memory_db();
    testing::make_sheet(db, "Tsheet", 1, {{"a"}, {"b"}, {"c"}});
    testing::make_sheet(db, "Tother", 1, {{"a"}});
    std::optional<TableMemos::Mark> before;
    {
      ConnectionLock lock(*db.connection);
      // expect_appends and mark run in the same holding, before the statements change anything.
      lock.memos().expect_appends("Tsheet", 3);
      before = lock.memos().mark("Tsheet");
    }
    sql(db, c.statements);
    ConnectionLock lock(*db.connection);
    ASSERT_TRUE(before.has_value());
    // Two std::optional values are equal only when both hold equal marks, so a mark that came back
    // empty also counts as different.
    EXPECT_EQ(lock.memos().mark("Tsheet") == before, c.same_mark) << c.statements;
  }
}

}  // namespace
}  // namespace sheetlark
