#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/SimFault.h"

// Replies lost at random, the same for the same seed: each request loses its
// reply with a chance of permille / 1000, drawn from a Mersenne twister.
class SimLossPattern {
 public:
  SimLossPattern(std::uint32_t seed, int permille, int requests);

  // The request numbers (from 1) whose replies are lost, ascending.
  const std::vector<int>& Lost() const { return lost_; }
  // The most losses among any `window` requests in a row.
  int MostLostIn(int window) const;
  // The faults that lose them ("none"); empty when nothing is lost.
  std::vector<SimFault> Faults() const;
  // The same as the simulator's option, e.g. "none:3,17,40".
  std::string Text() const;

 private:
  std::vector<int> lost_;
};
