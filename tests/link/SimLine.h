#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/CComport.h"
#include "tests/link/LinkHarness.h"
#include "tools/sim/SimServer.h"

// A link test against the simulator on a pseudo-terminal of its own: the
// harness plays the main window, the port is open on the simulator's line.
class SimLine : public ::testing::Test {
 protected:
  void StartSim(const SimConfig& config) {
    std::string error;
    sim = SimServer::CreatePty(config, &error);
    ASSERT_NE(sim, nullptr) << error;
    sim->Start();
    handle = port.OpenDevice(sim->Path(), config.baud);
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    harness.modbus.reset();
    port.Close();
    if (sim) sim->Stop();
  }

  LinkHarness harness;
  std::unique_ptr<SimServer> sim;
  CComport port;
  PortHandle handle = nullptr;
};

// Runs a group until it gets through, started again after each give-up
// (after `pause`, as a technician would after the communication error) for
// at most `retryFor`; `eachRun` looks at every run's notices. The notices
// left are the last run's.
inline bool RunUntilThrough(LinkHarness& harness, std::chrono::milliseconds retryFor, std::chrono::milliseconds pause,
                            std::uint32_t group, const std::uint8_t* data = nullptr, std::int32_t offset = 0,
                            const std::function<void()>& eachRun = {}) {
  std::vector<std::vector<int>> givenUp;
  const auto until = std::chrono::steady_clock::now() + retryFor;
  for (;;) {
    harness.notices.clear();
    const bool through = harness.Run(group, data, offset);
    if (eachRun) eachRun();
    if (through) return true;
    givenUp.push_back(harness.Trace());
    if (std::chrono::steady_clock::now() >= until) break;
    harness.Loop().RunFor(pause);
  }
  ADD_FAILURE() << "given up: " << ::testing::PrintToString(givenUp);
  return false;
}
