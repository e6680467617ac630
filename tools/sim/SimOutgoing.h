#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reply bytes not yet written, each with the time it goes on the line.
// Used by one thread.
class SimOutgoing {
 public:
  using Clock = std::chrono::steady_clock;

  // Adds bytes from `start` on: byte i goes at start + (i + 1) * byteTime
  // (zero: all at once). Returns when the last one goes.
  Clock::time_point Add(const std::vector<std::uint8_t>& bytes, Clock::time_point start,
                        Clock::duration byteTime);
  bool Empty() const { return next_ == bytes_.size(); }
  // When the next byte goes; only when not Empty().
  Clock::time_point NextDue() const { return due_[next_]; }
  // The bytes due by `now`, in order; *count of them.
  const std::uint8_t* Due(Clock::time_point now, std::size_t* count) const;
  // The first `count` due bytes have been written.
  void Written(std::size_t count);
  void Clear();

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<Clock::time_point> due_;
  std::size_t next_ = 0;
};
