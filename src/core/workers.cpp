/*
 * Runs each worker body on its own jthread inside run_guarded and tracks it in a list under
 * mutex_. Finished workers are joined and removed lazily on the next start. stop_all joins outside
 * the lock, so a finishing thread can still take mutex_ to set done.
 */
#include "core/workers.h"

#include <exception>
#include <new>
#include <utility>

namespace sheetlark {

void run_guarded(const std::function<void()>& body, const Workers::Escape& on_escape) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    on_escape("メモリが不足しています (std::bad_alloc)");
  } catch (const std::exception& e) {
    on_escape(std::string("内部エラー (") + e.what() + ")");
  } catch (...) {
    on_escape("内部エラー");
  }
}

void Workers::start(std::string key, Body body, Escape on_escape) {
  std::lock_guard lock(mutex_);
  reap_finished();
  if (stopping_) return;
  // A std::list keeps each Worker at one address, so the thread's reference to it survives other
  // workers being added or erased.
  Worker& worker = running_.emplace_back();
  worker.key = std::move(key);
  worker.thread =
      std::jthread([this, &worker, body = std::move(body), on_escape = std::move(on_escape)](std::stop_token stop) {
        run_guarded([&] { body(stop); }, on_escape);
        std::lock_guard done_lock(mutex_);
        worker.done = true;
      });
}

void Workers::request_stop(const std::string& key) {
  std::lock_guard lock(mutex_);
  for (Worker& worker : running_) {
    if (worker.key == key) worker.thread.request_stop();
  }
}

void Workers::stop_all() {
  std::list<Worker> joining;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Worker& worker : running_) worker.thread.request_stop();
    // splice moves the nodes themselves, so running threads still reach their Worker through the
    // same reference.
    joining.splice(joining.end(), running_);
  }
  for (Worker& worker : joining) {
    if (worker.thread.joinable()) worker.thread.join();
  }
}

void Workers::reap_finished() {
  for (auto it = running_.begin(); it != running_.end();) {
    if (it->done) {
      it->thread.join();  // its body has returned; only the thread's exit is left
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sheetlark
