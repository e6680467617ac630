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
