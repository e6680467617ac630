// The controller's pace: slow spells, fixed, growing or varying per
// request, among lost replies too; a service time for every request; a new
// exchange after a give-up on a controller silent for a while or for good.
// Every reply reported must be its own request's.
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
#include "link/ParamImage.h"
#include "tests/link/LinkHarness.h"
#include "tests/link/SimLine.h"
#include "tests/support/SimRecord.h"
#include "tools/sim/SimLossPattern.h"
#include "tools/sim/SimServer.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kId = 1;
constexpr std::uint32_t kParamRead = 6;  // 25 reads, 23 of them of 32 bytes
constexpr std::uint32_t kSvAndApl = 11;  // two reads of 2 bytes
constexpr std::uint32_t kEchoTest = 1;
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

// The faults as the simulator's options would give them.
std::string FaultsText(const std::vector<SimFault>& faults) {
  std::string text;
  for (const SimFault& fault : faults) {
    const std::string kind =
        fault.kind == SimFaultKind::Late ? "late@" + std::to_string(fault.serviceMs) : std::string("none");
    text += (text.empty() ? "" : " ") + RangesText(kind.c_str(), fault.ranges);
  }
  return text;
}

// A read group against a simulator of default content; the reply time-out
// is set once the harness exists.
class SlowController : public SimLine {
 protected:
  void Open(int lateMs, bool pace, std::vector<SimFault> faults, milliseconds timeOut) {
    SimConfig config;
    config.lateMs = lateMs;
    config.pace = pace;
    config.faults = std::move(faults);
    Open(config, timeOut);
  }
  void Open(SimConfig config, milliseconds timeOut) {
    config.id = static_cast<int>(kId);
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

// Spells that grow: request 4 takes firstMs, request 5 (and 6, when the
// spell has a third request) the longer thenMs, each from the controller's
// turn to it; the numbers count every frame, a sync too. The reply of the
// longer one comes after a sync has waited for a quiet period learned from
// the shorter one, so the sync may go out again before it; that reply starts
// the period again, and the request still gets its own reply. A run given up
// on a loaded machine is started again.
struct GrowingCase {
  int firstMs;
  int thenMs;
  bool third;
  bool pace;
};

class ModbusGrowingSpell : public SlowController, public ::testing::WithParamInterface<GrowingCase> {};

TEST_P(ModbusGrowingSpell, EveryReplyIsItsOwnRequests) {
  const GrowingCase& c = GetParam();
  const int last = c.third ? 6 : 5;
  const std::vector<SimFault> faults{SimFault{SimFaultKind::Late, {{4, 4}}, c.firstMs},
                                     SimFault{SimFaultKind::Late, {{5, last}}, c.thenMs}};
  Open(SimConfig{}.lateMs, c.pace, faults, CTimer::kDelay);
  ASSERT_FALSE(HasFatalFailure());
  const std::string context = FaultsText(faults) + (c.pace ? ", paced" : "");
  harness.Begin(&port, handle, kId, kParamRead);
  ASSERT_TRUE(RunUntilDone(kParamRead, context));
  EXPECT_EQ(harness.Values(), Whole(kParamRead)) << context;
  EXPECT_GE(sim->RequestCount(), last);  // the whole spell was met
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusGrowingSpell,
                         ::testing::Values(GrowingCase{120, 180, false, false}, GrowingCase{120, 180, true, false},
                                           GrowingCase{130, 260, false, false}, GrowingCase{130, 260, true, false},
                                           GrowingCase{150, 300, false, false}, GrowingCase{150, 300, true, false},
                                           GrowingCase{200, 400, false, false}, GrowingCase{200, 400, true, false},
                                           GrowingCase{120, 180, true, true}, GrowingCase{130, 260, true, true},
                                           GrowingCase{200, 400, true, true}),
                         [](const auto& info) {
                           const GrowingCase& c = info.param;
                           return "Late" + std::to_string(c.firstMs) + "Then" + std::to_string(c.thenMs) + "ms" +
                                  (c.third ? "Twice" : "Once") + (c.pace ? "Paced" : "Instant");
                         });

// Spells whose requests each take their own service time, drawn from a
// seed: two or three spells of two or three requests, each request 110 to
// 300 ms, so that a spell grows or shrinks from one request to the next
// (each costs a transmission and a sync at least, so a run meets them); for
// the odd seeds 5 to 10 % of the replies lost as well (a lost reply stays
// lost, a sync's too). Every run's replies are its own requests'; the group
// gets through, started again after a give-up.
MixedFaults DrawVarying(std::uint32_t seed) {
  std::mt19937 draw(seed);
  const auto from = [&](int low, int high) { return low + static_cast<int>(draw() % (high - low + 1)); };
  MixedFaults m;
  m.lateMs = SimConfig{}.lateMs;
  m.pace = draw() % 2 == 0;
  std::vector<SimFault> late;
  const int spells = from(2, 3);
  int next = from(2, 8);
  for (int i = 0; i < spells; ++i) {
    const int length = from(2, 3);
    for (int n = next; n < next + length; ++n) late.push_back(SimFault{SimFaultKind::Late, {{n, n}}, from(110, 300)});
    m.spells.push_back({next, next + length - 1});
    next += length + from(2, 7);
  }
  const SimLossPattern losses(seed, seed % 2 ? from(50, 100) : 0, next + 20);
  m.faults = losses.Faults();
  m.faults.insert(m.faults.end(), late.begin(), late.end());
  m.text = FaultsText(m.faults) + (m.pace ? ", paced" : "");
  return m;
}

class ModbusVaryingSpells : public SlowController, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ModbusVaryingSpells, EveryReplyIsItsOwnRequests) {
  const MixedFaults m = DrawVarying(GetParam());
  Open(m.lateMs, m.pace, m.faults, CTimer::kDelay);
  ASSERT_FALSE(HasFatalFailure());
  harness.Begin(&port, handle, kId, kParamRead);
  ASSERT_TRUE(RunUntilDone(kParamRead, m.text));
  EXPECT_EQ(harness.Values(), Whole(kParamRead)) << m.text;
  EXPECT_GE(sim->RequestCount(), m.spells.back().first);  // every spell was met
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusVaryingSpells, ::testing::Range(1u, 17u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

// A controller that takes its own time over every request, the syncs too: a
// service time drawn per request from a range, the same for the seed. One
// run of the group: whether it gets through or is given up, every reply it
// reports is its own request's. Up to 140 ms it gets through: a request
// that goes out while the controller is idle has its reply within 140 ms,
// before its second time-out, and takes it even when it comes after the
// first; an owed reply or the sync's comes within 140 ms of the one before
// it, inside the shortest quiet period (a time-out and a half), so no sync
// goes out twice, and once the sync is answered the controller is idle.
struct ServiceCase {
  int minMs;
  int maxMs;
  unsigned seed;
  bool through;  // the run must get through
};

class ModbusRandomService : public SlowController, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ModbusRandomService, EveryReplyIsItsOwnRequests) {
  const ServiceCase& c = GetParam();
  SimConfig config;
  config.serviceMinMs = c.minMs;
  config.serviceMaxMs = c.maxMs;
  config.serviceSeed = c.seed;
  Open(config, CTimer::kDelay);
  ASSERT_FALSE(HasFatalFailure());
  const std::string context = "service " + std::to_string(c.minMs) + "-" + std::to_string(c.maxMs) + " ms, seed " +
                              std::to_string(c.seed);
  harness.Begin(&port, handle, kId, kParamRead);
  const bool through = harness.Run(kParamRead);
  ExpectOwnReplies(kParamRead, context);
  if (c.through) {
    EXPECT_TRUE(through) << context << ", attempts " << ::testing::PrintToString(harness.Trace());
    EXPECT_EQ(harness.Values(), Whole(kParamRead)) << context;
  }
}

std::vector<ServiceCase> ServiceRows() {
  std::vector<ServiceCase> rows;
  for (unsigned seed = 1; seed <= 6; ++seed) rows.push_back({20, 140, seed, true});
  for (const auto& [minMs, maxMs] : {std::pair{20, 200}, std::pair{50, 250}}) {
    for (unsigned seed = 1; seed <= 4; ++seed) rows.push_back({minMs, maxMs, seed, false});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusRandomService, ::testing::ValuesIn(ServiceRows()), [](const auto& info) {
  const ServiceCase& c = info.param;
  return "Service" + std::to_string(c.minMs) + "To" + std::to_string(c.maxMs) + "msSeed" + std::to_string(c.seed);
});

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

// A controller that has fallen silent: nothing is answered. The first run
// sends its first request three times and gives it up. Every run after it,
// on the same exchange or a new one on the port, still owes those
// transmissions' replies: it syncs first, the sync goes out three times
// unanswered, and the request is given up without going out at all. The
// frames are counted: the request's three, then three syncs a run.
class ModbusSilentController : public SlowController, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ModbusSilentController, AfterTheFirstGiveUpOnlySyncsGoOut) {
  const std::uint32_t group = GetParam();
  Open(SimConfig{}.lateMs, false, {SimFault{SimFaultKind::NoReply, {}}}, CTimer::kDelay);
  ASSERT_FALSE(HasFatalFailure());
  const ParamImage image;  // the data of a write group
  harness.Begin(&port, handle, kId, group);
  EXPECT_FALSE(harness.Run(group, image.data()));
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, 2, 3}));
  const std::uint8_t function = static_cast<std::uint8_t>(CCommand().GetRequestFunctionCode(group, 0));
  std::vector<std::uint8_t> expected(3, function);
  for (const bool newExchange : {false, true, true}) {
    if (newExchange) {
      harness.modbus.reset();
      harness.Begin(&port, handle, kId, group);
    }
    harness.notices.clear();
    EXPECT_FALSE(harness.Run(group, image.data()));
    EXPECT_EQ(harness.Trace(), (std::vector<int>{3})) << (newExchange ? "new exchange" : "same exchange");
    expected.insert(expected.end(), 3, 0x08);
  }
  harness.Loop().RunFor(kPause);  // room for a stray frame
  std::vector<std::uint8_t> functions;
  for (const std::vector<std::uint8_t>& frame : sim->Received()) functions.push_back(frame[1]);
  EXPECT_EQ(functions, expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusSilentController, ::testing::Values(kSvAndApl, 7u),
                         [](const auto& info) { return "Group" + std::to_string(info.param); });

// A give-up with read replies owed, then the port closed and opened again,
// as the communication check does, or retuned to the same rate: the echo
// test and the SV and APL reads run at once, and no reply owed from before
// may be taken for the new reads. The book starts afresh but owes those
// values from before: the first read goes after a sync. What is owed ahead
// of the read replies differs:
// - An old sync's reply. The SV read's first transmission is lost, so the
//   APL read, a read of the same size, waits for a sync; the sync's first
//   reply is late, so it goes out again, and its second reply is later
//   still: the APL read goes out once the first has come and is given up,
//   its replies owed behind the sync's, each 100 ms after the one before.
//   The old sync's reply answers nothing after the reopen; the echo test's
//   own reply comes after every owed reply.
// - An old echo test's reply. The echo test's first reply is late, so it
//   goes out again; the first reply comes and the second, slower still, is
//   owed. An echo carries no values, so the SV read goes out without a sync
//   and is given up while the controller works on that echo. After the
//   reopen its reply, the same frame as any echo test's, answers the new
//   echo test while the SV read replies are still owed behind it.
// The time-out is 300 ms, so that on a loaded machine too the old reply
// comes after the reopened port's echo test went out.
struct Road {
  std::uint32_t group;
  bool through;
  std::vector<int> trace;
};

struct ReopenCase {
  const char* name;
  std::vector<SimFault> faults;
  std::vector<Road> before;  // the roads before the reopen, the last given up
  int lateAfterEchoTest;     // late replies sent once the new echo test is done
  bool retune;               // the rate set again instead of a close and an open
};

std::vector<SimFault> OldSync(int secondSyncMs) {
  return {SimFault{SimFaultKind::NoReply, {{1, 1}}}, SimFault{SimFaultKind::Late, {{3, 3}}, 600},
          SimFault{SimFaultKind::Late, {{4, 4}}, secondSyncMs}, SimFault{SimFaultKind::Late, {{5, 7}}, 100}};
}

std::vector<SimFault> OldEchoTest(int secondEchoMs) {
  return {SimFault{SimFaultKind::Late, {{1, 1}}, 400}, SimFault{SimFaultKind::Late, {{2, 2}}, secondEchoMs},
          SimFault{SimFaultKind::Late, {{3, 5}}, 200}};
}

const std::vector<Road> kSyncThenGivenUp{{kSvAndApl, false, {0, 1, -1, 0, 1, 2, 3}}};
const std::vector<Road> kEchoTestThenGivenUp{{kEchoTest, true, {0, 1, -1}}, {kSvAndApl, false, {0, 1, 2, 3}}};

class ModbusReopenAfterGiveUp : public SlowController, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(ModbusReopenAfterGiveUp, RepliesOwedBeforeAreNeverTaken) {
  const ReopenCase& c = GetParam();
  const std::string context = FaultsText(c.faults);
  Open(SimConfig{}.lateMs, false, c.faults, milliseconds(300));
  ASSERT_FALSE(HasFatalFailure());
  harness.Begin(&port, handle, kId, c.before.front().group);
  for (const Road& road : c.before) {
    harness.notices.clear();
    ASSERT_EQ(harness.Run(road.group), road.through) << context;
    ASSERT_EQ(harness.Trace(), road.trace) << context;
  }
  ASSERT_EQ(sim->LateSent(), 1) << "an owed reply came before the give-up; " << context;
  harness.modbus.reset();
  if (c.retune) {
    ASSERT_EQ(port.SetBaud(SimConfig{}.baud, handle), handle);
  } else {
    port.Close();
    handle = port.OpenDevice(sim->Path(), SimConfig{}.baud);
    ASSERT_NE(handle, nullptr);
  }
  const std::size_t reopenedAt = sim->Received().size();

  harness.notices.clear();
  harness.Begin(&port, handle, kId, kEchoTest);
  EXPECT_TRUE(harness.Run(kEchoTest)) << context << ", attempts " << ::testing::PrintToString(harness.Trace());
  EXPECT_EQ(sim->LateSent(), c.lateAfterEchoTest) << "not as planned; " << context;
  harness.notices.clear();
  EXPECT_TRUE(harness.Run(kSvAndApl)) << context << ", attempts " << ::testing::PrintToString(harness.Trace());
  ExpectOwnReplies(kSvAndApl, context);
  EXPECT_EQ(harness.Values(), Whole(kSvAndApl)) << context;

  // The first read after the reopen follows a sync: an echo whose test data
  // is not the echo test's.
  const std::vector<std::vector<std::uint8_t>> frames = sim->Received();
  std::size_t read = reopenedAt;
  while (read < frames.size() && frames[read][1] != 0x03) ++read;
  ASSERT_LT(read, frames.size());
  ASSERT_GT(read, reopenedAt + 1);
  EXPECT_TRUE(IsSyncFrame(frames[read - 1])) << "the frame before the first read is no sync";
}

// The old sync's reply comes about 200, 300 or 400 ms after the reopened
// port's echo test went out; the old echo test's reply about 150, 200 or
// 250 ms after it.
INSTANTIATE_TEST_SUITE_P(Replies, ModbusReopenAfterGiveUp,
                         ::testing::Values(ReopenCase{"OldSync1850ms", OldSync(1850), kSyncThenGivenUp, 5, false},
                                           ReopenCase{"OldSync1950ms", OldSync(1950), kSyncThenGivenUp, 5, false},
                                           ReopenCase{"OldSync2050ms", OldSync(2050), kSyncThenGivenUp, 5, false},
                                           ReopenCase{"OldEchoTest1050ms", OldEchoTest(1050), kEchoTestThenGivenUp, 2,
                                                      false},
                                           ReopenCase{"OldEchoTest1150ms", OldEchoTest(1150), kEchoTestThenGivenUp, 2,
                                                      false},
                                           ReopenCase{"OldEchoTestRetuned1100ms", OldEchoTest(1100),
                                                      kEchoTestThenGivenUp, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
