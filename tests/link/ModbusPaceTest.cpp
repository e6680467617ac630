// The controller's pace: slow spells, slow spells among lost replies, and a
// new exchange after a give-up on a silent controller, before and after the
// line's horizon. Every reply reported must be its own request's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "link/CCommand.h"
#include "link/CComport.h"
#include "link/CEepromMap.h"
#include "link/CTimer.h"
#include "link/OwedReplies.h"
#include "tests/link/LinkHarness.h"
#include "tests/link/SimLine.h"
#include "tools/sim/SimLossPattern.h"
#include "tools/sim/SimServer.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kId = 1;
constexpr std::uint32_t kParamRead = 6;  // 25 reads, 23 of them of 32 bytes
constexpr std::uint32_t kSvAndApl = 11;  // two reads of 2 bytes
// A technician's pause before starting again after the communication error.
constexpr milliseconds kPause{200};
// Far longer than any run here takes to get through.
constexpr std::chrono::seconds kRetryFor{20};

// The items a read of `byteCount` bytes from `address` reports, from the
// parameter image.
std::vector<std::uint32_t> ParamReadValues(const ParamImage& image, std::uint32_t address, std::uint32_t byteCount) {
  std::vector<std::uint32_t> values;
  std::size_t at = 0;
  for (const RegisterItem& item : CEepromMap::ParamTable()) {
    const std::size_t first = at;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < item.size; ++i) value = (value << 8) | image.bytes[at++];
    if (first >= 2 * address && first < 2 * address + byteCount) values.push_back(value);
  }
  return values;
}

std::string RangesText(const char* kind, const std::vector<std::pair<int, int>>& ranges) {
  std::string text = kind;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    text += (i ? "," : ":") + std::to_string(ranges[i].first);
    if (ranges[i].second != ranges[i].first) text += "-" + std::to_string(ranges[i].second);
  }
  return text;
}

// A read group against a simulator of default content; the reply time-out
// is set once the harness exists.
class SlowController : public SimLine {
 protected:
  void Open(int lateMs, bool pace, std::vector<SimFault> faults, milliseconds timeOut) {
    SimConfig config;
    config.id = static_cast<int>(kId);
    config.lateMs = lateMs;
    config.pace = pace;
    config.faults = std::move(faults);
    StartSim(config);
    CTimer::SetDelay(timeOut);
  }

  // What request `index` of the group must report.
  std::vector<std::uint32_t> Expected(std::uint32_t group, std::uint32_t index) {
    if (group == kSvAndApl) return index == 0 ? std::vector<std::uint32_t>{1, 44} : std::vector<std::uint32_t>{20099};
    const CCommand command;
    return ParamReadValues(sim->Controller().ParamArea(), command.GetAddress(group, index),
                           command.GetByteCount(group, index));
  }
  std::vector<std::uint32_t> Whole(std::uint32_t group) {
    if (group == kSvAndApl) return {1, 44, 20099};
    return ParamItemValues(sim->Controller().ParamArea());
  }

  // Every reply of the last run carries its own request's values.
  void ExpectOwnReplies(std::uint32_t group, const std::string& context) {
    for (const LinkHarness::Notice& n : harness.notices) {
      if (!n.reply) continue;
      const std::vector<std::uint32_t> got(n.status.values, n.status.values + n.status.valueCount);
      EXPECT_EQ(got, Expected(group, n.status.requestIndex))
          << "request " << n.status.requestIndex << " took another's reply; " << context
          << ", attempts " << ::testing::PrintToString(harness.Trace());
    }
  }

  // Runs the group until it gets through, started again after each give-up
  // as a technician would; every run's replies are checked.
  bool RunUntilDone(std::uint32_t group, const std::string& context) {
    SCOPED_TRACE(context);
    return RunUntilThrough(harness, kRetryFor, kPause, group, nullptr, 0,
                           [&] { ExpectOwnReplies(group, context); });
  }
};

// Slow spells: the controller takes lateMs over each of several requests in
// a row, a retransmission too (each pays it again from the controller's turn
// to it), on the line's own time-out of 100 ms. So a reply comes after its
// request has gone out again, and the transmissions made meanwhile are
// answered one after the other, each as slowly, while the next request of the
// same form waits. Group 6: the spell among its reads; group 11: it starts
// with the APL read, which ends the group, and the rounds after it begin with
// the SV read, a read of that size. Up to 260 ms a reply still comes before
// the give-up; a loaded machine may make it later, and the group is then
// started again.
struct SpellCase {
  std::uint32_t group;
  int length;  // requests in the spell
  int lateMs;
  bool pace;
};

class ModbusSlowSpell : public SlowController, public ::testing::WithParamInterface<SpellCase> {};

TEST_P(ModbusSlowSpell, NoReplyIsTakenForAnotherRequest) {
  const SpellCase& c = GetParam();
  const int first = c.group == kSvAndApl ? 2 : 4;
  const int last = first + c.length - 1;
  const SimFault spell{SimFaultKind::Late, {{first, last}}};
  Open(c.lateMs, c.pace, {spell}, CTimer::kDelay);
  ASSERT_FALSE(HasFatalFailure());
  const std::string context = RangesText("late", spell.ranges);
  harness.Begin(&port, handle, kId, c.group);
  const int rounds = c.group == kSvAndApl ? 3 : 1;
  for (int round = 0; round < rounds; ++round) {
    ASSERT_TRUE(RunUntilDone(c.group, context)) << "round " << round;
    EXPECT_EQ(harness.Values(), Whole(c.group)) << context << ", round " << round;
  }
  EXPECT_GE(sim->RequestCount(), last);  // the whole spell was met
}

std::vector<SpellCase> SpellRows() {
  std::vector<SpellCase> rows;
  for (const std::uint32_t group : {kParamRead, kSvAndApl}) {
    for (const int length : {2, 3, 5}) {
      for (const int lateMs : {120, 130, 200, 260}) {
        for (const bool pace : {false, true}) rows.push_back({group, length, lateMs, pace});
      }
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusSlowSpell, ::testing::ValuesIn(SpellRows()), [](const auto& info) {
  const SpellCase& c = info.param;
  return "Group" + std::to_string(c.group) + "Spell" + std::to_string(c.length) + "Late" +
         std::to_string(c.lateMs) + "ms" + (c.pace ? "Paced" : "Instant");
});

// Slow spells among lost replies, drawn from a seed: two or three spells of
// two or three requests, one service time for the seed (120 to 260 ms), and
// 5 to 10 % of the replies lost. A lost reply before a slow one may cost a
// request its three transmissions; the group is then started again. Whether
// a run gets through or is given up, every reply it reports is its own
// request's, and the one that gets through reports the controller's content.
struct MixedFaults {
  int lateMs = 0;
  bool pace = false;
  std::vector<std::pair<int, int>> spells;
  std::vector<SimFault> faults;  // the losses first: a lost reply stays lost
  std::string text;
};

MixedFaults Draw(std::uint32_t seed) {
  std::mt19937 draw(seed);
  const auto from = [&](int low, int high) { return low + static_cast<int>(draw() % (high - low + 1)); };
  MixedFaults m;
  m.lateMs = from(120, 260);
  m.pace = draw() % 2 == 0;
  const int spells = from(2, 3);
  int next = from(2, 10);
  for (int i = 0; i < spells; ++i) {
    const int length = from(2, 3);
    m.spells.push_back({next, next + length - 1});
    next += length + from(3, 12);
  }
  const SimLossPattern losses(seed, from(50, 100), next + 20);
  m.faults = losses.Faults();
  m.faults.push_back(SimFault{SimFaultKind::Late, m.spells});
  m.text = (losses.Lost().empty() ? "" : losses.Text() + " ") + RangesText("late", m.spells) + " by " +
           std::to_string(m.lateMs) + " ms" + (m.pace ? ", paced" : "");
  return m;
}

class ModbusSpellsAndLosses : public SlowController, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ModbusSpellsAndLosses, EveryReplyIsItsOwnRequests) {
  const MixedFaults m = Draw(GetParam());
  Open(m.lateMs, m.pace, m.faults, CTimer::kDelay);
  ASSERT_FALSE(HasFatalFailure());
  harness.Begin(&port, handle, kId, kParamRead);
  ASSERT_TRUE(RunUntilDone(kParamRead, m.text));
  EXPECT_EQ(harness.Values(), Whole(kParamRead)) << m.text;
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusSpellsAndLosses, ::testing::Range(1u, 17u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

// The controller is silent through a request's three transmissions; the
// exchange, given up, is ended, and after a pause a new one runs the same
// group. The silent transmissions are still owed, however long ago they
// went out: the new exchange's first request goes out only after a sync,
// and then its first transmission is answered. The frames are counted: the
// three silent reads, one sync, then every read of the group once.
struct RestartCase {
  std::uint32_t group;
  milliseconds pause;
};

class ModbusRestartAfterSilence : public SlowController, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(ModbusRestartAfterSilence, NewExchangeGetsItsOwnReplies) {
  const RestartCase& c = GetParam();
  Open(SimConfig{}.lateMs, false, {SimFault{SimFaultKind::NoReply, {{1, 3}}}}, milliseconds(200));
  ASSERT_FALSE(HasFatalFailure());
  harness.Begin(&port, handle, kId, c.group);
  EXPECT_FALSE(harness.Run(c.group));
  ASSERT_EQ(harness.Trace(), (std::vector<int>{0, 1, 2, 3}));
  harness.modbus.reset();
  harness.Loop().RunFor(c.pause);

  harness.notices.clear();
  harness.Begin(&port, handle, kId, c.group);
  EXPECT_TRUE(harness.Run(c.group)) << ::testing::PrintToString(harness.Trace());
  ExpectOwnReplies(c.group, "after " + std::to_string(c.pause.count()) + " ms");
  EXPECT_EQ(harness.Values(), Whole(c.group));
  const std::vector<int> trace = harness.Trace();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(std::vector<int>(trace.begin(), trace.begin() + 2), (std::vector<int>{0, -1}))
      << ::testing::PrintToString(trace);
  const std::vector<std::vector<std::uint8_t>> frames = sim->Received();
  const std::uint32_t reads = CCommand().GetRequestCount(c.group);
  ASSERT_EQ(frames.size(), 3u + 1u + reads);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i][1], i == 3 ? 0x08 : 0x03) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusRestartAfterSilence,
                         ::testing::Values(RestartCase{kSvAndApl, milliseconds(0)},
                                           RestartCase{kSvAndApl, milliseconds(1000)},
                                           RestartCase{kParamRead, milliseconds(0)},
                                           RestartCase{kParamRead, milliseconds(3000)}),
                         [](const auto& info) {
                           return "Group" + std::to_string(info.param.group) + "After" +
                                  std::to_string(info.param.pause.count()) + "ms";
                         });

}  // namespace
