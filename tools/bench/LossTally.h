#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// One exchange of group 6 on a faulty line.
struct LossRun {
  bool done = false;      // every reply came
  bool gaveUp = false;    // a request was given up
  bool wrong = false;     // some reply's values were not its own request's
  int transmissions = 0;  // every frame the controller received, syncs too
  int syncs = 0;          // of them, the link's syncs (echo frames)
  int mostForOneRequest = 0;
  double seconds = 0;  // from the first send to the end
  // Of our runs: every frame the controller received with its service time,
  // e.g. "r0:45 r1:178 r1:30 sync:120" (r: the read of that request index;
  // "/lost": no reply).
  std::string frames;
};

// The runs of one case added up.
struct LossTally {
  int runs = 0;
  int done = 0;
  int givenUp = 0;
  int wrong = 0;
  long transmissions = 0;
  long syncs = 0;
  int most = 0;
  std::vector<double> seconds;

  void Add(const LossRun& run) {
    ++runs;
    done += run.done;
    givenUp += run.gaveUp;
    wrong += run.wrong;
    transmissions += run.transmissions;
    syncs += run.syncs;
    most = std::max(most, run.mostForOneRequest);
    seconds.push_back(run.seconds);
  }
  // Neither done nor given up: the run did not end in time.
  int Unended() const { return runs - done - givenUp; }
  double PerRun() const { return runs ? static_cast<double>(transmissions) / runs : 0; }
  double SyncsPerRun() const { return runs ? static_cast<double>(syncs) / runs : 0; }
  double MedianSeconds() const {
    if (seconds.empty()) return 0;
    std::vector<double> sorted = seconds;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

}  // namespace bench
