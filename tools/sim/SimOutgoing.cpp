/*
 * Holds reply bytes beside the time each one is due on the line. Add appends them paced, Due
 * exposes the prefix that is due for one write, and Written moves past what the line took. Once
 * everything is out, both buffers are cleared so they do not grow.
 */
#include "tools/sim/SimOutgoing.h"

#include <algorithm>
#include <iterator>

SimOutgoing::Clock::time_point SimOutgoing::Add(const std::vector<std::uint8_t>& bytes, Clock::time_point start,
                                                Clock::duration byteTime) {
  Clock::time_point at = start;
  for (const std::uint8_t b : bytes) {
    // The time advances before the push, so the first byte is due one byte time after start, not
    // at it.
    at += byteTime;
    bytes_.push_back(b);
    due_.push_back(at);
  }
  return at;
}

const std::uint8_t* SimOutgoing::Due(Clock::time_point now, std::size_t* count) const {
  const auto first = due_.begin() + static_cast<long>(next_);
  // A byte due exactly at `now` counts as due, since upper_bound stops at the first time past it.
  const auto end = std::upper_bound(first, due_.end(), now);
  *count = static_cast<std::size_t>(std::distance(first, end));
  return bytes_.data() + next_;
}

void SimOutgoing::Written(std::size_t count) {
  // The clamp keeps a count beyond the bytes held from moving next_ past the end.
  next_ = std::min(next_ + count, bytes_.size());
  if (Empty()) Clear();
}

void SimOutgoing::Clear() {
  bytes_.clear();
  due_.clear();
  next_ = 0;
}
