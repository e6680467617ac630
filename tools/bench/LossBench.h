#pragma once

// Group 6 (25 reads of one size) through our master against the simulator
// paced at 38400 bit/s, the reply time-out 100 ms, on a line that loses
// replies at random; beside it, from the same loss patterns, the plain rule
// (each request sent until answered, at most three times), which takes any
// reply as its own.
#include "tools/bench/ParamReadRun.h"

namespace bench {

struct LossFigures {
  LossTally ours;
  LossTally plain;
};

// Seeds 1 to runs at permille / 1000 of the replies lost; verbose prints
// each of our runs with its pattern.
LossFigures CompareLoss(int permille, int runs, bool verbose);

}  // namespace bench
