// Worker threads: the import, the new-sheet worker and the export each run on
// a thread of their own, started here. Every worker gets a stop token (its
// sheet was closed, or the program is ending) and is joined, not left behind:
// `stop_all` asks every running worker to stop and waits for it, in the order
// they were started. Whatever escapes a worker's body (std::bad_alloc on a
// huge file, say) is caught here and handed to its `on_escape`, so one failed
// worker never ends the process and its sheet can be told why.
#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace sheetlark {

class Workers {
 public:
  using Body = std::function<void(std::stop_token)>;
  using Escape = std::function<void(const std::string& what)>;

  Workers() = default;
  ~Workers() { stop_all(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Starts `body` on a new thread. `key` names what it works on (a table), so
  // request_stop can reach it.
  void start(std::string key, Body body, Escape on_escape);
  // Asks the running workers for `key` to stop; they end at their next check.
  void request_stop(const std::string& key);
  // Asks every worker to stop and joins them all; later starts are refused.
  void stop_all();

 private:
  struct Worker {
    std::string key;
    std::jthread thread;
    bool done = false;  // guarded by mutex_
  };
  void reap_finished();  // with mutex_ held

  std::mutex mutex_;
  std::list<Worker> running_;
  bool stopping_ = false;
};

// Runs `body` with what escapes it caught and reported to `on_escape`; the
// import's reading thread uses it too.
void run_guarded(const std::function<void()>& body, const Workers::Escape& on_escape);

}  // namespace sheetlark
