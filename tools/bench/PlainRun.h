#pragma once

// The plain rule on the same paced simulator: group 6, each request sent
// until a reply comes, at most three times, every good read reply taken as
// the current request's, the next request sent at once. Its replies are
// checked like ours.
#include <vector>

#include "tools/bench/LossTally.h"
#include "tools/bench/PacedSim.h"

namespace bench {

LossRun RunPlain(const std::vector<SimFault>& faults, const ServiceTimes& service = {});

}  // namespace bench
