#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "tools/sim/SimFault.h"

// The requests a controller has yet to answer, in arrival order. It serves
// one at a time: it turns to a request when it has arrived and the reply
// ahead of it has gone out, and its reply starts the request's service time
// after that. Used by one thread.
class SimReplyQueue {
 public:
  using Clock = std::chrono::steady_clock;
  struct Request {
    std::vector<std::uint8_t> frame;
    std::optional<SimFault> fault;
    Clock::time_point arrival;
    Clock::duration service{};  // from the turn to the reply's start
  };

  void Push(Request request);
  bool Empty() const { return waiting_.empty(); }
  // When the next request's reply starts; only when one waits.
  Clock::time_point NextStart() const;
  // Takes the next request; its reply starts at NextStart().
  Request Pop();
  // The reply just started goes out whole at `end`.
  void BusyUntil(Clock::time_point end);
  void Clear();

 private:
  std::deque<Request> waiting_;
  Clock::time_point lineFree_{};  // when the reply last started has gone out
};
