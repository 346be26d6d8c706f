// Everything that shares the connection at once: several imports, page
// queries and info polls on the sheets while they load, an export, storage
// switches to a file and back, and a sheet closed while it loads. Run under
// ThreadSanitizer (the tsan preset) this guards the connection lock's rules;
// in every build it checks that all of it ends with complete, usable sheets.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "../support/recording_event_sink.h"
#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "invoke/commands.h"

namespace sheetlark {
namespace {

std::string csv_lines(int rows, int seed) {
  std::string text;
  for (int i = 1; i <= rows; ++i) {
    text += std::to_string(i * seed) + ",name " + std::to_string(i) + ",2024-01-" + std::to_string(1 + i % 28) + "," +
            std::to_string(i % 7) + "." + std::to_string(i % 10) + "\n";
  }
  return text;
}

TEST(ConnectionStress, ImportsQueriesExportAndSwitchesAtOnce) {
  const auto dir = testing::scratch_dir("stress");
  DbManager manager = testing::make_memory_db();
  Workers workers;
  auto events = std::make_shared<testing::RecordingEventSink>();
  CommandContext context{manager, events, workers, {}};

  constexpr int kRows = 6000;
  std::vector<std::string> tables;
  for (int i = 0; i < 4; ++i) {
    const auto path = dir / ("file" + std::to_string(i) + ".csv");
    std::ofstream(path, std::ios::binary) << csv_lines(kRows, i + 1);
    const CommandOutcome opened = run_command("invoke_open", OrderedJson{{"file", path.string()}}.dump(), context);
    ASSERT_EQ(opened.status, CommandStatus::ok);
    tables.push_back(OrderedJson::parse(opened.json).get<std::string>());
  }
  // One more sheet, closed while it loads.
  const auto closed_path = dir / "closed.csv";
  std::ofstream(closed_path, std::ios::binary) << csv_lines(50000, 9);
  const std::string closed =
      OrderedJson::parse(run_command("invoke_open", OrderedJson{{"file", closed_path.string()}}.dump(), context).json)
          .get<std::string>();

  std::atomic<bool> done{false};
  auto poll = [&](const std::string& table, bool sorted) {
    while (!done) {
      OrderedJson select = {{"table", table},
                            {"columns", {"col_1", "col_2"}},
                            {"offset", 1000},
                            {"limit", 100},
                            {"order", sorted ? OrderedJson{{"col_1_real", "desc"}} : OrderedJson::object()},
                            {"filters", OrderedJson::array()}};
      (void)run_command("invoke_select", select.dump(), context);
      (void)run_command("invoke_info", OrderedJson{{"table", table}}.dump(), context);
    }
  };
  std::vector<std::thread> pollers;
  pollers.emplace_back(poll, tables[0], false);
  pollers.emplace_back(poll, tables[1], true);

  std::thread closer([&] { (void)run_command("invoke_remove", OrderedJson{{"table", closed}}.dump(), context); });
  std::thread switcher([&] {
    const std::string file = (dir / "switched.sqlite").string();
    EXPECT_EQ(run_command("invoke_to_file_base", OrderedJson{{"file", file}}.dump(), context).status,
              CommandStatus::ok);
    EXPECT_EQ(run_command("invoke_to_memory_base", "{}", context).status, CommandStatus::ok);
  });
  const OrderedJson export_args = {{"filename", (dir / "out.csv").string()},
                                   {"table", tables[2]},
                                   {"columns", {"col_1"}},
                                   {"limit", 0},
                                   {"offset", 0},
                                   {"all", true}};
  EXPECT_EQ(run_command("invoke_export", export_args.dump(), context).status, CommandStatus::ok);

  // Every import ends with emit-open; the export with emit-finish or, if it
  // ran before its sheet existed, emit-error.
  auto opened_all = [&] {
    int open = 0;
    bool exported = false;
    for (const auto& event : events->events()) {
      if (event.name == "emit-open") ++open;
      if (event.name == "emit-finish" || (event.name == "emit-error" && event.payload.contains("file"))) {
        exported = true;
      }
    }
    return open >= 4 && exported;
  };
  for (int i = 0; i < 600 && !opened_all(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  done = true;
  for (auto& t : pollers) t.join();
  closer.join();
  switcher.join();
  ASSERT_TRUE(opened_all());

  for (const auto& event : events->events()) {
    if (event.name == "emit-error") {
      // Only the export may fail (it can run before its sheet's table exists).
      EXPECT_TRUE(event.payload.contains("file")) << event.payload.dump();
    }
  }
  for (const std::string& table : tables) {
    const auto info =
        OrderedJson::parse(run_command("invoke_info", OrderedJson{{"table", table}}.dump(), context).json);
    EXPECT_EQ(info["total"], kRows) << table;
  }
  EXPECT_EQ(testing::read_rows(manager, "PRAGMA integrity_check")[0][0], "ok");
  workers.stop_all();
}

}  // namespace
}  // namespace sheetlark
