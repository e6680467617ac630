/*
 * Draws, from a seeded Mersenne twister, which of requests 1 to `requests` lose their reply. It
 * reports that list in three forms: as one no-reply fault, as the simulator's option text, and as
 * the worst burst within a sliding window. The constructor fills the ascending list once, and
 * every other method only reads it.
 */
#include "tools/sim/SimLossPattern.h"

#include <algorithm>
#include <random>

SimLossPattern::SimLossPattern(std::uint32_t seed, int permille, int requests) {
  std::mt19937 random(seed);
  for (int n = 1; n <= requests; ++n) {
    // One draw is made per request, in order, so the same seed and permille always give the same
    // list. A permille of 0 loses nothing, and 1000 or more loses every request.
    if (static_cast<int>(random() % 1000) < permille) lost_.push_back(n);
  }
}

int SimLossPattern::MostLostIn(int window) const {
  int most = 0;
  for (std::size_t first = 0; first < lost_.size(); ++first) {
    // Because the list is ascending, lower_bound finds the first loss at or past lost_[first] +
    // window. With losses 3, 5, 9 and a window of 4, the search from 3 stops at 9, so two losses
    // are counted.
    const auto end = std::lower_bound(lost_.begin(), lost_.end(), lost_[first] + window);
    most = std::max(most, static_cast<int>(end - lost_.begin() - static_cast<long>(first)));
  }
  return most;
}

std::vector<SimFault> SimLossPattern::Faults() const {
  if (lost_.empty()) return {};
  SimFault fault;
  fault.kind = SimFaultKind::NoReply;
  // Each lost request becomes its own range, from n to n.
  for (const int n : lost_) fault.ranges.emplace_back(n, n);
  return {fault};
}

std::string SimLossPattern::Text() const {
  std::string text = "none";
  // A ':' goes before the first number and a ',' between the rest; with nothing lost the text
  // stays just "none".
  for (std::size_t i = 0; i < lost_.size(); ++i) text += (i ? "," : ":") + std::to_string(lost_[i]);
  return text;
}
