#pragma once

// Group 6 (25 reads of one size) through our master against the simulator
// paced at 38400 bit/s, the reply time-out 100 ms, on a faulty line. Each
// reply's values are checked against what the controller holds for its own
// request; the frames the controller received are kept as text.
#include <cstdint>
#include <vector>

#include "tools/bench/LossTally.h"
#include "tools/bench/PacedSim.h"

namespace bench {

inline constexpr int kLossBaud = 38400;
inline constexpr std::uint32_t kParamGroup = 6;

LossRun RunOurs(const std::vector<SimFault>& faults, const ServiceTimes& service = {});

}  // namespace bench
