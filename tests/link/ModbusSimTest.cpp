#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "link/CEepromMap.h"
#include "link/ParamImage.h"
#include "link/StepImage.h"
#include "tests/link/LinkHarness.h"
#include "tests/link/SimLine.h"
#include "tools/sim/SimServer.h"

// The next write to the descriptor g_hangUpAtWrite first closes the other end
// of its pseudo-terminal, g_lineToHangUp, once the test has handed it over:
// the line hangs up.
std::atomic<int> g_hangUpAtWrite{-1};
std::atomic<int> g_lineToHangUp{-1};

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using WriteFn = ssize_t (*)(int, const void*, size_t);
  static const WriteFn real = reinterpret_cast<WriteFn>(::dlsym(RTLD_NEXT, "write"));
  if (fd >= 0 && g_hangUpAtWrite.load() == fd && g_hangUpAtWrite.exchange(-1) == fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int line = -1;
    while ((line = g_lineToHangUp.exchange(-1)) < 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    if (line >= 0) ::close(line);
  }
  return real(fd, data, size);
}

namespace {

constexpr int kBaud = 38400;
constexpr std::uint32_t kId = 1;
// A late reply comes after the master's time-out, before a second one ends.
constexpr int kLateMs = static_cast<int>(LinkHarness::kTestTimeout.count() * 3 / 2);

std::vector<std::uint32_t> FirstTwo(const std::vector<std::uint32_t>& values) {
  return {values.begin(), values.begin() + static_cast<long>(std::min<std::size_t>(values.size(), 2))};
}

// The tests' simulator: late replies come kLateMs after their request.
SimConfig TestConfig() {
  SimConfig config;
  config.id = static_cast<int>(kId);
  config.lateMs = kLateMs;
  return config;
}

class ModbusSim : public SimLine {
 protected:
  void SetUp() override { StartSim(TestConfig()); }
  void Restart(SimConfig config) {
    harness.modbus.reset();
    port.Close();
    sim->Stop();
    config.id = static_cast<int>(kId);
    StartSim(config);
  }
  void Fault(const char* text) { Faults({text}); }
  void Faults(const std::vector<const char*>& texts) {
    std::vector<SimFault> faults;
    for (const char* text : texts) {
      std::optional<SimFault> fault = SimFault::Parse(text);
      ASSERT_TRUE(fault) << text;
      faults.push_back(*fault);
    }
    sim->SetFaults(faults);
  }
};

TEST_F(ModbusSim, EchoRequestIsExact) {
  harness.Begin(&port, handle, kId, 1);
  ASSERT_TRUE(harness.Run(1));
  const auto received = sim->Received();
  ASSERT_GE(received.size(), 1u);
  const std::vector<std::uint8_t> expected{0x01, 0x08, 0x00, 0x00, 0x12, 0x34};
  ASSERT_EQ(received[0].size(), 8u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), received[0].begin()));
  const std::uint16_t crc = SimController::Crc16(expected.data(), expected.size());
  EXPECT_EQ(received[0][6], crc & 0xFF);
  EXPECT_EQ(received[0][7], crc >> 8);
}

TEST_F(ModbusSim, SvAndAplNumbers) {
  harness.Begin(&port, handle, kId, 11);
  ASSERT_TRUE(harness.Run(11));
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
}

TEST_F(ModbusSim, ParameterAreaWriteThenReadBack) {
  ParamImage image;
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  harness.Begin(&port, handle, kId, 7);
  ASSERT_TRUE(harness.Run(7, image.data()));
  // What landed: the image, except the controller's own high byte of 0x000C.
  ParamImage landed = image;
  landed.bytes[2 * 0x000C] = 0x5A;
  for (std::uint32_t r = 0; r < 0x180; ++r) {
    ASSERT_EQ(sim->Controller().Register(r), (landed.bytes[2 * r] << 8) | landed.bytes[2 * r + 1]) << r;
  }
  EXPECT_EQ(sim->Controller().ParamArea().bytes, landed.bytes);
  harness.notices.clear();
  ASSERT_TRUE(harness.Run(6));
  // The read-back splits into the register map's items, in register order.
  EXPECT_EQ(harness.Values(), ParamItemValues(landed));
}

// Register 0x000C: read and written back around a write (groups 2 and 3),
// its high byte stays the controller's own whatever the master sends.
TEST_F(ModbusSim, Register0cKeepsTheControllersHighByte) {
  const std::uint8_t word[2] = {0xFF, 0xC8};
  harness.Begin(&port, handle, kId, 2);
  ASSERT_TRUE(harness.Run(2, word));
  // The read's two items (the write's reply repeats them).
  EXPECT_EQ(FirstTwo(harness.Values()), (std::vector<std::uint32_t>{0x5A, 0x01}));
  EXPECT_EQ(sim->Controller().Register(0x000C), 0x5AC8);
  const std::uint8_t final[2] = {0x00, 0x01};
  harness.notices.clear();
  ASSERT_TRUE(harness.Run(3, final));
  EXPECT_EQ(FirstTwo(harness.Values()), (std::vector<std::uint32_t>{0x5A, 0xC8}));
  EXPECT_EQ(sim->Controller().Register(0x000C), 0x5A01);
}

TEST(SimControllerModel, HighByteOfRegister0cIsConfigurable) {
  for (const int high : {0x00, 0x5A, 0xA5, 0xFF}) {
    SimController controller(300, 20099, high);
    EXPECT_EQ(controller.Register(0x000C), (high << 8) | 0x01) << high;
    // A write of 0x000C inside a longer block changes only its low byte.
    std::vector<std::uint8_t> pdu{0x10, 0x00, 0x0B, 0x00, 0x02, 0x04, 0x12, 0x34, 0xEE, 0x07};
    const std::vector<std::uint8_t> reply = controller.Answer(1, pdu.data(), pdu.size());
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_EQ(reply[1], 0x10);
    EXPECT_EQ(controller.Register(0x000B), 0x1234);
    EXPECT_EQ(controller.Register(0x000C), (high << 8) | 0x07) << high;
  }
}

// Group 5 clears the encoder adjustment: 0x9208 and 0x920B-0x920C become 0.
TEST_F(ModbusSim, EncoderClearRegistersAreWritten) {
  for (const std::uint32_t r : {0x9208u, 0x920Bu, 0x920Cu}) ASSERT_NE(sim->Controller().Register(r), 0) << r;
  const std::uint8_t zeros[6] = {};
  harness.Begin(&port, handle, kId, 5);
  ASSERT_TRUE(harness.Run(5, zeros));
  for (const std::uint32_t r : {0x9208u, 0x920Bu, 0x920Cu}) EXPECT_EQ(sim->Controller().Register(r), 0) << r;
}

// Preloaded areas are what the backup reads (groups 6 and 8), and what the
// areas' read-out returns.
TEST_F(ModbusSim, PreloadedAreasAreReadBack) {
  ParamImage image;
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
  StepImage steps;
  for (std::size_t i = 0; i < steps.bytes.size(); ++i) steps.bytes[i] = static_cast<std::uint8_t>(i * 5 + 2);
  sim->Controller().LoadParamArea(image);
  sim->Controller().LoadStepArea(steps);
  EXPECT_EQ(sim->Controller().ParamArea().bytes, image.bytes);
  EXPECT_EQ(sim->Controller().StepArea().bytes, steps.bytes);
  harness.Begin(&port, handle, kId, 6);
  ASSERT_TRUE(harness.Run(6));
  EXPECT_EQ(harness.Values(), ParamItemValues(image));
  for (const std::size_t n : {1u, 17u, 64u}) {
    harness.notices.clear();
    ASSERT_TRUE(harness.Run(8, nullptr, static_cast<std::int32_t>((n - 1) * 16)));
    std::vector<std::uint32_t> expected;
    std::size_t at = 0;
    for (const RegisterItem& item : CEepromMap::StepTable()) {
      std::uint32_t value = 0;
      for (std::uint32_t i = 0; i < item.size; ++i) value = (value << 8) | steps.Record(n)[at++];
      expected.push_back(value);
    }
    EXPECT_EQ(harness.Values(), expected) << "step " << n;
  }
}

TEST_F(ModbusSim, StepSixtyFourWriteAndRead) {
  StepImage steps;
  for (std::size_t i = 0; i < steps.bytes.size(); ++i) steps.bytes[i] = static_cast<std::uint8_t>(i ^ 0x5A);
  harness.Begin(&port, handle, kId, 9);
  ASSERT_TRUE(harness.Run(9, steps.Record(64), 63 * 16));
  for (std::uint32_t i = 0; i < 16; ++i) {
    const std::uint8_t* b = steps.Record(64) + 2 * i;
    EXPECT_EQ(sim->Controller().Register(0x7F0 + i), (b[0] << 8) | b[1]);
  }
  harness.notices.clear();
  ASSERT_TRUE(harness.Run(8, nullptr, 63 * 16));
  EXPECT_EQ(harness.Values().size(), 12u);
  const auto received = sim->Received();
  ASSERT_GE(received.back().size(), 4u);
  EXPECT_EQ(received.back()[2], 0x07);
  EXPECT_EQ(received.back()[3], 0xF0);
}

TEST_F(ModbusSim, EveryGroupRuns) {
  ParamImage image;
  StepImage steps;
  const std::uint8_t word[6] = {0x00, 0xC8, 0, 0, 0, 0};
  harness.Begin(&port, handle, kId, 1);
  for (std::uint32_t group = 1; group <= CCommand::kGroupCount; ++group) {
    const std::uint8_t* data = group == 7 ? image.data() : group == 9 ? steps.data() : word;
    EXPECT_TRUE(harness.Run(group, data)) << "group " << group;
  }
}

// Paced, an exchange lasts at least the wire time of its requests and its
// replies at 10 bits a byte, although the pseudo-terminal itself is instant.
// (Only a lower bound: the machine's load can only make it longer.)
TEST_F(ModbusSim, PaceTakesTheWireTimeOfRequestsAndReplies) {
  SimConfig config;
  config.baud = 9600;
  config.pace = true;
  Restart(config);
  ASSERT_FALSE(HasFatalFailure());
  harness.Begin(&port, handle, kId, 11);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(harness.Run(11));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
  const int bytes = 2 * (8 + 7);  // two reads of one register: request 8 bytes, reply 7
  EXPECT_GE(elapsed, std::chrono::microseconds(bytes * 10'000'000LL / 9600));
}

// Faults of the reply. The assertions hold whatever the machine's load: a
// reply may always come late and cost an extra transmission.
struct FaultCase {
  const char* fault;
  int mustReach;  // the attempt that the fault forces at least
};

class ModbusFaults : public ModbusSim, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ModbusFaults, RecoverOnALaterTransmission) {
  const FaultCase& c = GetParam();
  Fault(c.fault);
  harness.Begin(&port, handle, kId, 4);
  EXPECT_TRUE(harness.Run(4));
  const std::vector<int> trace = harness.Trace();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace.front(), 0);
  EXPECT_EQ(trace.back(), -1);
  EXPECT_GE(trace[trace.size() - 2], c.mustReach);
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44}));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ModbusFaults,
    ::testing::Values(FaultCase{"noise", 0},          // stray bytes before every reply
                      FaultCase{"split", 0},          // every reply in pieces with gaps
                      FaultCase{"exception:1", 1},    // never accepted: time-out
                      FaultCase{"wrong-count:1", 1},
                      FaultCase{"wrong-id:1", 1},
                      FaultCase{"crc:1", 1},          // sent again at once
                      FaultCase{"none:1-2", 2}),
    [](const auto& info) {
      std::string name = info.param.fault;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

class ModbusGiveUp : public ModbusSim, public ::testing::WithParamInterface<const char*> {};

TEST_P(ModbusGiveUp, AfterThreeTransmissions) {
  Fault(GetParam());
  harness.Begin(&port, handle, kId, 4);
  EXPECT_FALSE(harness.Run(4));
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(harness.notices.back().status.error, 0u);
  EXPECT_EQ(sim->RequestCount(), 3);  // nothing is sent with attempt 3
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusGiveUp, ::testing::Values("none", "crc", "exception"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ModbusSim, RequestAtAnotherBaudRateGetsNoReply) {
  ASSERT_EQ(port.SetBaud(9600, handle), handle);
  harness.Begin(&port, handle, kId, 1);
  EXPECT_FALSE(harness.Run(1));
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(port.SetBaud(kBaud, handle), handle);
  harness.notices.clear();
  EXPECT_TRUE(harness.Run(1));
}

TEST_F(ModbusSim, OtherSlaveIdGetsNoReply) {
  harness.Begin(&port, handle, 2, 1);
  EXPECT_FALSE(harness.Run(1));
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ModbusSim, NoPortHandleReportsErrorAtOnce) {
  harness.Begin(nullptr, nullptr, kId, 1);
  EXPECT_FALSE(harness.Run(1));
  ASSERT_EQ(harness.notices.size(), 1u);
  EXPECT_EQ(harness.notices[0].status.error, 1u);
  EXPECT_EQ(harness.notices[0].status.attempt, 0u);
}

// A reply later than the time-out: the request goes out again, and the
// answers owed to the earlier transmission never pass for the next request.
TEST_F(ModbusSim, LateReplyNeverAnswersTheNextRequest) {
  Fault("late:1");
  harness.Begin(&port, handle, kId, 11);
  ASSERT_TRUE(harness.Run(11));
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
  const std::vector<int> trace = harness.Trace();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[1], 1);
  // A further group on the same exchange still gets its own replies.
  ASSERT_TRUE(harness.Run(1));
  harness.notices.clear();  // an echo reply carries the last read's values
  ASSERT_TRUE(harness.Run(11));
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
}

// The line is cut when the first request arrives: the transmission that
// meets the cut line reports error 1, which is the last notice. That is the
// first transmission itself when the cut comes while it is being written,
// else the one after its time-out.
TEST_F(ModbusSim, CutLineEndsWithSendError) {
  Fault("cut:1");
  harness.Begin(&port, handle, kId, 4);
  EXPECT_FALSE(harness.Run(4));
  harness.Loop().RunFor(std::chrono::milliseconds(100));  // room for a stray notice
  const std::vector<int> trace = harness.Trace();
  ASSERT_TRUE(trace == std::vector<int>{0} || trace == (std::vector<int>{0, 1})) << ::testing::PrintToString(trace);
  for (const LinkHarness::Notice& notice : harness.notices) {
    EXPECT_EQ(notice.status.error, &notice == &harness.notices.back() ? 1u : 0u);
  }
  EXPECT_TRUE(handle->IsGone());
  EXPECT_TRUE(sim->IsCut());
}

// Late replies from a busy controller: it answers a request late, and the
// requests that came meanwhile after it, each in turn. Replies owed to
// earlier transmissions then come while later requests wait for their own:
// they never pass for those. Reads of equal size cannot be told apart by
// their content.
//
// Rows without a late time: the reply comes after the test's time-out and
// before a second one ends; one round of the group. Rows with one: the
// line's own time-out (100 ms), and replies that come that long after the
// controller turns to their request, spaced so that no late request waits
// behind another (below); the write groups read back what they wrote, as a
// write does, and the step groups run step after step, as the backup and the
// write do.
// Rounds go on, on the same exchange, until every late reply has come, and
// one round more. Every reply reported is its own request's and every write
// landed. A controller busy for longer than three time-outs makes the
// master give the request up, as it should; the run of the group is then
// started again, as a technician would after the communication error, until
// it gets through.
struct LateCase {
  std::vector<const char*> faults;
  std::uint32_t group;
  int lateMs = 0;  // 0: kLateMs with the test's time-out
  bool pace = false;
};

// How many requests the late faults hit.
int LateRequests(const std::vector<const char*>& faults) {
  int count = 0;
  for (const char* text : faults) {
    const std::optional<SimFault> fault = SimFault::Parse(text);
    if (!fault || fault->kind != SimFaultKind::Late) continue;
    for (const auto& [first, last] : fault->ranges) count += last - first + 1;
  }
  return count;
}

// Step record n split into the step table's items, as a step read reports it.
std::vector<std::uint32_t> StepItemValues(const StepImage& steps, std::size_t n) {
  std::vector<std::uint32_t> values;
  std::size_t at = 0;
  for (const RegisterItem& item : CEepromMap::StepTable()) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < item.size; ++i) value = (value << 8) | steps.Record(n)[at++];
    values.push_back(value);
  }
  return values;
}

// How long a group is started again after give-ups: longer than a
// controller stays busy when several late replies of 2 s meet.
constexpr std::chrono::seconds kRetryFor{20};

class ModbusLateReplies : public ModbusSim, public ::testing::WithParamInterface<LateCase> {
 protected:
  static constexpr int kMaxRounds = 200;
  static constexpr std::size_t kSteps = 64;

  void Round(std::uint32_t group, int round, bool readBack) {
    switch (group) {
      case 11:
        ASSERT_TRUE(Run(11));
        EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
        break;
      case 6:
        ReadParams();
        break;
      case 7:
        WriteParams(round);
        if (readBack && !HasFatalFailure()) ReadParams();
        break;
      case 8:
        ReadSteps();
        break;
      case 9:
        WriteSteps(round);
        if (readBack && !HasFatalFailure()) ReadSteps();
        break;
      default:
        FAIL() << "group " << group;
    }
  }
  // One run of a group with only its own notices; on a line with late
  // replies, started again at once after a give-up.
  bool Run(std::uint32_t group, const std::uint8_t* data = nullptr, std::int32_t offset = 0) {
    const std::chrono::milliseconds retryFor = GetParam().lateMs ? kRetryFor : std::chrono::milliseconds(0);
    return RunUntilThrough(harness, retryFor, std::chrono::milliseconds(200), group, data, offset);
  }
  void ReadParams() {
    ASSERT_TRUE(Run(6));
    ASSERT_EQ(harness.Values(), ParamItemValues(sim->Controller().ParamArea()));
  }
  void ReadSteps() {
    for (std::size_t n = 1; n <= kSteps; ++n) {
      ASSERT_TRUE(Run(8, nullptr, static_cast<std::int32_t>((n - 1) * 16))) << "step " << n;
      ASSERT_EQ(harness.Values(), StepItemValues(sim->Controller().StepArea(), n)) << "step " << n;
    }
  }
  // Another image each round, so that every round's writes show.
  void WriteParams(int round) {
    ParamImage image = sim->Controller().ParamArea();
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
      image.bytes[i] = static_cast<std::uint8_t>(~image.bytes[i] ^ round);
    }
    ASSERT_TRUE(Run(7, image.data()));
    // Register 0x000C keeps the controller's own high byte.
    const std::uint32_t reg0cHigh = sim->Controller().Register(0x000C) & 0xFF00;
    image.bytes[2 * 0x000C] = static_cast<std::uint8_t>(reg0cHigh >> 8);
    for (std::uint32_t r = 0; r < 0x180; ++r) {
      ASSERT_EQ(sim->Controller().Register(r), (image.bytes[2 * r] << 8) | image.bytes[2 * r + 1]) << r;
    }
  }
  void WriteSteps(int round) {
    StepImage steps = sim->Controller().StepArea();
    for (std::size_t i = 0; i < steps.bytes.size(); ++i) {
      steps.bytes[i] = static_cast<std::uint8_t>(~steps.bytes[i] ^ round);
    }
    for (std::size_t n = 1; n <= kSteps; ++n) {
      ASSERT_TRUE(Run(9, steps.Record(n), static_cast<std::int32_t>((n - 1) * 16))) << "step " << n;
    }
    ASSERT_EQ(sim->Controller().StepArea().bytes, steps.bytes);
  }
};

TEST_P(ModbusLateReplies, NeverAnswerTheNextRequest) {
  const LateCase& c = GetParam();
  if (c.lateMs) {
    SimConfig config = TestConfig();
    config.lateMs = c.lateMs;
    config.pace = c.pace;
    Restart(config);
    ASSERT_FALSE(HasFatalFailure());
    CTimer::SetDelay(CTimer::kDelay);
  }
  Faults(c.faults);
  harness.Begin(&port, handle, kId, c.group);
  if (!c.lateMs) {
    Round(c.group, 0, false);
    return;
  }
  const int late = LateRequests(c.faults);
  int round = 0;
  while (sim->LateSent() < late && round < kMaxRounds) {
    Round(c.group, round++, true);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(sim->LateSent(), late);
  Round(c.group, round, true);  // after the last late reply
}

// Rows of late replies: each group at each late time, on a line paced at
// its rate and on an instant one.
std::vector<LateCase> LateRows() {
  std::vector<LateCase> rows{
      LateCase{{"late:1-2"}, 11}, LateCase{{"late:2-3"}, 11}, LateCase{{"late:1-2"}, 6}, LateCase{{"late:2-3"}, 6},
      // late, then the next request is not answered (or not even carried out)
      LateCase{{"late:1-2", "none:3"}, 11}, LateCase{{"late:2-3", "none:4"}, 6},
      LateCase{{"late:1-2", "skip:3"}, 7}, LateCase{{"late:4-5", "skip:6"}, 7}};
  struct GroupFaults {
    std::uint32_t group;
    std::vector<const char*> faults;
  };
  // Several late replies in a group: reads of 32 bytes in the first rounds
  // (a write's read-backs follow its writes), and for the writes a write
  // request too. They are spaced so that none arrives while the controller
  // is still busy with another: in a late reply's 2 s the master sends about
  // a dozen requests (three transmissions and a give-up, a pause, again),
  // and a late request queued behind a late one is answered only after both,
  // later than the horizon of 25 reply time-outs, by design not waited for.
  const GroupFaults groups[] = {{11, {"late:2,40,80"}},
                                {6, {"late:3,30,60,90"}},
                                {8, {"late:3,30,60,90"}},
                                {7, {"late:3,30,60,90,120"}},
                                {9, {"late:3,40,70,100"}}};
  for (const GroupFaults& g : groups) {
    for (const int lateMs : {120, 250, 400, 700, 1000, 2000}) {
      for (const bool pace : {false, true}) rows.push_back(LateCase{g.faults, g.group, lateMs, pace});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusLateReplies, ::testing::ValuesIn(LateRows()), [](const auto& info) {
  const LateCase& c = info.param;
  std::string name = "Case" + std::to_string(info.index) + "Group" + std::to_string(c.group);
  if (c.lateMs) name += "Late" + std::to_string(c.lateMs) + "ms" + (c.pace ? "Paced" : "Instant");
  return name;
});

// A late reply where an exchange or a group ends, with the next one
// started at once: the replies still owed come first and are not taken for
// the next requests, reads of the same size.
struct LateEndCase {
  int lateMs;
  bool pace;
};

class ModbusLateAtTheEnd : public ModbusSim, public ::testing::WithParamInterface<LateEndCase> {
 protected:
  void SetUp() override {
    SimConfig config = TestConfig();
    config.lateMs = GetParam().lateMs;
    config.pace = GetParam().pace;
    StartSim(config);
    CTimer::SetDelay(CTimer::kDelay);
  }
  void ReadStep(std::size_t n) {
    ASSERT_TRUE(RunUntilThrough(harness, kRetryFor, {}, 8, nullptr, static_cast<std::int32_t>((n - 1) * 16)));
    EXPECT_EQ(harness.Values(), StepItemValues(sim->Controller().StepArea(), n)) << "step " << n;
  }
};

// Group 11 ends with the APL read, late; group 11 again at once, on the
// same exchange: its SV read is a read of that size.
TEST_P(ModbusLateAtTheEnd, LastRequestOfAGroupThenTheNextGroup) {
  Fault("late:2");
  harness.Begin(&port, handle, kId, 11);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(RunUntilThrough(harness, kRetryFor, {}, 11)) << "round " << round;
    EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099})) << "round " << round;
  }
}

// A step read late, the exchange ended after its last notice (given up or
// answered), and a new exchange started at once that reads the next step.
TEST_P(ModbusLateAtTheEnd, EndedExchangeThenANewOne) {
  Fault("late:1");
  harness.Begin(&port, handle, kId, 8);
  harness.Run(8, nullptr, 4 * 16);  // step 5; given up when the controller stays busy
  harness.modbus.reset();
  harness.Begin(&port, handle, kId, 8);
  ReadStep(6);
  ReadStep(5);
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusLateAtTheEnd,
                         ::testing::Values(LateEndCase{150, false}, LateEndCase{150, true}, LateEndCase{700, false},
                                           LateEndCase{700, true}, LateEndCase{2000, false}, LateEndCase{2000, true}),
                         [](const auto& info) {
                           return "Late" + std::to_string(info.param.lateMs) + "ms" +
                                  (info.param.pace ? "Paced" : "Instant");
                         });

// A write or echo reply that repeats another request's fields answers an
// earlier request: it is hunted over, and the request goes out again after
// its time-out.
class ModbusForeignEcho : public ModbusSim, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ModbusForeignEcho, IsNoReply) {
  Fault("wrong-echo:1");
  const std::uint8_t word[2] = {0x12, 0x34};
  harness.Begin(&port, handle, kId, GetParam());
  ASSERT_TRUE(harness.Run(GetParam(), word));
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, -1}));
  if (GetParam() == 10) {
    EXPECT_EQ(sim->Controller().Register(0x00EF), 0x1234);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ModbusForeignEcho, ::testing::Values(1u, 10u),
                         [](const auto& info) { return "Group" + std::to_string(info.param); });

// A good reply to a request sent again is reported at once, not when the
// time-out of that transmission would have ended.
TEST_F(ModbusSim, ReplyToAResentRequestIsReportedAtOnce) {
  Fault("none:1");
  harness.Begin(&port, handle, kId, 4);
  harness.modbus->SendCurrent();
  CTimer::SetDelay(std::chrono::minutes(10));  // the second transmission's time-out
  ASSERT_TRUE(harness.Wait());
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44}));
}

// A dialog that ends the exchange inside the reply's handling and starts a
// new one at once (the automatic search does): no deadlock, no stray byte.
TEST_F(ModbusSim, EndAndRestartInsideTheHandler) {
  int restarts = 0;
  harness.hook = [&](const LinkHarness::Notice& notice) {
    if (!notice.reply || restarts >= 5) return false;
    ++restarts;
    harness.modbus.reset();  // deletes the exchange, stops the receive thread
    harness.Begin(&port, handle, kId, 4);
    harness.modbus->SendCurrent();
    return true;
  };
  harness.Begin(&port, handle, kId, 4);
  EXPECT_TRUE(harness.Run(4));
  EXPECT_EQ(restarts, 5);
  EXPECT_EQ(harness.Values().size(), 12u);  // six replies of two values
}

// A dialog that ends the exchange inside the reply's handling, then closes
// the port and opens the same device again, inside the handler or just after
// it: the device is free the moment the port is closed, although the receive
// thread that delivered the reply is still on its way out.
TEST_F(ModbusSim, PortReopensAtOnceAfterEndingInsideTheHandler) {
  for (const bool insideHandler : {true, false}) {
    for (int round = 0; round < 20; ++round) {
      bool ended = false;
      bool reopened = false;
      harness.hook = [&](const LinkHarness::Notice& notice) {
        if (!notice.reply) return false;
        harness.modbus.reset();
        ended = true;
        if (insideHandler) {
          port.Close();
          handle = port.OpenDevice(sim->Path(), kBaud);
          reopened = handle != nullptr;
        }
        return true;
      };
      harness.Begin(&port, handle, kId, 4);
      harness.modbus->SendCurrent();
      ASSERT_TRUE(harness.Loop().RunUntil([&] { return ended; }, std::chrono::seconds(60)));
      if (!insideHandler) {
        port.Close();
        handle = port.OpenDevice(sim->Path(), kBaud);
        reopened = handle != nullptr;
      }
      ASSERT_TRUE(reopened) << (insideHandler ? "inside" : "after") << " the handler, round " << round;
    }
  }
}

// A time-out already on its way when its exchange ends never passes for a
// time-out of the next exchange, whose transmissions it does not know. The
// next one is an echo, which goes out at once: no sync waits for the ended
// exchange's owed reply.
TEST_F(ModbusSim, TimeOutOfAnEndedExchangeDoesNotReachTheNext) {
  Fault("none");
  port.StopReceive();
  for (int round = 0; round < 1000; ++round) {
    // Without a receive thread nothing blocks between the end of one
    // exchange and the transmission of the next.
    CTimer::SetDelay(std::chrono::milliseconds(0));  // due at once, racing the end of its exchange
    harness.Begin(nullptr, handle, kId, 4);
    harness.modbus->SendCurrent();
    harness.modbus.reset();
    CTimer::SetDelay(LinkHarness::kTestTimeout);
    harness.notices.clear();
    harness.Begin(nullptr, handle, kId, 1);
    harness.modbus->SendCurrent();
    harness.Loop().RunFor(std::chrono::milliseconds(1));
    ASSERT_EQ(harness.Trace(), (std::vector<int>{0})) << "round " << round;
    harness.modbus.reset();
  }
}

// Ending the exchange inside a bad-CRC give-up notice, which the receive
// thread sends: the receive thread is not waited for.
TEST_F(ModbusSim, EndInsideGiveUpFromReceiveThread) {
  Fault("crc");
  bool ended = false;
  harness.hook = [&](const LinkHarness::Notice& notice) {
    if (notice.status.attempt < 3) return false;
    harness.modbus.reset();
    port.StopReceive();
    ended = true;
    return true;
  };
  harness.Begin(&port, handle, kId, 4);
  harness.modbus->SendCurrent();
  EXPECT_TRUE(harness.Loop().RunUntil([&] { return ended; }, std::chrono::seconds(60)));
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, 2, 3}));
}

// Stop while replies stream in: nothing is reported afterwards.
TEST_F(ModbusSim, NothingReportedAfterStop) {
  bool stopped = false;
  harness.Begin(&port, handle, kId, 6);
  harness.hook = [&](const LinkHarness::Notice& notice) {
    if (notice.reply && notice.status.requestIndex == 2) {
      harness.modbus->SendNext();
      harness.modbus->Stop();
      stopped = true;
      return true;
    }
    return false;
  };
  harness.modbus->SendCurrent();
  ASSERT_TRUE(harness.Loop().RunUntil([&] { return stopped; }, std::chrono::seconds(60)));
  const std::size_t seen = harness.notices.size();
  harness.Loop().RunFor(std::chrono::milliseconds(300));  // room for a stray notice
  EXPECT_EQ(harness.notices.size(), seen);
  EXPECT_EQ(harness.notices.back().status.requestIndex, 3u);  // the send of request 3
}

// The port closes under a running exchange: the exchange ends, and neither
// the time-out nor a reply touches the closed port.
TEST_F(ModbusSim, PortClosedUnderARunningExchange) {
  Fault("none");
  CTimer::SetDelay(std::chrono::milliseconds(20));  // no reply is awaited here
  harness.Begin(&port, handle, kId, 4);
  harness.modbus->SendCurrent();
  port.Close();
  harness.Loop().RunFor(std::chrono::milliseconds(200));  // well past the time-out
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0}));
  harness.modbus->SendCurrent();  // refused: the exchange has ended
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0}));
}

// A line whose slave the test plays by hand, on a pseudo-terminal.
class ModbusHandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    ASSERT_TRUE(master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 &&
                ::ptsname_r(master_, name, sizeof name) == 0);
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    handle = port.OpenDevice(name, kBaud);
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    harness.modbus.reset();
    port.Close();
    g_hangUpAtWrite.store(-1);
    if (master_ >= 0) ::close(master_);
    if (const int line = g_lineToHangUp.exchange(-1); line >= 0) ::close(line);
  }
  // The next `length` bytes the master sent; fewer when none comes in `wait`.
  std::vector<std::uint8_t> Take(std::size_t length, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < length) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
      std::uint8_t b = 0;
      if (::read(master_, &b, 1) == 1) bytes.push_back(b);
    }
    return bytes;
  }
  void Answer(const std::vector<std::uint8_t>& frame) {
    EXPECT_EQ(::write(master_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  }
  // Sends the request of a one-request group with no receive thread, so that
  // what the slave answers waits unread; once `slaveDone` is set, starts the
  // receive thread. False when the slave never got done.
  bool SendWhileNotReceiving(std::uint32_t group, const std::atomic<bool>& slaveDone) {
    harness.Begin(nullptr, handle, kId, group);
    harness.modbus->SendCurrent();
    if (!harness.Loop().RunUntil([&] { return slaveDone.load(); }, std::chrono::seconds(10))) return false;
    port.StartReceive(&CModbus::RxByteThunk, handle);
    return true;
  }
  // Answers; then the line hangs up when the master next writes: that
  // transmission fails.
  void AnswerThenHangUp(const std::vector<std::uint8_t>& frame) {
    g_hangUpAtWrite.store(handle->Fd());
    ASSERT_EQ(::write(master_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    g_lineToHangUp.store(master_);
    master_ = -1;
  }

  LinkHarness harness;
  CComport port;
  PortHandle handle = nullptr;

 private:
  int master_ = -1;
};

// A bad reply is answered by a transmission at once; when that one cannot be
// written, its send error is the exchange's last notice: the time-out of the
// transmission before it sends nothing more.
TEST_F(ModbusHandLine, FailedResendAfterABadReplyIsTheLastNotice) {
  harness.Begin(&port, handle, kId, 4);
  harness.modbus->SendCurrent();
  ASSERT_EQ(Take(8).size(), 8u);
  std::vector<std::uint8_t> reply{0x01, 0x03, 0x02, 0x01, 0x2C};
  SimController::AppendCrc(reply);
  reply.back() ^= 0xFF;
  AnswerThenHangUp(reply);
  EXPECT_FALSE(harness.Wait());
  harness.Loop().RunFor(LinkHarness::kTestTimeout * 3 / 2);  // the first transmission's time-out has passed
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1}));
  EXPECT_EQ(harness.notices.back().status.error, 1u);
}

// The reply to the first transmission has come but is not read yet when the
// time-out sends the request again (a machine that stalls for a moment): it
// still answers the request, as a reply late by that much always did.
TEST_F(ModbusHandLine, AReplyWaitingUnreadWhenTheRequestGoesOutAgainAnswersIt) {
  SimController controller(300, 20099);
  std::atomic<bool> resent{false};
  std::thread slave([&] {
    const std::vector<std::uint8_t> request = Take(8);
    if (request.size() != 8) return;
    Answer(controller.Answer(kId, request.data() + 1, request.size() - 3));
    resent.store(Take(8).size() == 8);
  });
  const bool sentAgain = SendWhileNotReceiving(4, resent);
  slave.join();
  ASSERT_TRUE(sentAgain);
  EXPECT_TRUE(harness.Wait());
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44}));
}

// A reply that came while no exchange ran (late for an exchange that has
// ended) waits unread on the line: the next exchange does not take it for
// the reply to its first request, a read of the same size.
TEST_F(ModbusHandLine, AReplyLeftFromAnEndedExchangeIsNotTaken) {
  SimController controller(300, 20099);
  std::vector<std::uint8_t> stale{0x01, 0x03, 0x02, 0x0A, 0x0B};
  SimController::AppendCrc(stale);
  Answer(stale);
  std::atomic<bool> answered{false};
  std::thread slave([&] {
    const std::vector<std::uint8_t> request = Take(8);
    if (request.size() != 8) return;
    Answer(controller.Answer(kId, request.data() + 1, request.size() - 3));
    answered.store(true);
  });
  const bool replied = SendWhileNotReceiving(4, answered);  // both replies wait unread
  slave.join();
  ASSERT_TRUE(replied);
  EXPECT_TRUE(harness.Wait());
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44}));
}

// The reply to the first transmission is still arriving when the time-out
// sends the request again: it is not cut off. It began before that
// transmission, so it answers the first one; the second one's reply follows
// it and is counted, not taken for the next read of that size.
TEST_F(ModbusHandLine, AReplyUnderwayWhenTheRequestGoesOutAgainAnswersIt) {
  SimController controller(300, 20099);
  int requests = 0;  // reads; a sync before the APL read (when the SV read's second reply is not read yet) is answered too
  std::thread slave([&] {
    for (std::vector<std::uint8_t> request = Take(8); request.size() == 8; request = Take(8, std::chrono::seconds(2))) {
      const std::vector<std::uint8_t> reply = controller.Answer(kId, request.data() + 1, request.size() - 3);
      if (request[1] == 0x08) {
        Answer(reply);
        continue;
      }
      if (++requests > 1) {
        Answer(reply);
        continue;
      }
      Answer({reply.begin(), reply.begin() + 4});
      const std::vector<std::uint8_t> again = Take(8);
      if (again.size() != 8) return;
      ++requests;
      Answer({reply.begin() + 4, reply.end()});  // the rest, after the next transmission
      Answer(controller.Answer(kId, again.data() + 1, again.size() - 3));  // the next transmission's own
    }
  });
  harness.Begin(&port, handle, kId, 11);
  const bool done = harness.Run(11);
  slave.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
  EXPECT_EQ(harness.Trace(), (std::vector<int>{0, 1, -1, 0, -1}));
  EXPECT_EQ(requests, 3);
}

// A slave that answers in order, but not every transmission: the script
// says, for each read it gets, whether it answers (1) or not (0), and
// which transmissions it answers only later, right before its reply to the
// one that comes next (2). A sync (the echo) is answered in its turn, after
// the held replies; the script does not count it. SV and APL reads are of
// equal size.
struct OrderCase {
  const char* name;
  std::vector<int> script;
  std::vector<int> trace;
};

class ModbusLineOrder : public ModbusHandLine, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ModbusLineOrder, EveryReplyIsItsOwnRequests) {
  const OrderCase& c = GetParam();
  SimController controller(300, 20099);
  std::thread slave([&] {
    std::vector<std::vector<std::uint8_t>> held;
    for (std::size_t next = 0; next < c.script.size();) {
      const std::vector<std::uint8_t> request = Take(8);
      if (request.size() != 8) return;
      const std::vector<std::uint8_t> reply = controller.Answer(kId, request.data() + 1, request.size() - 3);
      const int answer = request[1] == 0x08 ? 1 : c.script[next++];
      if (answer == 2) {
        held.push_back(reply);
        continue;
      }
      for (const auto& late : held) Answer(late);
      held.clear();
      if (answer == 1) Answer(reply);
    }
  });
  harness.Begin(&port, handle, kId, 11);
  const bool done = harness.Run(11);
  slave.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
  EXPECT_EQ(harness.Trace(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ModbusLineOrder,
    ::testing::Values(
        // The plain retry: the lost reply costs one transmission.
        OrderCase{"LostReply", {0, 1, 1}, {0, 1, -1, 0, -1}},
        // Late: the SV read's first reply comes just before its second's.
        OrderCase{"LateReply", {2, 1, 1}, {0, 1, -1, 0, -1}},
        // The SV read's reply is lost for good; the APL read's first reply
        // is late and comes before its second's.
        OrderCase{"LostThenLate", {0, 1, 2, 1}, {0, 1, -1, 0, 1, -1}},
        // Both SV transmissions answered late, after the third went out.
        OrderCase{"TwoLate", {2, 2, 1, 1}, {0, 1, 2, -1, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A request given up with its replies still owed; a new exchange starts at
// once and reads a register of equal size. The slave, busy, answers every
// transmission in order: the owed replies (another value) come first, then
// the new exchange's sync and its read; none is taken for the read's.
TEST_F(ModbusHandLine, RepliesOwedByAGivenUpExchangeAreNotTakenByTheNext) {
  SimController controller(300, 20099);
  std::vector<std::uint8_t> stale{0x01, 0x03, 0x02, 0x0A, 0x0B};
  SimController::AppendCrc(stale);
  std::atomic<bool> givenUp{false};
  std::thread slave([&] {
    for (int i = 0; i < 3; ++i) {
      if (Take(8).size() != 8) return;
    }
    for (int i = 0; i < 2; ++i) {  // the new exchange's sync, then its read
      const std::vector<std::uint8_t> request = Take(8);
      if (request.size() != 8) return;
      if (i == 0) {
        for (int j = 0; j < 3; ++j) Answer(stale);
      }
      Answer(controller.Answer(kId, request.data() + 1, request.size() - 3));
    }
  });
  harness.hook = [&](const LinkHarness::Notice& notice) {
    if (notice.reply || notice.status.attempt < CModbus::kGiveUpAttempt || givenUp) return false;
    givenUp = true;
    harness.modbus.reset();
    harness.Begin(&port, handle, kId, 4);
    harness.modbus->SendCurrent();
    return true;
  };
  harness.Begin(&port, handle, kId, 4);
  const bool done = harness.Run(4);
  slave.join();
  EXPECT_TRUE(givenUp);
  EXPECT_TRUE(done) << ::testing::PrintToString(harness.Trace());
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44}));
}

// A line that never falls quiet (bytes that start no frame, between the
// replies) after a lost reply: the wait for the owed reply does not last
// for ever, and every reply is still its own.
TEST_F(ModbusHandLine, ALineThatNeverFallsQuietStillEnds) {
  CTimer::SetDelay(std::chrono::milliseconds(300));
  SimController controller(300, 20099);
  std::atomic<bool> stop{false};
  std::thread slave([&] {
    std::vector<std::uint8_t> request;
    int count = 0;
    while (!stop.load()) {
      const std::vector<std::uint8_t> byte = Take(1, std::chrono::milliseconds(2));
      if (byte.empty()) {
        Answer({0xFF});
        continue;
      }
      request.push_back(byte[0]);
      if (request.size() < 8) continue;
      if (count++ > 0) Answer(controller.Answer(kId, request.data() + 1, request.size() - 3));
      request.clear();
    }
  });
  harness.Begin(&port, handle, kId, 11);
  const bool done = harness.Run(11);
  stop.store(true);
  slave.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(harness.Values(), (std::vector<std::uint32_t>{1, 44, 20099}));
}

// The syncs as a tool watching them sees them: "sent0" for the first
// transmission, "answered0" when its reply came, "gaveup2" after the third.
class SyncLog {
 public:
  SyncLog() {
    {
      std::lock_guard<std::mutex> lock(Mutex());
      Events().clear();
    }
    CModbus::WatchSyncs(&Record);
  }
  ~SyncLog() { CModbus::WatchSyncs(nullptr); }
  SyncLog(const SyncLog&) = delete;
  SyncLog& operator=(const SyncLog&) = delete;
  std::vector<std::string> Seen() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return Events();
  }

 private:
  static void Record(const CModbus::SyncEvent& event) {
    static const char* const kNames[] = {"sent", "answered", "senderror", "gaveup"};
    std::lock_guard<std::mutex> lock(Mutex());
    Events().push_back(kNames[static_cast<int>(event.kind)] + std::to_string(event.attempt));
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
  }
};

// The fates of a sync, on a line whose slave the test plays step by step:
// it takes the master's frames, each of the function the step names, and
// answers them in order as a controller would, or not at all. Group 11: the
// SV read's first transmission gets no reply (or one only after the third),
// so the book owes a reply of the SV read when the APL read, a read of the
// same size, is to go out: the APL read waits for a sync. Every frame the
// master sends is taken by the script: no other goes out. Each sync carries
// test data of its own: never the echo test's, nor an earlier sync's.
struct HandStep {
  enum class Kind {
    Take,       // the master's next frame, of function `arg`
    Own,        // the controller's reply to frame `arg` (from 0)
    Exception,  // an exception reply (illegal function) to frame `arg`
    Stale,      // a read reply of the APL read's size with another value
    EchoTest,   // the echo test's reply, owed from before the port was opened again
    Quiet,      // no frame comes in `arg` ms: the master waits
  };
  Kind kind;
  int arg = 0;
};

struct SyncFateCase {
  const char* name;
  std::vector<HandStep> script;
  std::vector<int> trace;
  std::vector<std::string> syncs;
  std::vector<std::uint32_t> values;
};

class ModbusSyncFate : public ModbusHandLine, public ::testing::WithParamInterface<SyncFateCase> {
 protected:
  // The line's time-out here: the slave answers at once, or never.
  static constexpr std::chrono::milliseconds kTimeOut{200};

  void Play(const std::vector<HandStep>& script) {
    SimController controller(300, 20099);
    std::vector<std::vector<std::uint8_t>> frames;
    std::set<int> testData{0x1234};  // the echo test's, then every sync's
    for (const HandStep& step : script) {
      switch (step.kind) {
        case HandStep::Kind::Take: {
          std::vector<std::uint8_t> frame = Take(8);
          ASSERT_EQ(frame.size(), 8u) << "frame " << frames.size() << " never came";
          EXPECT_EQ(frame[1], step.arg) << "frame " << frames.size();
          if (frame[1] == 0x08) {
            EXPECT_EQ(frame[2] << 8 | frame[3], 0) << "frame " << frames.size() << ": the sub-function";
            EXPECT_TRUE(testData.insert(frame[4] << 8 | frame[5]).second)
                << "frame " << frames.size() << ": test data already used";
          }
          frames.push_back(std::move(frame));
          break;
        }
        case HandStep::Kind::Own:
          Answer(controller.Answer(kId, frames.at(step.arg).data() + 1, frames.at(step.arg).size() - 3));
          break;
        case HandStep::Kind::Exception: {
          std::vector<std::uint8_t> reply{frames.at(step.arg)[0],
                                          static_cast<std::uint8_t>(frames.at(step.arg)[1] | 0x80), 0x01};
          SimController::AppendCrc(reply);
          Answer(reply);
          break;
        }
        case HandStep::Kind::Stale: {
          std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(kId), 0x03, 0x02, 0x0A, 0x0B};
          SimController::AppendCrc(reply);
          Answer(reply);
          break;
        }
        case HandStep::Kind::EchoTest: {
          std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(kId), 0x08, 0x00, 0x00, 0x12, 0x34};
          SimController::AppendCrc(reply);
          Answer(reply);
          break;
        }
        case HandStep::Kind::Quiet:
          EXPECT_TRUE(Take(1, std::chrono::milliseconds(step.arg)).empty())
              << "a frame went out after frame " << frames.size() - 1;
          break;
      }
    }
  }
};

TEST_P(ModbusSyncFate, TheReadWaitsForItsSync) {
  const SyncFateCase& c = GetParam();
  CTimer::SetDelay(kTimeOut);
  SyncLog syncs;
  std::thread slave([&] { Play(c.script); });
  harness.Begin(&port, handle, kId, 11);
  const bool done = harness.Run(11);
  slave.join();
  EXPECT_TRUE(Take(1, std::chrono::milliseconds(100)).empty()) << "a frame the script does not take";
  EXPECT_EQ(done, c.values.size() == 3u);
  EXPECT_EQ(harness.Trace(), c.trace);
  EXPECT_EQ(harness.Values(), c.values);
  EXPECT_EQ(syncs.Seen(), c.syncs);
  for (const LinkHarness::Notice& notice : harness.notices) EXPECT_EQ(notice.status.error, 0u);
}

constexpr auto kTake = HandStep::Kind::Take;
constexpr auto kOwn = HandStep::Kind::Own;
constexpr int kRead = 0x03;
constexpr int kEcho = 0x08;

INSTANTIATE_TEST_SUITE_P(
    Replies, ModbusSyncFate,
    ::testing::Values(
        // The sync's reply is lost: the sync goes out again after the quiet
        // period; its reply comes, and the APL read goes out and gets its own.
        SyncFateCase{"SyncReplyLost",
                     {{kTake, kRead}, {kTake, kRead}, {kOwn, 1}, {kTake, kEcho}, {kTake, kEcho}, {kOwn, 3},
                      {kTake, kRead}, {kOwn, 4}},
                     {0, 1, -1, 0, -1},
                     {"sent0", "sent1", "answered1"},
                     {1, 44, 20099}},
        // The slave answers the sync with an exception: that settles it too.
        SyncFateCase{"SyncAnsweredByAnException",
                     {{kTake, kRead}, {kTake, kRead}, {kOwn, 1}, {kTake, kEcho}, {HandStep::Kind::Exception, 2},
                      {kTake, kRead}, {kOwn, 3}},
                     {0, 1, -1, 0, -1},
                     {"sent0", "answered0"},
                     {1, 44, 20099}},
        // The SV read's first reply comes after its third transmission; the
        // two others are answered after the sync went out, with another
        // value, each a read of the APL read's size; then the sync's reply.
        // The APL read goes out only after that, and none of them is taken
        // for it.
        SyncFateCase{"SyncBehindOwedReplies",
                     {{kTake, kRead}, {kTake, kRead}, {kTake, kRead}, {kOwn, 0}, {kTake, kEcho},
                      {HandStep::Kind::Stale}, {HandStep::Kind::Stale}, {HandStep::Kind::Quiet, 100}, {kOwn, 3},
                      {kTake, kRead}, {kOwn, 4}},
                     {0, 1, 2, -1, 0, -1},
                     {"sent0", "answered0"},
                     {1, 44, 20099}},
        // The sync never gets a reply: after three quiet periods the APL
        // read is given up without going out. The frames: the SV read's
        // two, then three syncs.
        SyncFateCase{"SyncNeverAnswered",
                     {{kTake, kRead}, {kTake, kRead}, {kOwn, 1}, {kTake, kEcho}, {kTake, kEcho}, {kTake, kEcho}},
                     {0, 1, -1, 3},
                     {"sent0", "sent1", "sent2", "gaveup2"},
                     {1, 44}},
        // The first sync's reply comes after the second went out: it
        // answers the first alone, and the APL read waits for the second's
        // reply too, which the controller would send first, and does not
        // queue behind it.
        SyncFateCase{"LateSyncReplyWaitsForTheNext",
                     {{kTake, kRead}, {kTake, kRead}, {kOwn, 1}, {kTake, kEcho}, {kTake, kEcho}, {kOwn, 2},
                      {HandStep::Kind::Quiet, 100}, {kOwn, 3}, {kTake, kRead}, {kOwn, 4}},
                     {0, 1, -1, 0, -1},
                     {"sent0", "sent1", "answered0"},
                     {1, 44, 20099}},
        // ... and when the second's reply never comes, the read goes out
        // after one quiet period.
        SyncFateCase{"LateSyncThenTheNextLost",
                     {{kTake, kRead}, {kTake, kRead}, {kOwn, 1}, {kTake, kEcho}, {kTake, kEcho}, {kOwn, 2},
                      {kTake, kRead}, {kOwn, 4}},
                     {0, 1, -1, 0, -1},
                     {"sent0", "sent1", "answered0"},
                     {1, 44, 20099}},
        // An echo whose test data no sync carried (the echo test's reply,
        // owed from before the port was opened again) answers nothing: the
        // sync goes out again after its quiet period, and its own reply
        // lets the APL read go out.
        SyncFateCase{"AnEchoOfOtherTestDataAnswersNoSync",
                     {{kTake, kRead}, {kTake, kRead}, {kOwn, 1}, {kTake, kEcho}, {HandStep::Kind::EchoTest},
                      {HandStep::Kind::Quiet, 100}, {kTake, kEcho}, {kOwn, 3}, {kTake, kRead}, {kOwn, 4}},
                     {0, 1, -1, 0, -1},
                     {"sent0", "sent1", "answered1"},
                     {1, 44, 20099}},
        // An owed reply between the syncs starts the count of quiet periods
        // again: three in a row after it, so four syncs before the give-up.
        SyncFateCase{"OwedReplyRestartsTheCount",
                     {{kTake, kRead}, {kTake, kRead}, {kTake, kRead}, {kOwn, 0}, {kTake, kEcho}, {kTake, kEcho},
                      {HandStep::Kind::Stale}, {kTake, kEcho}, {kTake, kEcho}},
                     {0, 1, 2, -1, 3},
                     {"sent0", "sent1", "sent2", "sent3", "gaveup3"},
                     {1, 44}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
