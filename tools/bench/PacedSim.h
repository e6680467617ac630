#pragma once

// The simulator as the benchmarks run it: slave 1, paced at its rate, on a
// pseudo-terminal of its own.
#include <memory>
#include <vector>

#include "tools/sim/SimConfig.h"
#include "tools/sim/SimServer.h"

namespace bench {

inline constexpr int kSimId = 1;

// Started; null (said on stderr) when it cannot be made. lateMs: the service
// time of a late request.
std::unique_ptr<SimServer> StartPacedSim(int baud, const std::vector<SimFault>& faults = {},
                                         int lateMs = SimConfig().lateMs);

}  // namespace bench
