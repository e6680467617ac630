#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "platform/OneShotTimer.h"

// The one-shot 100 ms reply timer. A new start replaces the armed timer; a
// stopped or replaced timer never calls back once Start or Stop has returned.
// Not thread-safe by itself: its owner serialises Start and Stop.
class CTimer {
 public:
  using Callback = std::function<void()>;
  static constexpr std::chrono::milliseconds kDelay{100};

  virtual ~CTimer() = default;

  // The delay of every later start; kDelay unless a test lengthens it so that
  // its replies stay in time on a loaded machine.
  static void SetDelay(std::chrono::milliseconds delay);
  static std::chrono::milliseconds Delay();

  void Start(Callback callback);
  // The same with another delay (a multiple or a rest of the reply time-out).
  void StartAfter(std::chrono::milliseconds delay, Callback callback);
  void Stop();
  bool IsArmed() const { return timer_.IsArmed(); }

 private:
  OneShotTimer timer_;
};
