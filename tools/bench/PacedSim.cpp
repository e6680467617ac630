#include "tools/bench/PacedSim.h"

#include <cstdio>
#include <string>

namespace bench {

std::unique_ptr<SimServer> StartPacedSim(int baud, const std::vector<SimFault>& faults, int lateMs) {
  SimConfig config;
  config.id = kSimId;
  config.baud = baud;
  config.pace = true;
  config.lateMs = lateMs;
  config.faults = faults;
  std::string error;
  std::unique_ptr<SimServer> sim = SimServer::CreatePty(config, &error);
  if (!sim) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  sim->Start();
  return sim;
}

}  // namespace bench
