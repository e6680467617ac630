#pragma once

#include <cstdint>
#include <vector>

// The requests of a simulator's record: a frame equal to the one before is
// the same request transmitted again (no two requests in a row are equal; a
// loaded machine may miss a reply time-out) and is left out.
inline std::vector<std::vector<std::uint8_t>> DistinctRequests(const std::vector<std::vector<std::uint8_t>>& frames) {
  std::vector<std::vector<std::uint8_t>> requests;
  for (const auto& frame : frames) {
    if (requests.empty() || requests.back() != frame) requests.push_back(frame);
  }
  return requests;
}

// An echo whose test data is not the echo test's 0x1234: the link's sync.
inline bool IsSyncFrame(const std::vector<std::uint8_t>& frame) {
  return frame.size() >= 6 && frame[1] == 0x08 && (frame[4] << 8 | frame[5]) != 0x1234;
}
