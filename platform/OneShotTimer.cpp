#include "platform/OneShotTimer.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The one thread that serves every timer of the process.
class TimerService {
 public:
  TimerService() : thread_([this] { Serve(); }) {}

  ~TimerService() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }

  std::uint64_t Arm(Clock::time_point due, OneShotTimer::Callback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t id = ++lastId_;
    armed_.emplace(id, Entry{due, std::move(callback)});
    // A thread that sleeps until an earlier time re-reads the list then anyway.
    if (due < wakeAt_) changed_.notify_all();
    return id;
  }

  void Disarm(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_.erase(id);
  }

  bool IsArmed(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return armed_.count(id) != 0;
  }

 private:
  struct Entry {
    Clock::time_point due;
    OneShotTimer::Callback callback;
  };

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      auto next = armed_.end();
      for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (next == armed_.end() || it->second.due < next->second.due) next = it;
      }
      if (next == armed_.end()) {
        wakeAt_ = Clock::time_point::max();
        changed_.wait(lock);
      } else if (Clock::now() < next->second.due) {
        // A copy: a Stop may remove the entry while the thread waits.
        const Clock::time_point due = next->second.due;
        wakeAt_ = due;
        changed_.wait_until(lock, due);
      } else {
        wakeAt_ = Clock::time_point::min();  // busy: it looks again before it sleeps
        OneShotTimer::Callback callback = std::move(next->second.callback);
        armed_.erase(next);
        lock.unlock();
        callback();
        lock.lock();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Entry> armed_;
  std::uint64_t lastId_ = 0;
  Clock::time_point wakeAt_ = Clock::time_point::min();  // when the thread looks at the list next
  bool quit_ = false;
  std::thread thread_;  // last: starts after the rest is built
};

TimerService& Service() {
  static TimerService service;
  return service;
}

}  // namespace

OneShotTimer::~OneShotTimer() { Stop(); }

void OneShotTimer::Start(std::chrono::milliseconds delay, Callback callback) {
  Stop();
  id_ = Service().Arm(Clock::now() + delay, std::move(callback));
}

void OneShotTimer::Stop() {
  if (id_ == 0) return;
  Service().Disarm(id_);
  id_ = 0;
}

bool OneShotTimer::IsArmed() const { return id_ != 0 && Service().IsArmed(id_); }
