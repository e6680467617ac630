#pragma once

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

// Replies held back until their due time, as a controller that answers late
// sends them while it goes on serving the line. Used by one thread.
class SimDelayedReplies {
 public:
  using Clock = std::chrono::steady_clock;

  void Add(Clock::time_point due, std::vector<std::uint8_t> reply);
  // How long a wait for input may last: until the next reply is due, and no
  // longer than `otherwise` (-1: no bound).
  int WaitMs(int otherwise) const;
  // The replies that are due, in due order; they are no longer held.
  std::vector<std::vector<std::uint8_t>> TakeDue();

 private:
  std::vector<std::pair<Clock::time_point, std::vector<std::uint8_t>>> held_;  // in due order
};
