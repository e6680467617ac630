#pragma once

// Group 6 (25 reads of one size) through our master against the simulator
// paced at 38400 bit/s, the reply time-out 100 ms, on a faulty line. Each
// reply's values are checked against what the controller holds for its own
// request; the frames the controller received are kept as text.
#include <cstdint>
#include <vector>

#include "link/CComport.h"
#include "tools/bench/LossTally.h"
#include "tools/bench/PacedSim.h"
#include "tools/bench/ReadCheck.h"

namespace bench {

inline constexpr int kLossBaud = 38400;
inline constexpr std::uint32_t kParamGroup = 6;

LossRun RunOurs(const std::vector<SimFault>& faults, const ServiceTimes& service = {});

// One run of `group` by our master on a port already open, in a message
// loop of its own: done, given up, wrong (a reply whose values `check` does
// not own; null: none is checked, as for the echo), the most transmissions
// of one request and the seconds. The frames are the caller's to count.
LossRun RunGroup(CComport& port, PortHandle handle, std::uint32_t group, const ReadCheck* check);

}  // namespace bench
