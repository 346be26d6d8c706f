// A page that leaves its count for later (countLater), and the count made on
// a worker afterwards: invoke_count reports through emit-count, ends with
// the plain statement's count, and stops when a newer count of the sheet
// starts or the UI cancels it. How the stretches add up to the plain count
// on random sheets is checked with the other page requests
// (page_equivalence_test.cpp).
#include <gtest/gtest.h>

#include <memory>

#include "../support/recording_event_sink.h"
#include "../support/sheet_fixture.h"
#include "invoke/handlers.h"
#include "invoke/page_request.h"
#include "query/match_counter.h"

namespace sheetlark {
namespace {

using testing::RecordingEventSink;

class CountCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3000 rows: "x7" in every 7th row's first column, numbers in the second.
    testing::make_table(manager, "Tsheet", 2);
    testing::sql(manager,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                 "INSERT INTO Tsheet (ordinal, col_1, col_2, col_2_real) "
                 "SELECT i, CASE WHEN i % 7 = 0 THEN 'x7 ' || i ELSE 'row ' || i END, i, i FROM n");
  }

  SelectArgs page(std::optional<std::string> search, std::vector<Filter> filters = {}) {
    SelectArgs args{"Tsheet", {"col_1", "col_2"}, 0, 100, {}, std::move(filters), std::move(search)};
    args.count_later = true;
    return args;
  }

  DbManager manager = testing::make_memory_db();
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  Workers workers;
  CommandContext context{manager, events, workers, {}};
};

TEST_F(CountCommand, APageLeavesOnlyTheCountsItCannotTellCheaply) {
  struct Case {
    const char* what;
    SelectArgs args;
    bool counted;
    std::int64_t matched;
  };
  const Case cases[] = {
      {"no condition: every live row", page(std::nullopt), true, 3000},
      {"a full page of a search", page("x7"), false, 0},
      {"a short page tells the count", page("x7 29"), true, 15},  // 294 and 2905 to 2996
      {"one range on an indexed column", page(std::nullopt, {{"col_2_real", ">", "'2500'"}}), true, 500},
      {"a condition no index answers", page(std::nullopt, {{"col_2", "LIKE", "'%5%'"}}), false, 0},
  };
  for (const Case& c : cases) {
    Result<OrderedJson> answer = invoke_select(context, c.args);
    ASSERT_TRUE(answer.ok()) << c.what << ": " << answer.error();
    if (c.counted) {
      EXPECT_EQ(answer.value()["matched"], c.matched) << c.what;
    } else {
      EXPECT_TRUE(answer.value()["matched"].is_null()) << c.what;
    }
    // Without countLater every answer carries its count.
    SelectArgs now = c.args;
    now.count_later.reset();
    Result<OrderedJson> counted = invoke_select(context, now);
    ASSERT_TRUE(counted.ok());
    EXPECT_TRUE(counted.value()["matched"].is_number()) << c.what;
  }
}

TEST_F(CountCommand, ReportsTheCountAsItGrowsAndEndsWithThePlainCount) {
  Result<OrderedJson> id = invoke_count(context, CountArgs{"Tsheet", {"col_1", "col_2"}, {}, "x7"});
  ASSERT_TRUE(id.ok()) << id.error();
  std::optional<OrderedJson> last;
  for (int i = 0; i < 200 && !(last && (*last)["done"] == true); ++i) {
    std::optional<std::vector<testing::RecordedEvent>> seen = events->wait_for_count(events->events().size() + 1);
    ASSERT_TRUE(seen.has_value()) << "no emit-count";
    last = seen->back().payload;
  }
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ((*last)["count"], id.value());
  EXPECT_EQ((*last)["table"], "Tsheet");
  EXPECT_EQ((*last)["matched"], 428);
  EXPECT_FALSE(last->contains("error"));
}

TEST_F(CountCommand, AFailureEndsTheCountWithItsReason) {
  Result<OrderedJson> id = invoke_count(context, CountArgs{"Tmissing", {"col_1"}, {}, "x"});
  ASSERT_TRUE(id.ok());
  std::optional<OrderedJson> event = events->wait_for(kCountEvent);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ((*event)["done"], true);
  EXPECT_NE((*event)["error"].get<std::string>().find("no such table"), std::string::npos) << event->dump();
  // A bad condition fails the call itself.
  EXPECT_FALSE(invoke_count(context, CountArgs{"Tsheet", {"col_1"}, {{"col_1", "GLOB", "'x'"}}, std::nullopt}).ok());
}

TEST(RunningCounts, ANewerCountOfTheSheetOrACancelStopsACount) {
  RunningCounts counts;
  const RunningCounts::Started first = counts.begin("Ta");
  const RunningCounts::Started other = counts.begin("Tb");
  const RunningCounts::Started second = counts.begin("Ta");
  EXPECT_TRUE(first.stop.stop_requested());
  EXPECT_FALSE(other.stop.stop_requested());
  EXPECT_FALSE(counts.cancel(first.id));  // already stopped
  EXPECT_TRUE(counts.cancel(second.id));
  EXPECT_TRUE(second.stop.stop_requested());
  counts.end(other.id);
  EXPECT_FALSE(counts.cancel(other.id));  // ended
}

// Between two stretches the sheet changes: rows added above the highest id
// are counted by the last stretch; any other change starts the count again,
// so it ends with the count of the sheet as it then is.
TEST_F(CountCommand, ChangesBetweenStretchesEndInThePlainCountOfTheNewSheet) {
  struct Case {
    const char* change;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"INSERT INTO Tsheet (ordinal, col_1) VALUES (4000, 'x7 new'), (4001, 'x7 newer')", 430},
      {"UPDATE Tsheet SET col_1 = 'gone' WHERE id = 7", 427},
      {"UPDATE Tsheet SET deleted_at = 1 WHERE id IN (14, 21)", 426},
      {"DELETE FROM Tsheet WHERE id = 28", 427},
  };
  for (const Case& c : cases) {
    if (&c != &cases[0]) SetUp();  // a fresh sheet
    Result<PageRequest> request = make_page_request(SelectArgs{"Tsheet", {"col_1"}, 0, 0, {}, {}, "x7"});
    ASSERT_TRUE(request.ok());
    bool changed = false;
    int reports = 0;
    std::int64_t final_count = -1;
    Status counted = count_matches(*manager.connection, *request, {}, [&](std::int64_t matched, bool done) {
      ++reports;
      if (!changed) {
        testing::sql(manager, c.change);
        changed = true;
      }
      if (done) final_count = matched;
    });
    ASSERT_TRUE(counted.ok()) << counted.error();
    EXPECT_GT(reports, 1) << c.change;
    EXPECT_EQ(final_count, c.expected) << c.change;
    testing::sql(manager, "DROP TABLE Tsheet");
  }
}

}  // namespace
}  // namespace sheetlark
