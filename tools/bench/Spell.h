#pragma once

// A slow spell of the controller: requests in a row from request number
// `first` (1 is the first frame on the line, retransmissions and syncs
// counted), each answered its own service time after the controller turns
// to it.
#include <random>
#include <string>
#include <vector>

#include "tools/sim/SimFault.h"

namespace bench {

struct Spell {
  int first = 1;
  std::vector<int> lateMs;  // each request's service time, in order

  // One late fault for each run of equal service times.
  std::vector<SimFault> Faults() const;
  // The simulator's options for it, e.g. "--fault late@120:5 --fault late@180:6-7".
  std::string Text() const;
};

// The ranges a spell is drawn from.
struct SpellRange {
  int shortest;
  int longest;
  int leastLateMs;
  int mostLateMs;
};

// A spell within the range, one service time for all its requests, that
// starts at one of the first `requests` requests and ends by the last of them.
Spell DrawSpell(std::mt19937& random, const SpellRange& range, int requests);
// The same, each request's service time drawn on its own.
Spell DrawVariedSpell(std::mt19937& random, const SpellRange& range, int requests);
// These service times, from a start drawn the same way.
Spell PlaceSpell(std::mt19937& random, const std::vector<int>& lateMs, int requests);

}  // namespace bench
