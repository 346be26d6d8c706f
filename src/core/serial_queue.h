// A queue of tasks run one after another on a thread of its own. The command
// bridge uses two: database work queues here instead of each call blocking a
// thread of its own on the connection lock (a loading sheet's poll every
// second behind a long export used to add a blocked thread per poll).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sheetlark {

class SerialQueue {
 public:
  SerialQueue();
  ~SerialQueue() { stop(); }
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Queues `task`; false once the queue has stopped (the task is dropped).
  bool post(std::function<void()> task);
  // Lets the running task finish, drops the queued ones and joins the thread.
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace sheetlark
