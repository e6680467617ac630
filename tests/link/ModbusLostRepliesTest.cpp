#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/CComport.h"
#include "link/CTimer.h"
#include "tests/link/LinkHarness.h"
#include "tests/link/SimLine.h"
#include "tools/sim/SimLossPattern.h"
#include "tools/sim/SimServer.h"

namespace {

constexpr std::uint32_t kId = 1;
constexpr std::uint32_t kGroup = 6;  // 25 reads of the parameter area, all of one size
// Long enough for a reply on a loaded machine, short enough for many losses.
constexpr std::chrono::milliseconds kTimeout{250};

// Replies lost at random on a read group. Loss drawn per request the
// simulator gets; a pattern is used only when no six transmissions in a row
// lose three replies, so that no request can have three transmissions
// without a reply, whatever else it sends. Each such run must end with every
// reply, and every reply its own request's.
struct LossCase {
  int permille;
  std::uint32_t seed;
};

class ModbusLostReplies : public SimLine, public ::testing::WithParamInterface<LossCase> {
 protected:
  static constexpr int kDrawn = 200;  // requests the pattern covers: more than a run sends
  static constexpr int kWindow = 6;   // two requests' worth of transmissions: stricter than one request's three

  // The first pattern from the case's seed on that a request can survive.
  static SimLossPattern Pattern(const LossCase& c) {
    for (std::uint32_t seed = c.seed;; seed += 1000) {
      SimLossPattern pattern(seed, c.permille, kDrawn);
      if (pattern.MostLostIn(kWindow) < 3) return pattern;
    }
  }

  void SetUp() override {
    SimConfig config;
    config.id = static_cast<int>(kId);
    StartSim(config);
    CTimer::SetDelay(kTimeout);
  }
};

TEST_P(ModbusLostReplies, ReadGroupEndsWithEveryReply) {
  const SimLossPattern pattern = Pattern(GetParam());
  sim->SetFaults(pattern.Faults());
  harness.Begin(&port, handle, kId, kGroup);
  EXPECT_TRUE(harness.Run(kGroup)) << pattern.Text() << ", attempts " << ::testing::PrintToString(harness.Trace());
  EXPECT_EQ(harness.Values(), ParamItemValues(sim->Controller().ParamArea())) << pattern.Text();
}

std::vector<LossCase> LossRows() {
  std::vector<LossCase> rows;
  for (const int permille : {50, 100, 200}) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) rows.push_back({permille, seed});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusLostReplies, ::testing::ValuesIn(LossRows()), [](const auto& info) {
  return "Lost" + std::to_string(info.param.permille / 10) + "PercentSeed" + std::to_string(info.param.seed);
});

}  // namespace
