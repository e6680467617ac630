/*
 * Builds the benchmark simulator's settings, starts it, and counts the sync frames among those it
 * received. ParamReadRun calls PacedConfig again with the same arguments after a run, so its
 * result must depend on those arguments alone.
 */
#include "tools/bench/PacedSim.h"

#include <algorithm>
#include <cstdio>

namespace bench {

std::string ServiceTimes::Text() const {
  return "--service-ms " + std::to_string(minMs) + "-" + std::to_string(maxMs) + " --seed " + std::to_string(seed);
}

SimConfig PacedConfig(int baud, const std::vector<SimFault>& faults, const ServiceTimes& service) {
  SimConfig config;
  config.id = kSimId;
  config.baud = baud;
  config.pace = true;
  config.serviceMinMs = service.minMs;
  config.serviceMaxMs = service.maxMs;
  config.serviceSeed = service.seed;
  config.faults = faults;
  return config;
}

std::unique_ptr<SimServer> StartPacedSim(int baud, const std::vector<SimFault>& faults, const ServiceTimes& service) {
  std::string error;
  std::unique_ptr<SimServer> sim = SimServer::CreatePty(PacedConfig(baud, faults, service), &error);
  // On failure the error text goes to stderr and the caller gets null; nothing is started.
  if (!sim) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  sim->Start();
  return sim;
}

int EchoFrames(const std::vector<std::vector<std::uint8_t>>& frames) {
  return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](const std::vector<std::uint8_t>& f) {
    // Byte 1 holds the function code, so frames of fewer than two bytes are never counted.
    return f.size() > 1 && f[1] == kEchoFunction;
  }));
}

}  // namespace bench
