/*
 * Times the first frame sent after construction. A thread polls the line's request count every 500
 * µs and stamps the moment it rises. The destructor stops that thread and joins it.
 */
#include "tools/bench/FrameWatch.h"

#include <chrono>

namespace bench {

// The baseline count is read here. thread_ is the last member, so stop_, seen_ and first_ are
// already initialised when the thread starts.
FrameWatch::FrameWatch(const SimLine& line) : thread_(&FrameWatch::Watch, this, std::cref(line), line.RequestCount()) {}

FrameWatch::~FrameWatch() {
  stop_.store(true);
  thread_.join();
}

std::optional<Clock::time_point> FrameWatch::First() const {
  // The acquire load pairs with the release store in Watch, so first_ is only read after it was
  // written.
  if (!seen_.load(std::memory_order_acquire)) return std::nullopt;
  return first_;
}

void FrameWatch::Watch(const SimLine& line, int before) {
  while (!stop_.load()) {
    if (line.RequestCount() > before) {
      first_ = Clock::now();
      seen_.store(true, std::memory_order_release);
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

}  // namespace bench
