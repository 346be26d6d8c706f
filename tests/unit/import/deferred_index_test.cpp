// The shadow indexes an import builds at its end: the finished sheet's schema
// is the one the layout module's statements give, every index is there before
// the sheet is reported complete, also after a failure, and a closed sheet is
// gone with all of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "../support/recording_event_sink.h"
#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "import/import_worker.h"
#include "import/index_timing.h"

namespace sheetlark {
namespace {

namespace fs = std::filesystem;
using testing::RecordingEventSink;

const std::string kTable = "Tsheet";

// Line i (from 1) of a file whose columns give each kind of key: line numbers
// (ascending), numbers out of order, dates out of order with a number form
// that is always NULL, text only, dates ascending with the line. From line
// 1500 on, two more columns: numbers and dates out of order.
std::string mixed_line(int i) {
  const int scrambled = (i * 7919) % 1009;
  char date[32], day[32];
  std::snprintf(date, sizeof date, "2020-%02d-%02d 10:00:00", scrambled % 12 + 1, scrambled % 28 + 1);
  std::snprintf(day, sizeof day, "2021-01-01 00:%02d:%02d", i / 60 % 60, i % 60);
  std::string line =
      std::to_string(i) + "," + std::to_string(scrambled) + ".5," + date + ",word" + std::to_string(i % 7) + "," + day;
  if (i == 500) line += ",3";  // a wider line inside the first batch
  if (i >= 1500) line += "," + std::to_string(scrambled) + ",," + date;
  return line + "\n";
}

std::string mixed_lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += mixed_line(i);
  return text;
}

// Names of the sheet's shadow indexes at each event, read on the worker while
// it still holds the lock.
class IndexRecordingSink : public RecordingEventSink {
 public:
  explicit IndexRecordingSink(DbManager& manager) : manager_(manager) {}
  void emit(const std::string& name, const OrderedJson& payload) override {
    if (const ConnectionLock* holding = ConnectionLock::held_here(*manager_.connection)) {
      std::set<std::string> names;
      Result<Statement> stmt =
          prepare(holding->db(), "SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE 'index_%'");
      while (stmt && sqlite3_step(stmt->get()) == SQLITE_ROW) {
        names.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0)));
      }
      indexes_at[name] = names;
    }
    RecordingEventSink::emit(name, payload);
  }
  std::map<std::string, std::set<std::string>> indexes_at;

 private:
  DbManager& manager_;
};

// type, name and SQL text of every schema entry of the table, by name.
std::vector<std::vector<std::string>> schema(DbManager& db, const std::string& table = kTable) {
  return testing::read_rows(db,
                            "SELECT type, name, sql FROM sqlite_schema WHERE tbl_name = '" + table + "' ORDER BY name");
}

// The schema as the layout module's statements make it when every index is
// created with its column: the table made at once for the first batch's
// widths, then the later columns added one by one.
std::vector<std::vector<std::string>> layout_schema(std::vector<std::uint32_t> first, std::vector<std::uint32_t> all) {
  DbManager reference = testing::make_memory_db();
  std::string statements;
  for (const std::string& sql : create_table_statements(kTable, import_columns(first))) statements += sql + ";";
  const std::vector<SheetColumn> columns = import_columns(all);
  for (std::size_t i = import_columns(first).size(); i < columns.size(); ++i) {
    for (const std::string& sql : add_column_statements(kTable, columns[i])) statements += sql + ";";
  }
  testing::sql(reference, statements);
  return schema(reference);
}

std::set<std::string> index_names(std::initializer_list<const char*> columns) {
  std::set<std::string> names;
  for (const char* column : columns) names.insert(shadow_index_name(kTable, column));
  return names;
}

class DeferredIndexTest : public ::testing::Test {
 protected:
  fs::path dir = testing::scratch_dir("deferred_index");
  DbManager db = testing::make_memory_db();

  fs::path write(const std::string& content) {
    const fs::path path = dir / "a.csv";
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string integrity() { return testing::read_rows(db, "PRAGMA integrity_check")[0][0]; }
};

TEST_F(DeferredIndexTest, FinishedSheetHasTheLayoutsSchemaInMemoryAndInAFile) {
  for (const bool on_file : {false, true}) {
    SCOPED_TRACE(on_file ? "file" : "memory");
    db = testing::make_memory_db();
    if (on_file) {
      testing::check(switch_to_file(db, (dir / "sheets.sqlite").string()));
      testing::sql(db, "DROP TABLE IF EXISTS " + kTable);
    }
    auto sink = std::make_shared<IndexRecordingSink>(db);
    run_import(db, sink, kTable, write(mixed_lines(1, 2500)).string());
    ASSERT_EQ(sink->events().size(), 2u);
    EXPECT_EQ(sink->events()[1].name, "emit-open");

    EXPECT_EQ(schema(db), layout_schema({5, 6}, {5, 6, 8}));
    EXPECT_EQ(integrity(), "ok");
    // While the rows came in, the indexes of keys out of order were missing;
    // when the sheet was reported complete, all were there.
    const std::set<std::string> all_indexes = [&] {
      std::set<std::string> names;
      for (const auto& row : layout_schema({5, 6}, {5, 6, 8})) {
        if (row[0] == "index" && row[1].starts_with("index_")) names.insert(row[1]);
      }
      return names;
    }();
    std::set<std::string> at_first = all_indexes;
    for (const auto& name :
         index_names({"col_2_real", "col_3_date", "col_7_real", "col_7_date", "col_8_real", "col_8_date"})) {
      at_first.erase(name);
    }
    EXPECT_EQ(sink->indexes_at["emit-first"], at_first);
    EXPECT_EQ(sink->indexes_at["emit-open"], all_indexes);
    // The rebuilt indexes hold every row: a sort through them agrees with one without.
    EXPECT_EQ(
        testing::read_rows(db, "SELECT id FROM Tsheet INDEXED BY index_Tsheet_col_2_real ORDER BY col_2_real, id"),
        testing::read_rows(db, "SELECT id FROM Tsheet NOT INDEXED ORDER BY col_2_real, id"));
  }
}

// A failed import keeps the rows committed before the failure, and the sheet
// that stays open has every index of the columns it got.
TEST_F(DeferredIndexTest, FailedImportBuildsTheIndexesForTheRowsCommitted) {
  const struct {
    const char* name;
    std::string content;
    std::size_t rows;
  } cases[] = {
      {"a line longer than a cell", mixed_lines(1, 1200) + std::string(6000, 'x') + "\n" + mixed_lines(1202, 1300),
       1200},
      {"a line wider than a sheet", mixed_lines(1, 1600) + std::string(700, ',') + "\n", 1600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db = testing::make_memory_db();
    {
      ConnectionLock lock(*db.connection);
      sqlite3_limit(lock.db(), SQLITE_LIMIT_LENGTH, 5000);
    }
    auto sink = std::make_shared<RecordingEventSink>();
    run_import(db, sink, kTable, write(c.content).string());
    ASSERT_EQ(sink->events().size(), 2u);
    EXPECT_EQ(sink->events()[1].name, "emit-error");
    EXPECT_EQ(testing::read_rows(db, "SELECT COUNT(*) FROM Tsheet")[0][0], std::to_string(c.rows));
    EXPECT_EQ(schema(db), layout_schema({5, 6}, c.rows >= 1500 ? std::vector<std::uint32_t>{5, 6, 8}
                                                               : std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(integrity(), "ok");
  }
}

#if !defined(_WIN32)
// Closing a sheet while it loads removes it, deferred indexes and all; the
// import says nothing more.
TEST_F(DeferredIndexTest, ClosedWhileLoadingLeavesNothingBehind) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto sink = std::make_shared<RecordingEventSink>();
  std::stop_source stop;
  std::thread worker([&] { run_import(db, sink, kTable, fifo.string(), stop.get_token()); });
  std::ofstream writer(fifo, std::ios::binary);
  writer << mixed_lines(1, 1500) << std::flush;
  ASSERT_TRUE(sink->wait_for("emit-first")) << "waited for the first batch";
  EXPECT_EQ(testing::read_rows(db, "SELECT COUNT(*) FROM sqlite_schema WHERE name = '" +
                                       shadow_index_name(kTable, "col_2_real") + "'")[0][0],
            "0");
  stop.request_stop();
  testing::sql(db, "DROP TABLE Tsheet");  // what invoke_remove does after asking the import to stop
  writer.close();
  worker.join();
  EXPECT_EQ(sink->events().size(), 1u);
  EXPECT_TRUE(testing::read_rows(db, "SELECT name FROM sqlite_schema WHERE name LIKE '%Tsheet%'").empty());
}
#endif

// Which keys count as in order: NULLs are passed over, equal keys are in
// order, a row that does not reach a column gives it NULL.
TEST(IndexTimingTest, KeysOutOfOrderAreTheOnesThatWait) {
  struct Cell {
    std::optional<double> number;
    std::optional<std::int64_t> date;
  };
  auto batch_of = [](const std::vector<std::vector<Cell>>& rows) {
    ImportBatch batch;
    std::uint32_t value = 0;
    for (const auto& row : rows) {
      batch.rows.push_back({0, static_cast<std::uint32_t>(row.size()), value});
      for (const Cell& cell : row) {
        batch.text_ends.push_back(0);
        batch.numbers.push_back(cell.number.value_or(0));
        batch.dates.push_back(cell.date.value_or(0));
        batch.present.push_back((cell.number ? 1 : 0) | (cell.date ? 2 : 0));
        ++value;
      }
    }
    return batch;
  };
  const std::optional<double> none;
  const ImportBatch batch = batch_of({
      {{1.0, 100}, {none, {}}, {5.0, {}}, {2.0, {}}},
      {{none, 50}, {none, {}}, {5.0, {}}},
      {{3.0, 200}, {none, {}}, {4.0, {}}, {1.0, {}}},
  });
  EXPECT_EQ(shadow_columns_out_of_order(batch, 1, 4),
            (std::set<std::string>{"col_1_date", "col_3_real", "col_4_real"}));
  EXPECT_EQ(shadow_columns_out_of_order(batch, 2, 2), std::set<std::string>{});
}

}  // namespace
}  // namespace sheetlark
