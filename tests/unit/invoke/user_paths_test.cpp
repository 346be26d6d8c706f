// Paths cross the command interface as UTF-8 text. Folder and file names
// outside ASCII (Japanese above all) and characters that mean something in a
// URI must reach the file system exactly as the user chose them, in each of
// the three places the core touches a user's file: an import, an export and a
// storage switch. On Windows a path taken for ANSI text, or a database name
// taken for a URI, makes a different file (or none) instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "../support/recording_event_sink.h"
#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "core/file_path.h"
#include "invoke/commands.h"

namespace sheetlark {
namespace {

namespace fs = std::filesystem;

// Two lines in Shift_JIS: 名前,値 / 山田,1, each ending in CR LF.
const std::string kShiftJisCsv =
    "\x96\xBC\x91O,\x92l\r\n\x8ER\x93"
    "c,1\r\n";

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<fs::path> names_in(const fs::path& folder) {
  std::set<fs::path> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

struct NameCase {
  const char* what;
  const char8_t* folder;  // made under the test's scratch folder
  const char8_t* csv;
  const char8_t* exported;
  const char8_t* database;
};

class UserPaths : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    folder = testing::scratch_dir("user_paths") / fs::path(GetParam().folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // Back to memory, so the database file is closed before the next test.
    EXPECT_EQ(run_command("invoke_to_memory_base", "{}", context).status, CommandStatus::ok);
  }

  // Runs `command` and waits for the worker's event `event`; its payload.
  OrderedJson run_worker(const std::string& command, const OrderedJson& args, const std::string& event) {
    const std::size_t before = events->events().size();
    const CommandOutcome outcome = run_command(command, args.dump(), context);
    EXPECT_EQ(outcome.status, CommandStatus::ok) << outcome.json;
    const auto arrived = events->wait_for_count(before + 1);
    if (!arrived) {
      ADD_FAILURE() << command << ": no event";
      return nullptr;
    }
    const testing::RecordedEvent& last = arrived->back();
    EXPECT_EQ(last.name, event) << last.payload.dump();
    return last.payload;
  }

  fs::path folder;
  DbManager manager = testing::make_memory_db();
  Workers workers;
  std::shared_ptr<testing::RecordingEventSink> events = std::make_shared<testing::RecordingEventSink>();
  CommandContext context{manager, events, workers, {}};
};

TEST_P(UserPaths, ImportExportAndStorageSwitchUseTheNamedFiles) {
  const NameCase& names = GetParam();
  const fs::path csv = folder / fs::path(names.csv);
  std::ofstream(csv, std::ios::binary) << kShiftJisCsv;

  const CommandOutcome opened = run_command("invoke_open", OrderedJson{{"file", utf8_from_path(csv)}}.dump(), context);
  ASSERT_EQ(opened.status, CommandStatus::ok) << opened.json;
  const std::string table = OrderedJson::parse(opened.json).get<std::string>();
  ASSERT_EQ(events->wait_for("emit-open"), OrderedJson(table))
      << (events->events().empty() ? "" : events->events().back().payload.dump());
  EXPECT_EQ(testing::read_rows(manager, "SELECT col_1, col_2 FROM \"" + table + "\" ORDER BY ordinal"),
            (std::vector<std::vector<std::string>>{{"名前", "値"}, {"山田", "1"}}));

  // Written back in Shift_JIS with CR LF, the file is the one that was read.
  const fs::path exported = folder / fs::path(names.exported);
  const OrderedJson export_args = {{"filename", utf8_from_path(exported)},
                                   {"table", table},
                                   {"columns", {"col_1", "col_2"}},
                                   {"limit", 0},
                                   {"offset", 0},
                                   {"encoding", "Shift-JIS"},
                                   {"lineEnding", "\\r\\n"},
                                   {"quoteAll", false},
                                   {"all", true}};
  run_worker("invoke_export", export_args, "emit-finish");
  EXPECT_EQ(read_bytes(exported), kShiftJisCsv);

  const fs::path database = folder / fs::path(names.database);
  const CommandOutcome switched =
      run_command("invoke_to_file_base", OrderedJson{{"file", utf8_from_path(database)}}.dump(), context);
  ASSERT_EQ(switched.status, CommandStatus::ok) << switched.json;
  // Exactly the three named files, and no other name made from a misread path.
  std::set<fs::path> expected = {fs::path(names.csv), fs::path(names.exported), fs::path(names.database)};
  std::set<fs::path> found = names_in(folder);
  // SQLite may keep a journal beside the database while it is open.
  std::erase_if(found, [&](const fs::path& name) {
    return name.u8string().starts_with(fs::path(names.database).u8string() + u8"-");
  });
  EXPECT_EQ(found, expected);

  // The file holds the sheet, read through a connection of its own.
  Result<SqliteDb> reopened = open_database(sqlite_file_uri(database));
  ASSERT_TRUE(reopened) << reopened.error();
  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reopened->get(), ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &raw, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(reopened->get());
  Statement count(raw);
  ASSERT_EQ(sqlite3_step(count.get()), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count.get(), 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Names, UserPaths,
                         ::testing::Values(NameCase{"Japanese", u8"売上データ/２０２４年度 集計", u8"顧客一覧.csv",
                                                    u8"顧客一覧_出力.csv", u8"シート.sqlite"},
                                           // '%', '#' and '&' are allowed in names on every platform, and mean
                                           // something in a URI; a space is written %20 in one.
                                           NameCase{"URI characters", u8"100% #1 & co", u8"a%41 b#c.csv",
                                                    u8"out;x=1.csv", u8"db%3F#x.sqlite"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           std::string name = info.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace sheetlark
