#include "tools/sim/SimReplyQueue.h"

#include <algorithm>
#include <utility>

void SimReplyQueue::Push(Request request) { waiting_.push_back(std::move(request)); }

SimReplyQueue::Clock::time_point SimReplyQueue::NextStart() const {
  return std::max(waiting_.front().earliest, lineFree_);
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
