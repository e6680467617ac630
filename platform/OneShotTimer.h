#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// A one-shot timer on the monotonic clock, served by one process-wide timer
// thread. Start replaces a timer that is still armed; Stop disarms it. Once
// Start or Stop has returned, an expiry of the replaced or stopped timer never
// calls back. A callback that had already begun when Stop was called is not
// waited for (it may be waiting on the caller's own thread), so the callback
// itself must tolerate a stop that overtakes it.
class OneShotTimer {
 public:
  using Callback = std::function<void()>;

  OneShotTimer() = default;
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;
  ~OneShotTimer();

  void Start(std::chrono::milliseconds delay, Callback callback);
  void Stop();
  bool IsArmed() const;

 private:
  std::uint64_t id_ = 0;  // 0: none armed
};
