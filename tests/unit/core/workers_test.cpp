// Workers: what escapes a worker is reported instead of ending the process,
// a stop reaches the worker it is meant for, and stop_all joins everything.
#include "core/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <new>
#include <stdexcept>

namespace sheetlark {
namespace {

// A worker that throws does not end the process. Its failure callback gets a fixed message with
// the exception's text in parentheses, bad_alloc has wording of its own, and a worker started
// afterwards still runs.
TEST(Workers, WhatEscapesAWorkerIsReportedAndTheOthersGoOn) {
  Workers workers;
  std::promise<std::string> escaped_alloc, escaped_error;
  workers.start(
      "Ta", [](std::stop_token) { throw std::bad_alloc(); },
      [&](const std::string& what) { escaped_alloc.set_value(what); });
  workers.start(
      "Tb", [](std::stop_token) { throw std::runtime_error("disk on fire"); },
      [&](const std::string& what) { escaped_error.set_value(what); });
  EXPECT_EQ(escaped_alloc.get_future().get(), "メモリが不足しています (std::bad_alloc)");
  EXPECT_EQ(escaped_error.get_future().get(), "内部エラー (disk on fire)");
  std::atomic<bool> ran{false};
  workers.start(
      "Tc", [&](std::stop_token) { ran = true; }, [](const std::string&) {});
  // stop_all joins every worker, so ran is settled by the time it is read.
  workers.stop_all();
  EXPECT_TRUE(ran);
}

// request_stop reaches only Tclosed, and the loop waits up to about five seconds for it to finish.
// stop_all then stops and joins Topen, and a worker started after stop_all never runs.
TEST(Workers, StopReachesOnlyItsKeyAndStopAllJoinsTheRest) {
  Workers workers;
  std::atomic<int> stopped{0};
  auto wait_for_stop = [&](std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++stopped;
  };
  workers.start("Tclosed", wait_for_stop, [](const std::string&) {});
  workers.start("Topen", wait_for_stop, [](const std::string&) {});
  workers.request_stop("Tclosed");
  for (int i = 0; i < 5000 && stopped == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(stopped, 1);
  workers.stop_all();
  EXPECT_EQ(stopped, 2);
  // After stop_all nothing new starts.
  std::atomic<bool> ran{false};
  workers.start(
      "Tlate", [&](std::stop_token) { ran = true; }, [](const std::string&) {});
  workers.stop_all();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace sheetlark
