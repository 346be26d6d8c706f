// An EventSink for tests: keeps every event a worker sends and lets the test
// wait, with a time-out, until an event arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/events.h"

namespace sheetlark::testing {

struct RecordedEvent {
  std::string name;
  OrderedJson payload;
};

class RecordingEventSink : public EventSink {
 public:
  void emit(const std::string& name, const OrderedJson& payload) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back({name, payload});
    }
    arrived_.notify_all();
  }

  // Waits until at least `count` events have arrived; the events so far, or
  // nothing on time-out.
  std::optional<std::vector<RecordedEvent>> wait_for_count(
      std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [&] { return events_.size() >= count; })) return std::nullopt;
    return events_;
  }

  // Waits for the first event called `name`; its payload, or nothing on time-out.
  std::optional<OrderedJson> wait_for(const std::string& name,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<OrderedJson> found;
    arrived_.wait_for(lock, timeout, [&] {
      for (const RecordedEvent& event : events_) {
        if (event.name == name) {
          found = event.payload;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<RecordedEvent> events_;
};

}  // namespace sheetlark::testing
