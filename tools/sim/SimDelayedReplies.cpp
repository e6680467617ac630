/*
 * Keeps held replies sorted by due time and hands them out once they are due.
 */
#include "tools/sim/SimDelayedReplies.h"

#include <algorithm>

void SimDelayedReplies::Add(Clock::time_point due, std::vector<std::uint8_t> reply) {
  // upper_bound puts a reply after any others with the same due time, so those leave in the order
  // they were added.
  const auto at = std::upper_bound(held_.begin(), held_.end(), due,
                                   [](Clock::time_point t, const auto& held) { return t < held.first; });
  held_.emplace(at, due, std::move(reply));
}

int SimDelayedReplies::WaitMs(int otherwise) const {
  if (held_.empty()) return otherwise;
  // Rounded up, so a wait never ends before the reply is due; a due time already past gives 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(held_.front().first - Clock::now()).count();
  const int wait = static_cast<int>(std::max<long long>(left, 0));
  return otherwise < 0 ? wait : std::min(wait, otherwise);
}

std::vector<std::vector<std::uint8_t>> SimDelayedReplies::TakeDue() {
  std::vector<std::vector<std::uint8_t>> due;
  const Clock::time_point now = Clock::now();
  auto it = held_.begin();
  for (; it != held_.end() && it->first <= now; ++it) due.push_back(std::move(it->second));
  held_.erase(held_.begin(), it);
  return due;
}
