#pragma once

// When the next frame reaches the simulator: a thread of its own looks at
// the line's request count every half millisecond from its construction on,
// whatever the link does meanwhile.
#include <atomic>
#include <optional>
#include <thread>

#include "tools/bench/DialogBench.h"

namespace bench {

class FrameWatch {
 public:
  explicit FrameWatch(const SimLine& line);
  ~FrameWatch();
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  // When the first frame after the construction came; none yet: nullopt.
  std::optional<Clock::time_point> First() const;

 private:
  void Watch(const SimLine& line, int before);

  std::atomic<bool> stop_{false};
  std::atomic<bool> seen_{false};
  Clock::time_point first_{};  // written before seen_ is set
  std::thread thread_;
};

}  // namespace bench
