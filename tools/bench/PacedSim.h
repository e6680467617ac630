#pragma once

// The simulator as the benchmarks run it: slave 1, paced at its rate, on a
// pseudo-terminal of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/sim/SimConfig.h"
#include "tools/sim/SimServer.h"

namespace bench {

inline constexpr int kSimId = 1;
inline constexpr std::uint8_t kEchoFunction = 0x08;

// A controller that takes a random service time for every request that no
// late fault hits: minMs to maxMs, the same for the same seed (maxMs 0: none).
struct ServiceTimes {
  int minMs = 0;
  int maxMs = 0;
  unsigned seed = 1;

  // The simulator's options for it, e.g. "--service-ms 20-200 --seed 3".
  std::string Text() const;
};

// Its settings: slave kSimId, paced at `baud`.
SimConfig PacedConfig(int baud, const std::vector<SimFault>& faults = {}, const ServiceTimes& service = {});

// Started with those settings; null (said on stderr) when it cannot be made.
std::unique_ptr<SimServer> StartPacedSim(int baud, const std::vector<SimFault>& faults = {},
                                         const ServiceTimes& service = {});

// The echo frames among those received: the link's syncs.
int EchoFrames(const std::vector<std::vector<std::uint8_t>>& frames);

}  // namespace bench
