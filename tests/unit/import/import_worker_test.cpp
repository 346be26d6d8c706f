#include "import/import_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "../support/recording_event_sink.h"
#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "import/line_reader.h"
#include "import/new_sheet_worker.h"
#include "text/encoding.h"

namespace sheetlark {
namespace {

namespace fs = std::filesystem;
using testing::RecordedEvent;
using testing::RecordingEventSink;

using Cell = std::optional<std::string>;

// Counts the sheet's rows at each event, from the worker's own thread while it
// still holds the lock, so the test sees what each batch had committed.
class CountingSink : public RecordingEventSink {
 public:
  CountingSink(DbManager& manager, std::string table) : manager_(manager), table_(std::move(table)) {}
  void emit(const std::string& name, const OrderedJson& payload) override {
    const ConnectionLock* holding = ConnectionLock::held_here(*manager_.connection);
    if (name != "emit-error" && holding != nullptr) {
      Result<Statement> count = prepare(holding->db(), "SELECT COUNT(*) FROM \"" + table_ + "\"");
      if (count && sqlite3_step(count->get()) == SQLITE_ROW) counts.push_back(sqlite3_column_int64(count->get(), 0));
    }
    RecordingEventSink::emit(name, payload);
  }
  std::vector<std::int64_t> counts;

 private:
  DbManager& manager_;
  std::string table_;
};

class ImportTest : public ::testing::Test {
 protected:
  fs::path dir = testing::scratch_dir("import");
  DbManager db = testing::make_memory_db();

  fs::path write(const std::string& name, const std::string& content) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Imports on the calling thread and returns the events it sent.
  std::vector<RecordedEvent> import(const fs::path& path, const std::string& table = "Tsheet") {
    auto sink = std::make_shared<RecordingEventSink>();
    run_import(db, sink, table, path.string());
    return sink->events();
  }

  // Cells of the given columns in row order; NULL stays distinct from "".
  std::vector<std::vector<Cell>> cells(const std::string& columns, const std::string& table = "Tsheet") {
    ConnectionLock lock(*db.connection);
    Result<Statement> prepared =
        prepare(lock.db(), "SELECT " + columns + " FROM \"" + table + "\" ORDER BY ordinal, id");
    EXPECT_TRUE(prepared) << (prepared ? "" : prepared.error());
    Statement stmt = prepared ? std::move(*prepared) : Statement{};
    std::vector<std::vector<Cell>> rows;
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW) {
      std::vector<Cell> row;
      for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
        row.push_back(text == nullptr ? Cell{} : Cell{std::string(text, sqlite3_column_bytes(stmt.get(), i))});
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // SQLite's size limit of a text, the most a cell (and a line) can hold.
  void set_cell_limit(int bytes) {
    ConnectionLock lock(*db.connection);
    sqlite3_limit(lock.db(), SQLITE_LIMIT_LENGTH, bytes);
  }

  std::vector<std::string> column_names(const std::string& table = "Tsheet") {
    std::vector<std::string> names;
    for (auto& row : testing::read_rows(db, "SELECT name FROM pragma_table_info('" + table + "')"))
      names.push_back(row[0]);
    return names;
  }
};

std::vector<std::string> names_of(const std::vector<RecordedEvent>& events) {
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.name);
  return names;
}

std::string numbered_lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += std::to_string(i) + ",x\n";
  return text;
}

TEST_F(ImportTest, CommitsEveryThousandLinesAndReportsFirstAndOpen) {
  const fs::path path = write("a.csv", numbered_lines(1, 2500));
  auto sink = std::make_shared<CountingSink>(db, "Tsheet");
  run_import(db, sink, "Tsheet", path.string());
  EXPECT_EQ(names_of(sink->events()), (std::vector<std::string>{"emit-first", "emit-open"}));
  EXPECT_EQ(sink->counts, (std::vector<std::int64_t>{1000, 2500}));
  EXPECT_EQ(sink->events()[1].payload, "Tsheet");
  const auto rows = cells("ordinal, col_1, col_1_real");
  ASSERT_EQ(rows.size(), 2500u);
  EXPECT_EQ(rows[2499], (std::vector<Cell>{"2500.0", "2500", "2500.0"}));
}

TEST_F(ImportTest, ShortFileSendsOnlyOpen) {
  const auto events = import(write("a.csv", numbered_lines(1, 10)));
  EXPECT_EQ(names_of(events), (std::vector<std::string>{"emit-open"}));
  EXPECT_EQ(cells("col_1").size(), 10u);
}

// The columns stand in the order adding them line by line gives, also when
// the table is made at once for a first batch of mixed widths: what SELECT *
// and a stored file show.
TEST_F(ImportTest, WiderLinesAddColumnsLeavingEarlierRowsNull) {
  import(write("a.csv", "a,b,c\n1,2,3,4,5\n\nx,y,z\n"));
  EXPECT_EQ(column_names(),
            (std::vector<std::string>{"id", "ordinal", "deleted_at", "col_1", "col_2", "col_3", "col_1_real",
                                      "col_2_real", "col_3_real", "col_1_date", "col_2_date", "col_3_date", "col_4",
                                      "col_5", "col_4_real", "col_5_real", "col_4_date", "col_5_date"}));
  // The first row was read before the wide line: NULL where the table grew later.
  // The empty line and the last row were read after it: empty texts.
  const auto rows = cells("col_3, col_4, col_5, col_4_real, col_1_real");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<Cell>{"c", {}, {}, {}, {}}));
  EXPECT_EQ(rows[1], (std::vector<Cell>{"3", "4", "5", "4.0", "1.0"}));
  EXPECT_EQ(rows[2], (std::vector<Cell>{"", "", "", {}, {}}));
  EXPECT_EQ(rows[3], (std::vector<Cell>{"z", "", "", {}, {}}));
  const auto indexes =
      testing::read_rows(db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'index_Tsheet_%'");
  EXPECT_EQ(indexes[0][0], "10");
}

TEST_F(ImportTest, FileEndingWithLineBreakHasNoPhantomRowAndEmptyFileNoRows) {
  import(write("a.csv", "1\n2\n"));
  EXPECT_EQ(cells("col_1"), (std::vector<std::vector<Cell>>{{"1"}, {"2"}}));
  const auto events = import(write("empty.csv", ""), "Tempty");
  EXPECT_EQ(names_of(events), (std::vector<std::string>{"emit-open"}));
  EXPECT_TRUE(cells("ordinal", "Tempty").empty());
}

TEST_F(ImportTest, MissingPathCreatesTheDefaultFile) {
  const fs::path path = dir / "new.csv";
  import(path);
  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, ",,,,\n,,,,\n,,,,\n,,,,");
  EXPECT_EQ(content.size(), 19u);
  const auto rows = cells("col_1, col_5");
  EXPECT_EQ(rows, (std::vector<std::vector<Cell>>(4, {"", ""})));
}

TEST_F(ImportTest, QuotedLineBreaksStayInTheValueAcrossABatchBoundary) {
  std::string text = numbered_lines(1, 999);
  text += "1000,\"first\r\nsecond\"\n";  // lines 1000 and 1001 make one record
  text += numbered_lines(1002, 2100);
  const fs::path path = write("a.csv", text);
  auto sink = std::make_shared<CountingSink>(db, "Tsheet");
  run_import(db, sink, "Tsheet", path.string());
  // The batch due at line 1000 is written when the record ends, at line 1001.
  EXPECT_EQ(sink->counts, (std::vector<std::int64_t>{1000, 2099}));
  const auto rows = cells("ordinal, col_2");
  ASSERT_EQ(rows.size(), 2099u);
  EXPECT_EQ(rows[999], (std::vector<Cell>{"1000.0", "first\r\nsecond"}));
  EXPECT_EQ(rows[1000], (std::vector<Cell>{"1002.0", "x"}));
}

TEST_F(ImportTest, QuoteOpenAtEndOfFileKeepsEveryLine) {
  import(write("a.csv", "1,ok\n2,\"broken\n3,tail\n"));
  EXPECT_EQ(cells("ordinal, col_1, col_2"),
            (std::vector<std::vector<Cell>>{{"1.0", "1", "ok"}, {"2.0", "2", "\"broken"}, {"3.0", "3", "tail"}}));
}

TEST_F(ImportTest, ReadsShiftJisAndUtf16Files) {
  import(write("sjis.csv", "\x93\xfa\x96\x7b,\x8c\xea\r\n"), "Tsjis");
  EXPECT_EQ(cells("col_1, col_2", "Tsjis"), (std::vector<std::vector<Cell>>{{"日本", "語"}}));
  import(write("utf16.csv", std::string("\xFF\xFE"
                                        "a\0,\0b\0\r\0\n\0c\0",
                                        14)),
         "Tutf16");
  EXPECT_EQ(cells("col_1, col_2", "Tutf16"), (std::vector<std::vector<Cell>>{{"a", "b"}, {"c", ""}}));
}

TEST_F(ImportTest, ColumnLimitFailureIsReportedAndKeepsEarlierRows) {
  auto wide = [](int fields) { return std::string(static_cast<std::size_t>(fields - 1), ',') + "\n"; };
  import(write("ok.csv", wide(665)), "Tok");
  EXPECT_EQ(column_names("Tok").size(), 3u + 665 * 3);

  const auto events = import(write("too_wide.csv", "first\n" + wide(666)));
  ASSERT_EQ(names_of(events), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(events[0].payload["table"], "Tsheet");
  EXPECT_EQ(events[0].payload["message"], "列が多すぎます: 2 行目のフィールドが 665 を超えています");
  EXPECT_EQ(cells("col_1"), (std::vector<std::vector<Cell>>{{"first"}}));

  // After rows have been committed the table can no longer be rebuilt; the
  // failure still comes at once and keeps every row before the wide line.
  const auto later = import(write("later.csv", numbered_lines(1, 1500) + wide(700) + "after\n"), "Tlater");
  EXPECT_EQ(names_of(later), (std::vector<std::string>{"emit-first", "emit-error"}));
  EXPECT_EQ(cells("col_1", "Tlater").size(), 1500u);
  EXPECT_EQ(column_names("Tlater").size(), 3u + 2 * 3);
}

TEST_F(ImportTest, UnreadablePathIsReportedAndOtherSheetsStayUsable) {
  import(write("good.csv", "1\n"), "Tgood");
  const auto events = import(dir, "Tdir");
  ASSERT_EQ(names_of(events), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(events[0].payload["table"], "Tdir");
  const auto missing_folder = import(dir / "no" / "such" / "file.csv", "Tmissing");
  EXPECT_EQ(names_of(missing_folder), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(cells("col_1", "Tgood"), (std::vector<std::vector<Cell>>{{"1"}}));
  ASSERT_TRUE(switch_to_memory(db).ok());  // the lock was released
}

// A file exported in Shift_JIS or EUC-JP starts with a plain header row; its
// encoding is settled on the first line that is not pure ASCII.
TEST_F(ImportTest, JapaneseUnderAnAsciiHeaderReadsBack) {
  const std::string text = "id,name,price\r\n1,日本語,100\r\n2,ｶﾀｶﾅ,200\r\n";
  const struct {
    const char* table;
    std::function<std::string(const std::string&)> encode;
  } cases[] = {
      {"Tutf8", [](const std::string& utf8) { return utf8; }},
      {"Tsjis",
       [](const std::string& utf8) {
         std::string out;
         encode_shift_jis(utf8, out);
         return out;
       }},
      {"Teucjp",
       [](const std::string& utf8) {
         std::string out;
         encode_euc_jp(utf8, out);
         return out;
       }},
  };
  for (const auto& c : cases) {
    import(write(std::string(c.table) + ".csv", c.encode(text)), c.table);
    EXPECT_EQ(cells("col_1, col_2, col_3", c.table),
              (std::vector<std::vector<Cell>>{{"id", "name", "price"}, {"1", "日本語", "100"}, {"2", "ｶﾀｶﾅ", "200"}}))
        << c.table;
  }
}

// What a cell can hold is SQLite's text limit; here it is lowered so that a
// short line is too long. The rows before the line stay.
TEST_F(ImportTest, LineLongerThanACellFailsWithItsLineAndKeepsEarlierRows) {
  set_cell_limit(5000);
  const auto events = import(write("a.csv", numbered_lines(1, 1500) + std::string(6000, 'x') + "\nafter\n"));
  ASSERT_EQ(names_of(events), (std::vector<std::string>{"emit-first", "emit-error"}));
  EXPECT_EQ(events[1].payload["message"], line_too_long_text(1501, 5000));
  EXPECT_EQ(cells("col_1").size(), 1500u);
}

// The 2.5 GB case: one line of 100,000 commas among short lines.
TEST_F(ImportTest, LineWiderThanASheetFailsAtOnce) {
  std::string content = "a\n" + std::string(100000, ',') + "\n";
  for (int i = 0; i < 999; ++i) content += "a\n";
  const auto events = import(write("a.csv", content));
  ASSERT_EQ(names_of(events), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(events[0].payload["message"], "列が多すぎます: 2 行目のフィールドが 665 を超えています");
  EXPECT_EQ(cells("col_1"), (std::vector<std::vector<Cell>>{{"a"}}));
}

// Closing a sheet asks its import to stop, then drops the table under the
// lock, as invoke_remove does.
class ClosingImportTest : public ImportTest {
 protected:
  std::stop_source stop;
  std::shared_ptr<RecordingEventSink> sink = std::make_shared<RecordingEventSink>();
  std::promise<void> ended;
  std::future<void> ended_future = ended.get_future();
  std::thread worker;

  void start(const fs::path& path, const std::string& table = "Tsheet") {
    worker = std::thread([this, path, table, token = stop.get_token()] {
      run_import(db, sink, table, path.string(), token);
      ended.set_value();
    });
  }
  void close_sheet(const std::string& table = "Tsheet") {
    stop.request_stop();
    testing::sql(db, "DROP TABLE IF EXISTS \"" + table + "\"");
  }
  bool table_exists(const std::string& table = "Tsheet") {
    return testing::read_rows(db, "SELECT COUNT(*) FROM sqlite_schema WHERE name = '" + table + "'")[0][0] == "1";
  }
  // Waits until `done` holds, for at most 20 seconds.
  static bool wait_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  bool import_ended() { return ended_future.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
  void TearDown() override {
    if (worker.joinable()) worker.join();
  }
};

TEST_F(ClosingImportTest, SheetClosedBeforeItsTableIsMadeLeavesNoTable) {
  stop.request_stop();
  start(write("a.csv", numbered_lines(1, 10)));
  ASSERT_TRUE(import_ended());
  EXPECT_FALSE(table_exists());
  EXPECT_TRUE(sink->events().empty());
}

#if !defined(_WIN32)

// A file that never ends a line fails once the line is longer than a cell
// can hold, instead of filling the memory.
TEST_F(ImportTest, FileWithoutLineBreaksFailsAtTheCellLimit) {
  set_cell_limit(3000000);
  const auto events = import("/dev/zero");
  ASSERT_EQ(names_of(events), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(events[0].payload["message"], line_too_long_text(1, 3000000));
}

TEST_F(ClosingImportTest, EndlessFileStopsWhenItsSheetCloses) {
  for (const std::string endless : {"/dev/zero", "/dev/urandom"}) {
    stop = std::stop_source();
    ended = std::promise<void>();
    ended_future = ended.get_future();
    start(endless);
    ASSERT_TRUE(wait_until([&] { return table_exists(); })) << endless;
    close_sheet();
    ASSERT_TRUE(import_ended()) << endless;
    worker.join();
    EXPECT_FALSE(table_exists()) << endless;
    // Random bytes hold line breaks, so a first batch may be out before the
    // close; nothing is said after it.
    for (const RecordedEvent& event : sink->events()) EXPECT_EQ(event.name, "emit-first") << endless;
  }
}

class FifoImportTest : public ClosingImportTest {
 protected:
  fs::path fifo = dir / "fifo";
  void SetUp() override { ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); }
  void TearDown() override {
    // An import still waiting on the FIFO is let go: a writer that comes and
    // goes ends its input.
    if (ended_future.valid() && ended_future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    ClosingImportTest::TearDown();
  }
};

// Nobody ever writes: closing the sheet ends the import and its thread.
TEST_F(FifoImportTest, WithoutAWriterStopsWhenItsSheetCloses) {
  start(fifo);
  ASSERT_TRUE(wait_until([&] { return table_exists(); }));
  close_sheet();
  ASSERT_TRUE(import_ended());
  EXPECT_FALSE(table_exists());
  EXPECT_TRUE(sink->events().empty());
}

// A writer that comes after the import opened the FIFO, pauses, and closes
// it: the rows arrive as usual.
TEST_F(FifoImportTest, WithAWriterLoadsAsAFileDoes) {
  start(fifo);
  std::ofstream writer(fifo, std::ios::binary);
  writer << numbered_lines(1, 1500) << std::flush;
  ASSERT_TRUE(sink->wait_for("emit-first"));
  writer << numbered_lines(1501, 2500);
  writer.close();
  ASSERT_TRUE(import_ended());
  EXPECT_EQ(names_of(sink->events()), (std::vector<std::string>{"emit-first", "emit-open"}));
  EXPECT_EQ(cells("col_1").size(), 2500u);
}

// At the program's end imports are stopped too, but nobody drops their
// tables: what a database file holds of them stays.
TEST_F(FifoImportTest, StopWithoutClosingKeepsCommittedRows) {
  start(fifo);
  std::ofstream writer(fifo, std::ios::binary);
  writer << numbered_lines(1, 1500) << std::flush;
  ASSERT_TRUE(sink->wait_for("emit-first"));
  stop.request_stop();  // the writer is still there, and quiet
  ASSERT_TRUE(import_ended());
  EXPECT_EQ(names_of(sink->events()), (std::vector<std::string>{"emit-first"}));
  EXPECT_EQ(cells("col_1").size(), 1000u);
}

#if defined(__linux__)
// `sheetlark <(zcat file.gz)`: the path names a pipe whose writer is already there.
TEST_F(ImportTest, PipeGivenAsAPathLoads) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    const std::string text = numbered_lines(1, 1200);
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t put = ::write(ends[1], text.data() + at, text.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    ::close(ends[1]);
  });
  const auto events = import("/dev/fd/" + std::to_string(ends[0]));
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(names_of(events), (std::vector<std::string>{"emit-first", "emit-open"}));
  EXPECT_EQ(cells("col_1").size(), 1200u);
}
#endif

#endif

TEST_F(ImportTest, NewSheetHasItsColumnsTogetherAndEmptyRows) {
  auto sink = std::make_shared<RecordingEventSink>();
  run_new_sheet(db, sink, "Tnew", 3, 2);
  EXPECT_EQ(names_of(sink->events()), (std::vector<std::string>{"emit-open"}));
  EXPECT_EQ(column_names("Tnew"),
            (std::vector<std::string>{"id", "ordinal", "deleted_at", "col_1", "col_1_real", "col_1_date", "col_2",
                                      "col_2_real", "col_2_date", "col_3", "col_3_real", "col_3_date"}));
  EXPECT_EQ(cells("ordinal, col_1, col_3, col_3_real", "Tnew"),
            (std::vector<std::vector<Cell>>{{"1.0", "", "", {}}, {"2.0", "", "", {}}}));
  const auto indexes =
      testing::read_rows(db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Tnew'");
  EXPECT_EQ(indexes[0][0], "3");

  run_new_sheet(db, sink, "Tnone", 0, 2);
  EXPECT_EQ(cells("ordinal", "Tnone").size(), 2u);
  run_new_sheet(db, sink, "Tempty", 2, 0);
  EXPECT_TRUE(cells("ordinal", "Tempty").empty());

  auto failing = std::make_shared<RecordingEventSink>();
  run_new_sheet(db, failing, "Tnew", 1, 1);  // the table exists already
  ASSERT_EQ(names_of(failing->events()), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(failing->events()[0].payload["table"], "Tnew");
}

// The user reads these texts: Japanese, with SQLite's own words kept in parentheses.
TEST_F(ImportTest, FailureTextsAreJapaneseWithTheDatabaseDetailInParentheses) {
  import(write("first.csv", "1\n"), "Ttaken");
  const auto again = import(write("second.csv", "2\n"), "Ttaken");
  ASSERT_EQ(names_of(again), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(again[0].payload["message"], "シートを作成できませんでした (table \"Ttaken\" already exists)");

  auto sink = std::make_shared<RecordingEventSink>();
  run_new_sheet(db, sink, "Ttaken", 1, 1);
  ASSERT_EQ(names_of(sink->events()), (std::vector<std::string>{"emit-error"}));
  EXPECT_EQ(sink->events()[0].payload["message"], "シートを作成できませんでした (table \"Ttaken\" already exists)");
}

}  // namespace
}  // namespace sheetlark
