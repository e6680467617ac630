#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// One exchange of group 6 on a faulty line.
struct LossRun {
  bool done = false;   // every reply came
  bool wrong = false;  // some reply's values were not its own request's
  int transmissions = 0;
  int mostForOneRequest = 0;
  double seconds = 0;  // from the first send to the end
};

// The runs of one case added up.
struct LossTally {
  int runs = 0;
  int done = 0;
  int wrong = 0;
  long transmissions = 0;
  int most = 0;
  std::vector<double> seconds;

  void Add(const LossRun& run) {
    ++runs;
    done += run.done;
    wrong += run.wrong;
    transmissions += run.transmissions;
    most = std::max(most, run.mostForOneRequest);
    seconds.push_back(run.seconds);
  }
  int GivenUp() const { return runs - done; }
  double PerRun() const { return runs ? static_cast<double>(transmissions) / runs : 0; }
  double MedianSeconds() const {
    if (seconds.empty()) return 0;
    std::vector<double> sorted = seconds;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

}  // namespace bench
