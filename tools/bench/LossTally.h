#pragma once

#include <algorithm>

namespace bench {

// One exchange of group 6 on a lossy line.
struct LossRun {
  bool done = false;  // every reply came
  int transmissions = 0;
  int mostForOneRequest = 0;
};

// The runs of one loss rate added up.
struct LossTally {
  int runs = 0;
  int done = 0;
  long transmissions = 0;
  int most = 0;

  void Add(const LossRun& run) {
    ++runs;
    done += run.done;
    transmissions += run.transmissions;
    most = std::max(most, run.mostForOneRequest);
  }
  double PerRun() const { return runs ? static_cast<double>(transmissions) / runs : 0; }
};

}  // namespace bench
