// The import keeps its prepared INSERTs from batch to batch; they belong to
// the shared connection and may only be finalized while the lock is held.
// They were once finalized when the import function returned, after its last
// holding, racing with whoever held the lock then.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "../support/sheet_fixture.h"
#include "import/sheet_writer.h"

namespace sheetlark {
namespace {

int statements_on(sqlite3* db) {
  int count = 0;
  for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db, stmt)) {
    ++count;
  }
  return count;
}

// One row of one empty cell per ordinal.
ImportBatch batch_of(int rows) {
  ImportBatch batch;
  for (int i = 0; i < rows; ++i) {
    batch.rows.push_back({static_cast<double>(i + 1), 1, static_cast<std::uint32_t>(i)});
    batch.text_ends.push_back(0);
    batch.numbers.push_back(0);
    batch.dates.push_back(0);
    batch.present.push_back(0);
  }
  batch.columns_needed = 1;
  return batch;
}

TEST(KeptStatements, AreFinalizedOnlyUnderTheLock) {
  DbManager manager = testing::make_memory_db();
  ASSERT_TRUE(create_sheet_table(manager, "Tkept"));
  auto writer = std::make_unique<SheetWriter>(manager.connection, "Tkept");
  const ImportBatch batch = batch_of(300);
  ASSERT_TRUE(writer->add_columns(batch, kMaxSheetColumns));
  ASSERT_TRUE(writer->write_batch(batch, [] {}));

  std::future<void> let_go;
  {
    // While the test holds the lock the writer cannot let go of its
    // statements: they stay on the connection until the lock is free.
    ConnectionLock lock(*manager.connection);
    const int kept = statements_on(lock.db());
    EXPECT_GT(kept, 0);
    let_go = std::async(std::launch::async, [&] { writer.reset(); });
    EXPECT_EQ(let_go.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_EQ(statements_on(lock.db()), kept);
  }
  let_go.get();
  ConnectionLock lock(*manager.connection);
  EXPECT_EQ(statements_on(lock.db()), 0);
}

}  // namespace
}  // namespace sheetlark
