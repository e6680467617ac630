#pragma once

// A slow spell of the controller: `length` requests in a row, from request
// number `first` (1 is the first on the line, retransmissions counted), each
// answered lateMs after the controller turns to it.
#include <random>
#include <string>

#include "tools/sim/SimFault.h"

namespace bench {

struct Spell {
  int first = 1;
  int length = 2;
  int lateMs = 200;

  SimFault Fault() const;
  // The simulator's options for it, e.g. "--fault late:5-6 --late-ms 200".
  std::string Text() const;
};

// The ranges a spell is drawn from.
struct SpellRange {
  int shortest;
  int longest;
  int leastLateMs;
  int mostLateMs;
};

// A spell within the range that starts at one of the first `requests`
// requests and ends by the last of them.
Spell DrawSpell(std::mt19937& random, const SpellRange& range, int requests);

}  // namespace bench
