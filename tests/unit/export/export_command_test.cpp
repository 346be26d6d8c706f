// invoke_export end to end: arguments as the export dialog sends them, the
// bytes of the written file, and the event that ends the wait in the UI.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "../support/recording_event_sink.h"
#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "invoke/commands.h"

namespace sheetlark {
namespace {

using testing::make_memory_db;
using testing::make_sheet;
using testing::RecordedEvent;
using testing::RecordingEventSink;
using testing::Rows;

// The UTF-8 byte order mark, which starts a file whenever a BOM is written.
const std::string kBom = "\xEF\xBB\xBF";

// Reads the whole file as raw bytes; binary mode keeps CR LF exactly as it was written.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits CSV text the way RFC 4180 reads it (quoted fields may hold commas,
// quotes doubled, CR and LF), with CR LF or LF ending a record.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  // A quote opens a quoted field that runs to the next lone quote, and a doubled quote inside it
  // becomes one. For example, "a""b",c reads as the fields a"b and c.
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else if (text[i] == '"') {
          ++i;
          break;
        } else {
          field.push_back(text[i]);
        }
      }
    } else if (text[i] == ',') {
      record.push_back(std::move(field));
      field.clear();
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      // CR LF counts as a single ending, and so does a lone CR or LF. Only an ending pushes a
      // record, so text after the last ending is dropped, and empty text gives no records.
      i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else {
      field.push_back(text[i++]);
    }
  }
  return records;
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::scratch_dir("export");
    file = (dir / "out.csv").string();
  }

  // Runs invoke_export with `args` (filename and table filled in unless
  // given) and waits for the worker's event.
  RecordedEvent run_export(OrderedJson args, const std::string& table = "Tsheet001") {
    // A fresh sink for each run, so that the single event expected belongs to this run.
    auto sink = std::make_shared<RecordingEventSink>();
    CommandContext context{manager, sink, workers, {}};
    // Defaults fill only the keys the caller left out: the file, the table, the columns col_1 and
    // col_2, and limit and offset 0.
    if (!args.contains("filename")) args["filename"] = file;
    if (!args.contains("table")) args["table"] = table;
    if (!args.contains("columns")) args["columns"] = {"col_1", "col_2"};
    if (!args.contains("limit")) args["limit"] = 0;
    if (!args.contains("offset")) args["offset"] = 0;
    // The command answers ok with null at once. The export itself runs on a worker and reports
    // through the sink.
    CommandOutcome outcome = run_command("invoke_export", args.dump(), context);
    EXPECT_EQ(outcome.status, CommandStatus::ok);
    EXPECT_EQ(outcome.json, "null");
    // When no event arrives, an empty RecordedEvent is returned, so callers fail on its name
    // instead of reading a missing event.
    auto events = sink->wait_for_count(1);
    if (!events) {
      ADD_FAILURE() << "no event from the export worker";
      return {};
    }
    EXPECT_EQ(events->size(), 1u);
    return events->front();
  }
  // A successful export sends emit-finish with a null payload, and the file is then read back
  // whole.
  std::string exported(OrderedJson args) {
    RecordedEvent event = run_export(std::move(args));
    EXPECT_EQ(event.name, "emit-finish") << event.payload.dump();
    EXPECT_TRUE(event.payload.is_null());
    return read_file(file);
  }

  DbManager manager = make_memory_db();
  Workers workers;
  std::filesystem::path dir;
  std::string file;
};

struct FormCase {
  const char* what;
  OrderedJson args;
  std::string bytes;
};

// Each case sends only the keys it names, and the defaults are a BOM, every field quoted and CR
// LF. A line ending arrives as the dialog's escaped text such as \n, and one that is not
// recognised falls back to CR LF. Shift-JIS with a hyphen is known, but Shift_JIS with an
// underscore is not and gives UTF-8 without a BOM. EUC-JP never writes a BOM, even when bom is
// true, and an empty column list writes only one line ending per row.
TEST_F(ExportCommand, EncodingBomLineEndingAndQuoting) {
  make_sheet(manager, "Tsheet001", 2, {{"a", "b"}, {"c", "d"}});
  const FormCase cases[] = {
      {"defaults", OrderedJson::object(), kBom + "\"a\",\"b\"\r\n\"c\",\"d\"\r\n"},
      {"no quotes, LF", {{"quoteAll", false}, {"lineEnding", "\\n"}}, kBom + "a,b\nc,d\n"},
      {"CR", {{"quoteAll", false}, {"lineEnding", "\\r"}}, kBom + "a,b\rc,d\r"},
      {"CR LF as the dialog sends it", {{"quoteAll", false}, {"lineEnding", "\\r\\n"}}, kBom + "a,b\r\nc,d\r\n"},
      {"unknown line ending", {{"quoteAll", false}, {"lineEnding", "LF"}}, kBom + "a,b\r\nc,d\r\n"},
      {"nulls mean absent",
       {{"quoteAll", nullptr}, {"bom", nullptr}, {"encoding", nullptr}},
       kBom + "\"a\",\"b\"\r\n\"c\",\"d\"\r\n"},
      {"bom false", {{"bom", false}, {"quoteAll", false}}, "a,b\r\nc,d\r\n"},
      {"utf-8 in lower case", {{"encoding", "utf-8"}, {"quoteAll", false}}, kBom + "a,b\r\nc,d\r\n"},
      {"unknown name: UTF-8 without BOM", {{"encoding", "Shift_JIS"}, {"quoteAll", false}}, "a,b\r\nc,d\r\n"},
      {"EUC-JP never has a BOM", {{"encoding", "EUC-JP"}, {"bom", true}, {"quoteAll", false}}, "a,b\r\nc,d\r\n"},
      {"Shift-JIS never has a BOM", {{"encoding", "Shift-JIS"}, {"quoteAll", false}}, "a,b\r\nc,d\r\n"},
      {"columns in the order given",
       {{"columns", {"col_2", "col_1"}}, {"bom", false}, {"quoteAll", false}},
       "b,a\r\nd,c\r\n"},
      {"no columns: one line ending per row", {{"columns", OrderedJson::array()}, {"bom", false}}, "\r\n\r\n"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(exported(c.args), c.bytes);
  }
}

// Characters the target encoding cannot hold are written as decimal references, such as &#128512;
// for U+1F600, while UTF-8 keeps the stored bytes.
TEST_F(ExportCommand, JapaneseEncodingsWithReferencesForUnmappableCharacters) {
  // あ ① ｱ ¥ U+2212 U+1F600
  const std::string text = "\xE3\x81\x82\xE2\x91\xA0\xEF\xBD\xB1\xC2\xA5\xE2\x88\x92\xF0\x9F\x98\x80";
  make_sheet(manager, "Tsheet001", 2, {{text, "x"}});
  const FormCase cases[] = {
      {"Shift_JIS", {{"encoding", "Shift-JIS"}}, "\"\x82\xA0\x87\x40\xB1\x5C\x81\x7C&#128512;\",\"x\"\r\n"},
      {"EUC-JP", {{"encoding", "EUC-JP"}}, "\"\xA4\xA2\xAD\xA1\x8E\xB1\x5C\xA1\xDD&#128512;\",\"x\"\r\n"},
      {"UTF-8 as stored", {{"encoding", "UTF-8"}}, kBom + "\"" + text + "\",\"x\"\r\n"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(exported(c.args), c.bytes);
  }
}

// An empty string and a NULL cell both become an empty field, quoted as "" by default and bare
// when quoteAll is false.
TEST_F(ExportCommand, EmptyAndNullValues) {
  make_sheet(manager, "Tsheet001", 3, {{"", std::nullopt, "z"}});
  EXPECT_EQ(exported({{"columns", {"col_1", "col_2", "col_3"}}, {"bom", false}}), "\"\",\"\",\"z\"\r\n");
  EXPECT_EQ(exported({{"columns", {"col_1", "col_2", "col_3"}}, {"bom", false}, {"quoteAll", false}}), ",,z\r\n");
}

// Fields holding commas, quotes, CR, LF and spaces are written and parsed back, with and without
// quoteAll, and must match cell for cell. This means the writer quotes wherever it is needed even
// when quoteAll is off.
TEST_F(ExportCommand, AwkwardValuesReadBackAsTheSameFields) {
  const Rows rows = {{",", "\""}, {"a\r\nb", "\r"}, {"x\"y,z", ""}, {"  padded ", "line\nbreak"}};
  make_sheet(manager, "Tsheet001", 2, rows);
  for (bool quote_all : {true, false}) {
    SCOPED_TRACE(quote_all);
    const auto records = read_csv(exported({{"quoteAll", quote_all}, {"bom", false}}));
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(records[r], (std::vector<std::string>{*rows[r][0], *rows[r][1]}));
    }
  }
}

// With escapeNewline, each CR LF, lone CR and lone LF becomes the two characters backslash and n,
// so the field needs no quotes. Without it, the raw line breaks are kept inside quotes.
TEST_F(ExportCommand, EscapeNewlineWritesBackslashN) {
  make_sheet(manager, "Tsheet001", 2, {{"l1\r\nl2\rl3\nl4", "plain"}});
  EXPECT_EQ(exported({{"escapeNewline", true}, {"quoteAll", false}, {"bom", false}}), "l1\\nl2\\nl3\\nl4,plain\r\n");
  EXPECT_EQ(exported({{"escapeNewline", false}, {"quoteAll", false}, {"bom", false}}),
            "\"l1\r\nl2\rl3\nl4\",plain\r\n");
}

TEST_F(ExportCommand, RowsAreTheLivePageInSheetOrder) {
  Rows rows;
  for (int i = 1; i <= 400; ++i) rows.push_back({std::to_string(i), std::nullopt});
  // Row i starts with ordinal i. After the updates below, rows 4 and 5b share ordinal 3.5, row 300
  // moves to 0.5 and row 2 is soft-deleted, so sheet order begins 300, 1, 3, 4, 5b, 6 and 399 rows
  // are live.
  make_sheet(manager, "Tsheet001", 2, rows);
  // Row 5 moves before row 4 with an equal ordinal (the lower id comes first);
  // row 2 is deleted.
  testing::sql(manager, "UPDATE Tsheet001 SET ordinal = 3.5 WHERE ordinal IN (4, 5)");
  testing::sql(manager, "UPDATE Tsheet001 SET ordinal = 3.5, col_1 = '5b' WHERE col_1 = '5'");
  testing::sql(manager, "UPDATE Tsheet001 SET ordinal = 0.5 WHERE col_1 = '300'");
  testing::sql(manager, "UPDATE Tsheet001 SET deleted_at = 1700000000 WHERE col_1 = '2'");
  auto lines = [&](OrderedJson args) {
    args["columns"] = {"col_1"};
    args["quoteAll"] = false;
    args["bom"] = false;
    args["lineEnding"] = "\\n";
    std::vector<std::string> out;
    for (auto& record : read_csv(exported(args))) out.push_back(record[0]);
    return out;
  };
  // With all set, limit 3 is ignored and every live row is written.
  const auto everything = lines({{"all", true}, {"limit", 3}});
  ASSERT_EQ(everything.size(), 399u);
  EXPECT_EQ(std::vector<std::string>(everything.begin(), everything.begin() + 6),
            (std::vector<std::string>{"300", "1", "3", "4", "5b", "6"}));
  // A limit of 0 writes every row whatever the offset, the same result as all.
  EXPECT_EQ(lines({{"limit", 0}, {"offset", 50}}), everything);

  // A page skips offset rows and then takes limit rows, in sheet order.
  const auto page = lines({{"limit", 100}, {"offset", 200}});
  EXPECT_EQ(page, std::vector<std::string>(everything.begin() + 200, everything.begin() + 300));
  // Offset 397 of 399 rows with limit 5 leaves only the last 2.
  EXPECT_EQ(lines({{"limit", 5}, {"offset", 397}}), std::vector<std::string>(everything.end() - 2, everything.end()));
}

// With all off the file holds the page the view shows: its sort, filters and
// search, as invoke_select gives that page; with all on, every live row in
// the sheet's order, whatever the view shows.
TEST_F(ExportCommand, ThePageOfASortedFilteredViewOrEveryRow) {
  Rows rows;
  // Row i has col_1 equal to i mod 7 and col_2 "odd" or "even" by i, so row 17, for example, has 3
  // and odd.
  for (int i = 1; i <= 40; ++i) rows.push_back({std::to_string(i % 7), i % 2 ? "odd" : "even"});
  make_sheet(manager, "Tsheet001", 2, rows);
  // col_1_real holds the numeric value of col_1, and that is what the view sorts by.
  testing::sql(manager, "UPDATE Tsheet001 SET col_1_real = CAST(col_1 AS REAL)");
  testing::sql(manager, "UPDATE Tsheet001 SET deleted_at = 1 WHERE ordinal = 3");
  OrderedJson view = OrderedJson::object();
  view["order"] = OrderedJson::object({{"col_1_real", "desc"}});
  view["filters"] =
      OrderedJson::array({OrderedJson::object({{"column", "col_2"}, {"operator", "="}, {"value", "'odd'"}})});
  view["search"] = "3";
  auto lines = [&](OrderedJson args) {
    args["columns"] = {"col_1", "col_2"};
    args["quoteAll"] = false;
    args["bom"] = false;
    args["lineEnding"] = "\\n";
    return exported(args);
  };
  // What the page query answers for the same page.
  Workers page_workers;
  // No event sink is given, since invoke_select answers directly in its outcome.
  CommandContext context{manager, nullptr, page_workers, {}};
  OrderedJson select = view;
  select["table"] = "Tsheet001";
  select["columns"] = {"col_1", "col_2"};
  select["offset"] = 1;
  select["limit"] = 2;
  const CommandOutcome page = run_command("invoke_select", select.dump(), context);
  ASSERT_EQ(page.status, CommandStatus::ok) << page.json;
  std::string expected;
  const OrderedJson answer = OrderedJson::parse(page.json);
  for (const auto& row : answer["data"]) {
    expected += row[0].get<std::string>() + "," + row[1].get<std::string>() + "\n";
  }
  EXPECT_EQ(expected, "3,odd\n") << page.json;  // rows 17 and 31 (3 is deleted); ties go by id
  OrderedJson second_page = view;
  second_page["offset"] = 1;
  second_page["limit"] = 2;
  EXPECT_EQ(lines(second_page), expected);

  // With all set, the view's sort, filters and search are ignored: all 39 live rows come out in
  // sheet order, starting with rows 1 and 2.
  OrderedJson everything = view;
  everything["all"] = true;
  everything["limit"] = 2;
  const std::string all = lines(everything);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 39);
  EXPECT_EQ(all.substr(0, 13), "1,odd\n2,even\n");

  // The view's conditions are checked as a page request's are, before any file.
  OrderedJson bad = view;
  // An operator that a page request does not accept is refused by the command itself as
  // bad_argument, before any worker starts.
  bad["filters"] =
      OrderedJson::array({OrderedJson::object({{"column", "col_2"}, {"operator", "; DROP"}, {"value", "'x'"}})});
  bad["filename"] = file;
  bad["table"] = "Tsheet001";
  bad["columns"] = {"col_1"};
  bad["limit"] = 0;
  bad["offset"] = 0;
  const CommandOutcome refused = run_command("invoke_export", bad.dump(), context);
  EXPECT_EQ(refused.status, CommandStatus::failed);
  EXPECT_EQ(refused.error_kind, ErrorKind::bad_argument);
}

// A sheet whose first line became its header row writes that line first,
// whatever rows follow (the page of a sorted view, every row, or none), so a
// file read and written keeps its column names.
TEST_F(ExportCommand, HeaderRowIsTheFirstLine) {
  // Setting deleted_at to the text 'header' on the first row marks that row as the header. It is
  // written first, cut to the requested columns, even when the search matches no rows.
  make_sheet(manager, "Tsheet001", 2, {{"name", "price"}, {"pear", "80"}, {"apple", "120"}});
  testing::sql(manager, "UPDATE Tsheet001 SET deleted_at = 'header' WHERE ordinal = 1");
  const OrderedJson plain = {{"quoteAll", false}, {"bom", false}, {"lineEnding", "\\n"}};
  struct Case {
    const char* what;
    OrderedJson args;
    std::string bytes;
  };
  const Case cases[] = {
      {"every row", {{"all", true}}, "name,price\npear,80\napple,120\n"},
      {"the page of a sorted view", {{"limit", 1}, {"order", {{"col_1", "asc"}}}}, "name,price\napple,120\n"},
      {"the shown columns only", {{"all", true}, {"columns", {"col_2"}}}, "price\n80\n120\n"},
      {"no matching rows", {{"limit", 10}, {"search", "fig"}}, "name,price\n"},
  };
  for (const Case& c : cases) {
    OrderedJson args = plain;
    // update merges each case's keys over the plain formatting options.
    args.update(c.args);
    EXPECT_EQ(exported(args), c.bytes) << c.what;
  }
}

// With no live rows, the file holds only what comes before the rows: the BOM for UTF-8 and nothing
// at all for EUC-JP, and the worker still sends emit-finish.
TEST_F(ExportCommand, SheetWithoutLiveRowsStillFinishes) {
  make_sheet(manager, "Tsheet001", 2, {{"gone", "too"}});
  testing::sql(manager, "UPDATE Tsheet001 SET deleted_at = 1");
  EXPECT_EQ(exported(OrderedJson::object()), kBom);
  EXPECT_EQ(exported({{"encoding", "EUC-JP"}}), "");
}

// None of the existing 10000 bytes may remain after the new content, so the file is truncated
// rather than written over in place.
TEST_F(ExportCommand, ExistingFileIsOverwritten) {
  make_sheet(manager, "Tsheet001", 2, {{"a", "b"}});
  std::ofstream(file) << std::string(10000, 'x');
  EXPECT_EQ(exported({{"quoteAll", false}, {"bom", false}}), "a,b\r\n");
}

// A failed export sends emit-error naming the file, leaves what it had written
// and gives the lock back.
TEST_F(ExportCommand, FailuresAreReportedAndReleaseTheLock) {
  // Each case checks that the event names the file and that its message starts as expected, and
  // then that the lock is free and not poisoned. Where the file exists, it keeps what was written
  // before the failure: the BOM for a missing table or column, and the first row when row two
  // holds a blob.
  make_sheet(manager, "Tsheet001", 2, {{"a", "b"}});
  make_sheet(manager, "Tblob0001", 1, {{"fine"}, {"blob"}});
  // x'00FF' stores a blob, which the export refuses when it reaches that cell.
  testing::sql(manager, "UPDATE Tblob0001 SET col_1 = x'00FF' WHERE ordinal = 2");
  struct FailureCase {
    const char* what;
    OrderedJson args;
    std::string message;     // the start of the message
    std::string file_bytes;  // what stays in the file
  };
  const std::string missing_dir = (dir / "no such dir" / "out.csv").string();
  const FailureCase cases[] = {
      {"directory missing", {{"filename", missing_dir}}, "cannot create the file", ""},
      {"table gone", {{"table", "Tgone0001"}}, "no such table: Tgone0001", kBom},
      {"column gone", {{"columns", {"col_1", "col_9"}}}, "no such column: Tsheet001.col_9", kBom},
      {"blob in a cell",
       {{"table", "Tblob0001"}, {"columns", {"col_1"}}, {"bom", false}},
       "Invalid column type Blob at index: 0, name: col_1",
       "\"fine\"\r\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedEvent event = run_export(c.args);
    EXPECT_EQ(event.name, "emit-error");
    // Falls back to the fixture's file when the case gives no filename.
    const std::string path = c.args.value("filename", file);
    EXPECT_EQ(event.payload.value("file", ""), path);
    EXPECT_EQ(event.payload.value("message", "").rfind(c.message, 0), 0u) << event.payload.dump();
    // try_to_lock does not wait, so a lock still held by the worker would show as not held.
    ConnectionLock lock(*manager.connection, std::try_to_lock);
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lock.poisoned());
    if (std::filesystem::exists(path)) {
      EXPECT_EQ(read_file(path), c.file_bytes);
    }
  }
}

TEST_F(ExportCommand, FullDiskIsReported) {
  // /dev/full opens normally but fails every write with ENOSPC, so the path for write errors runs.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  make_sheet(manager, "Tsheet001", 2, {{"a", "b"}});
  RecordedEvent event = run_export({{"filename", "/dev/full"}});
  EXPECT_EQ(event.name, "emit-error");
  EXPECT_EQ(event.payload.value("message", ""), "cannot write the file: No space left on device");
}

}  // namespace
}  // namespace sheetlark
