// The bridge's calls: database commands queue behind each other while
// commands that answer at once never wait behind them, and the user's own
// SQL can be stopped while it holds the connection.
#include "invoke/command_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "../support/sheet_fixture.h"

namespace sheetlark {
namespace {

using namespace std::chrono_literals;

// A statement that runs for minutes unless it is stopped.
constexpr const char* kEndlessQuery =
    R"({"query":"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000000) SELECT count(*) FROM n"})";

std::future<CommandOutcome> submit(CommandRunner& runner, std::string name, std::string body) {
  auto promise = std::make_shared<std::promise<CommandOutcome>>();
  auto answer = promise->get_future();
  runner.submit(std::move(name), std::move(body), [promise](CommandOutcome outcome) { promise->set_value(outcome); });
  return answer;
}

TEST(CommandRunner, CommandsThatAnswerAtOnceDoNotWaitBehindTheDatabase) {
  testing::CommandFixture fixture;
  CommandRunner runner(fixture.context);
  auto endless = submit(runner, "invoke_query_console", kEndlessQuery);
  auto queued = submit(runner, "invoke_info", R"({"table":"Tnone"})");
  // While the console holds the connection, start-up data still answers.
  auto init = submit(runner, "invoke_init", "{}");
  ASSERT_EQ(init.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(init.get().status, CommandStatus::failed);
  EXPECT_EQ(queued.wait_for(50ms), std::future_status::timeout);

  // Stopping the user's SQL fails it as interrupted; the queue moves on.
  for (int i = 0; i < 12000 && !interrupt_user_sql(*fixture.manager.connection); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(endless.wait_for(60s), std::future_status::ready);
  const CommandOutcome stopped = endless.get();
  EXPECT_EQ(stopped.status, CommandStatus::failed);
  EXPECT_EQ(stopped.json, "\"interrupted\"");
  ASSERT_EQ(queued.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(queued.get().json, "\"no such table: Tnone\"");
}

// The stop command answers on the at-once queue while the console's
// statement holds the connection, and the statement fails as interrupted.
TEST(CommandRunner, TheStopCommandAnswersAtOnceAndStopsTheConsole) {
  testing::CommandFixture fixture;
  CommandRunner runner(fixture.context);
  EXPECT_EQ(submit(runner, "invoke_interrupt_query", "").get().json, "false");
  auto endless = submit(runner, "invoke_query_console", kEndlessQuery);
  // Until the statement has started there is nothing to stop; each answer comes at once all the same.
  std::string stopped = "false";
  for (int i = 0; i < 12000 && stopped == "false"; ++i) {
    auto answer = submit(runner, "invoke_interrupt_query", "{}");
    ASSERT_EQ(answer.wait_for(60s), std::future_status::ready);
    stopped = answer.get().json;
    if (stopped == "false") std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(stopped, "true");
  ASSERT_EQ(endless.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(endless.get().json, "\"interrupted\"");
  // The connection is free again: the next console statement runs to its end.
  EXPECT_EQ(submit(runner, "invoke_query_console", R"({"query":"SELECT 7"})").get().json, R"([["7"]])");
}

// An interrupt reaches only the user's SQL: with none running it does
// nothing, so an import's batch or a page query is never stopped by it.
TEST(CommandRunner, InterruptWithoutUserSqlDoesNothing) {
  testing::CommandFixture fixture;
  testing::make_sheet(fixture.manager, "Tsheet001", 1, {{"a"}});
  EXPECT_FALSE(interrupt_user_sql(*fixture.manager.connection));
  EXPECT_EQ(run_command("invoke_info", R"({"table":"Tsheet001"})", fixture.context).status, CommandStatus::ok);
}

TEST(CommandRunner, StopFinishesTheRunningCallAndDropsTheQueued) {
  testing::CommandFixture fixture;
  auto runner = std::make_unique<CommandRunner>(fixture.context);
  auto endless = submit(*runner, "invoke_query_console", kEndlessQuery);
  // The endless statement holds the connection once its queue has taken it (on a busy machine the queue's
  // thread may take a while to get there; a stop before that would drop the statement instead).
  const auto give_up = std::chrono::steady_clock::now() + 120s;
  while (ConnectionLock(*fixture.manager.connection, std::try_to_lock).held()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the console's statement never took the connection";
    std::this_thread::sleep_for(5ms);
  }
  // The queued call's reply goes when its task does: run, or dropped by the stop.
  struct GoneSignal {
    std::promise<void> gone;
    ~GoneSignal() { gone.set_value(); }
  };
  auto signal = std::make_shared<GoneSignal>();
  auto queued_gone = signal->gone.get_future();
  bool dropped_replied = false;
  runner->submit("invoke_info", R"({"table":"T"})",
                 [&, signal = std::move(signal)](CommandOutcome) { dropped_replied = true; });
  std::thread stopper([&] { runner->stop(); });
  // Only once the stop has dropped the queued call is the running one stopped, so it cannot run in between.
  ASSERT_EQ(queued_gone.wait_for(120s), std::future_status::ready);
  EXPECT_TRUE(interrupt_user_sql(*fixture.manager.connection));
  stopper.join();
  EXPECT_EQ(endless.get().json, "\"interrupted\"");
  EXPECT_FALSE(dropped_replied);
}

}  // namespace
}  // namespace sheetlark
