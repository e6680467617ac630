/*
 * Keeps the waiting requests in a deque along with the time the line last became free. NextStart
 * combines the two, Pop commits that start as the new line-free time, and BusyUntil moves it on to
 * the reply's end.
 */
#include "tools/sim/SimReplyQueue.h"

#include <algorithm>
#include <utility>

void SimReplyQueue::Push(Request request) { waiting_.push_back(std::move(request)); }

SimReplyQueue::Clock::time_point SimReplyQueue::NextStart() const {
  const Request& next = waiting_.front();
  // For example, a request arriving at 100 ms, with the line free at 120 ms and a 5 ms service,
  // has its reply start at 125 ms.
  return std::max(next.arrival, lineFree_) + next.service;
}

SimReplyQueue::Request SimReplyQueue::Pop() {
  lineFree_ = NextStart();
  Request next = std::move(waiting_.front());
  waiting_.pop_front();
  return next;
}

void SimReplyQueue::BusyUntil(Clock::time_point end) { lineFree_ = std::max(lineFree_, end); }

void SimReplyQueue::Clear() {
  waiting_.clear();
  lineFree_ = Clock::time_point{};
}
