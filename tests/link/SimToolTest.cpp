// The simulator's dump file, the vmq-sim program's dump on a signal and at
// exit, and the simulator answering one request at a time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/sim/SimController.h"
#include "tools/sim/SimDump.h"
#include "tools/sim/SimFault.h"
#include "tools/sim/SimServer.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vmq-simtool-XXXXXX";
    path_ = ::mkdtemp(pattern) ? pattern : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

ParamImage PatternParam() {
  ParamImage image;
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return image;
}

StepImage PatternSteps() {
  StepImage image;
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i ^ 0xA5);
  return image;
}

TEST(SimDump, RoundTripAndRowsOfTheDataFileTool) {
  TempDir dir;
  const std::string path = dir.File("dump.txt");
  ASSERT_TRUE(SimDump::Write(path, PatternParam(), PatternSteps(), nullptr));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  ParamImage param;
  StepImage steps;
  ASSERT_TRUE(SimDump::Read(path, &param, &steps));
  EXPECT_EQ(param.bytes, PatternParam().bytes);
  EXPECT_EQ(steps.bytes, PatternSteps().bytes);
  // The rows are those of `vmq-datafile read`: offset, two spaces, 16 bytes.
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("\nparam\n0000  03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C\n"), std::string::npos);
  const std::size_t step = text.find("\nstep\n0000  A5 A4 ");
  ASSERT_NE(step, std::string::npos);
  EXPECT_NE(text.rfind("\n02F0  ", step), std::string::npos);  // the parameter area's last row
  EXPECT_NE(text.find("\n07F0  ", step), std::string::npos);   // the step records' last row
}

// A dump that is not whole reads as nothing, and the images given stay as they were.
TEST(SimDump, BrokenDumpsAreRefused) {
  TempDir dir;
  const std::string good = dir.File("good.txt");
  ASSERT_TRUE(SimDump::Write(good, PatternParam(), PatternSteps(), nullptr));
  const std::string text = ReadText(good);
  const std::size_t stepAt = text.find("step\n");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no step section", text.substr(0, stepAt)},
      {"last row cut short", text.substr(0, text.size() - 4) + "\n"},
      {"row before a section", "0000  01\n" + text},
      {"byte out of range", text + "step\n0000  100\n"},
      {"offset past the area", text + "param\n0300  01\n"},
      {"seventeen bytes in a row", text + "step\n0000  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"},
      {"not hex", text + "param\nzz\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("broken.txt");
    WriteText(path, c.text);
    ParamImage param;
    param.bytes.fill(0x11);
    EXPECT_FALSE(SimDump::Read(path, &param, nullptr)) << c.name;
    EXPECT_EQ(param.bytes[0], 0x11) << c.name;
  }
  EXPECT_FALSE(SimDump::Read(dir.File("missing.txt"), nullptr, nullptr));
}

TEST(SimDump, UnwritableFolderIsReported) {
  std::string error;
  EXPECT_FALSE(SimDump::Write("/nonexistent-folder/dump.txt", PatternParam(), PatternSteps(), &error));
  EXPECT_NE(error.find("/nonexistent-folder/dump.txt"), std::string::npos);
}

// The program: a dump on SIGUSR1 while it runs and another when it ends.
class SimProgram : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Starts the program and waits for the path that it prints once it serves
  // (its signals are set up by then).
  void Launch(const std::string& dump) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(VMQ_SIM_PROGRAM, VMQ_SIM_PROGRAM, "--reg0c-high", "0x33", "--dump", dump.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char ch = 0;
    while (::read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    ::close(out[0]);
    ASSERT_EQ(line.rfind("/dev/", 0), 0u) << line;
  }
  static bool AwaitFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
      if (fs::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int End(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  pid_t pid_ = -1;
};

TEST_F(SimProgram, DumpsOnSignalAndAtExit) {
  TempDir dir;
  const std::string dump = dir.File("sim.txt");
  Launch(dump);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(fs::exists(dump));
  ::kill(pid_, SIGUSR1);
  ASSERT_TRUE(AwaitFile(dump));
  ParamImage param;
  StepImage steps;
  ASSERT_TRUE(SimDump::Read(dump, &param, &steps));
  EXPECT_EQ(param.bytes[2 * 0x000C], 0x33);
  EXPECT_EQ(param.bytes[2 * 0x000C + 1], 0x01);
  fs::remove(dump);
  const int status = End(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(SimDump::Read(dump, &param, &steps));
}

// The --fault text: kind, an own service time for late, request ranges.
TEST(SimFaultText, ParsesKindServiceTimeAndRanges) {
  using Ranges = std::vector<std::pair<int, int>>;
  struct Case {
    const char* text;
    bool valid;
    SimFaultKind kind;
    int serviceMs;
    Ranges ranges;
  };
  const Case cases[] = {
      {"late", true, SimFaultKind::Late, 0, {}},
      {"none:1,3-5", true, SimFaultKind::NoReply, 0, {{1, 1}, {3, 5}}},
      {"late@180:5", true, SimFaultKind::Late, 180, {{5, 5}}},
      {"late@180", true, SimFaultKind::Late, 180, {}},
      {"late@180:5-7,9", true, SimFaultKind::Late, 180, {{5, 7}, {9, 9}}},
      {"late@60000", true, SimFaultKind::Late, 60000, {}},
      {"none@5", false, {}, 0, {}},
      {"crc@5:1", false, {}, 0, {}},
      {"late@0", false, {}, 0, {}},
      {"late@x:1", false, {}, 0, {}},
      {"late@60001", false, {}, 0, {}},
      {"late@", false, {}, 0, {}},
      {"late@-5", false, {}, 0, {}},
      {"late@180:", false, {}, 0, {}},
      {"late:0", false, {}, 0, {}},
      {"late:3-2", false, {}, 0, {}},
      {"slow", false, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<SimFault> fault = SimFault::Parse(c.text);
    ASSERT_EQ(fault.has_value(), c.valid);
    if (!fault) continue;
    EXPECT_EQ(fault->kind, c.kind);
    EXPECT_EQ(fault->serviceMs, c.serviceMs);
    EXPECT_EQ(fault->ranges, c.ranges);
  }
}

// A master of our own on a simulator's line: raw frames out, reply bytes in
// as they come.
// A simulator serving its pseudo-terminal; null, with the failure added,
// when it cannot start.
std::unique_ptr<SimServer> Started(const SimConfig& config) {
  std::string error;
  std::unique_ptr<SimServer> sim = SimServer::CreatePty(config, &error);
  if (!sim) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  sim->Start();
  return sim;
}

class RawMaster {
 public:
  explicit RawMaster(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~RawMaster() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawMaster(const RawMaster&) = delete;
  RawMaster& operator=(const RawMaster&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool Write(const std::vector<std::uint8_t>& frame) const {
    return ::write(fd_, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
  }
  // What has come by the time `size` bytes have, or `bound` has passed.
  std::vector<std::uint8_t> Read(std::size_t size, std::chrono::milliseconds bound) const {
    std::vector<std::uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (got.size() < size && std::chrono::steady_clock::now() < end) {
      std::uint8_t chunk[64];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) got.insert(got.end(), chunk, chunk + n);
      if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
  }

 private:
  int fd_;
};

// An echo request (0x08, sub-function 0) whose test data is its number; the
// reply is the request itself.
std::vector<std::uint8_t> Echo(int number) {
  std::vector<std::uint8_t> frame{0x01, 0x08, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(number)};
  SimController::AppendCrc(frame);
  return frame;
}

template <typename Done>
bool Await(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// Reads `replies` echo replies as they come; *readAt: for each, when it had
// come whole, counted from `start`.
std::vector<std::uint8_t> ReadReplies(const RawMaster& master, std::size_t replies,
                                      std::chrono::steady_clock::time_point start,
                                      std::vector<std::chrono::steady_clock::duration>* readAt) {
  const std::size_t size = Echo(0).size();
  std::vector<std::uint8_t> got;
  while (got.size() < replies * size) {
    const std::vector<std::uint8_t> chunk = master.Read(1, std::chrono::seconds(10));
    if (chunk.empty()) break;
    got.insert(got.end(), chunk.begin(), chunk.end());
    while (readAt->size() < replies && got.size() >= (readAt->size() + 1) * size) {
      readAt->push_back(std::chrono::steady_clock::now() - start);
    }
  }
  return got;
}

// The controller answers one request at a time, in the order they came: all
// requests are sent while a late reply is still due, and the replies come
// in request order, the late one before those of the requests after it.
// Time bounds are generous; they order events and time nothing.
TEST(SimBusyController, RepliesComeInRequestOrder) {
  struct Case {
    const char* name;
    std::vector<const char*> faults;
    bool pace;
    int requests;               // echo requests 1, 2, ...
    std::vector<int> answered;  // the requests whose replies come, in order
    int late;                   // late replies among them
  };
  const Case cases[] = {
      {"the second waits for the late first", {"late:1"}, false, 2, {1, 2}, 1},
      {"paced", {"late:1"}, true, 2, {1, 2}, 1},
      {"a late one waits for the late first", {"late:1-2"}, false, 2, {1, 2}, 2},
      {"the third waits for the late second", {"late:2"}, false, 3, {1, 2, 3}, 1},
      {"an unanswered one lets the next follow", {"late:1", "none:2"}, false, 3, {1, 3}, 1},
      {"a skipped one lets the next follow", {"late:1", "skip:2"}, true, 3, {1, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig config;
    config.pace = c.pace;
    config.lateMs = 400;
    for (const char* fault : c.faults) config.faults.push_back(*SimFault::Parse(fault));
    const auto sim = Started(config);
    ASSERT_TRUE(sim);
    const RawMaster master(sim->Path());
    ASSERT_TRUE(master.IsOpen());
    std::vector<std::vector<std::uint8_t>> sent;
    for (int n = 1; n <= c.requests; ++n) {
      sent.push_back(Echo(n));
      ASSERT_TRUE(master.Write(sent.back()));
      ASSERT_TRUE(Await([&] { return sim->Received().size() == sent.size(); }));
    }
    ASSERT_EQ(sim->LateSent(), 0) << "every request must arrive while the late reply is due";
    std::vector<std::uint8_t> expected;
    for (const int n : c.answered) {
      const std::vector<std::uint8_t> reply = Echo(n);
      expected.insert(expected.end(), reply.begin(), reply.end());
    }
    EXPECT_EQ(master.Read(expected.size(), std::chrono::seconds(10)), expected);
    EXPECT_TRUE(Await([&] { return sim->LateSent() == c.late; }));
    EXPECT_EQ(sim->Received(), sent);
    EXPECT_EQ(sim->RequestCount(), c.requests);
  }
}

// A late request's service time runs from the controller's turn to it: one
// waiting behind a late reply is answered a whole service time after that
// reply, so in a slow spell each reply costs it again, its fault's own time
// (late@MS) or --late-ms. Each reply is stamped once read, from before the
// first request went out: a lower bound that a loaded machine can only make
// longer.
TEST(SimBusyController, ServiceTimeRunsFromTheTurn) {
  constexpr int kLateMs = 400;
  struct Case {
    const char* name;
    std::vector<const char*> faults;
    bool pace;
    std::vector<int> services;  // per echo request: the service times up to and including its own, in ms
  };
  const Case cases[] = {
      {"two late in a row", {"late:1-2"}, false, {kLateMs, 2 * kLateMs}},
      {"paced", {"late:1-2"}, true, {kLateMs, 2 * kLateMs}},
      {"three late in a row", {"late:1-3"}, false, {kLateMs, 2 * kLateMs, 3 * kLateMs}},
      {"a prompt one between", {"late:1,3"}, false, {kLateMs, kLateMs, 2 * kLateMs}},
      {"a growing spell", {"late@450:1", "late@600:2-3"}, false, {450, 1050, 1650}},
      {"its own time, then --late-ms", {"late@500:1", "late:2"}, false, {500, 500 + kLateMs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig config;
    config.pace = c.pace;
    config.lateMs = kLateMs;
    for (const char* fault : c.faults) config.faults.push_back(*SimFault::Parse(fault));
    const auto sim = Started(config);
    ASSERT_TRUE(sim);
    const RawMaster master(sim->Path());
    ASSERT_TRUE(master.IsOpen());
    const int requests = static_cast<int>(c.services.size());
    std::vector<std::uint8_t> expected;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= requests; ++n) {
      ASSERT_TRUE(master.Write(Echo(n)));
      const std::vector<std::uint8_t> reply = Echo(n);
      expected.insert(expected.end(), reply.begin(), reply.end());
    }
    std::vector<std::chrono::steady_clock::duration> readAt;
    ASSERT_EQ(ReadReplies(master, c.services.size(), start, &readAt), expected);
    for (int n = 1; n <= requests; ++n) {
      EXPECT_GE(readAt[n - 1], std::chrono::milliseconds(c.services[n - 1])) << "reply " << n;
    }
  }
}

// With a random service time each request takes its own from the turn,
// drawn from the seed and its number: the same for the same seed, spread
// over the range, others for another seed. A late fault's time takes its
// place; an unanswered request still takes it. The replies come in request order,
// each no sooner than the service times up to its own (lower bounds, as
// above). The time is given at creation or set while running.
TEST(SimBusyController, RandomServiceTimeFollowsTheSeed) {
  constexpr int kMinMs = 30;
  constexpr int kMaxMs = 90;
  constexpr unsigned kSeed = 11;
  constexpr int kFaultMs = 200;
  constexpr int kRequests = 6;
  SimConfig config;
  config.serviceMinMs = kMinMs;
  config.serviceMaxMs = kMaxMs;
  config.serviceSeed = kSeed;
  config.lateMs = 100;  // shorter than the fault's own
  config.faults = {*SimFault::Parse("late@200:2"), *SimFault::Parse("none:4")};
  const std::vector<int> answered{1, 2, 3, 5, 6};
  // Requests 1 to 6 with seed 11, on every machine and build: the draw is a
  // hash of its own, not a library's distribution.
  const std::vector<int> drawn{40, kFaultMs, 46, 84, 53, 61};
  for (int n = 1; n <= kRequests; ++n) EXPECT_EQ(SimServer::ServiceMs(config, n), drawn[n - 1]) << n;

  SimConfig otherSeed = config;
  otherSeed.serviceSeed = kSeed + 1;
  bool differs = false;
  int shortest = kMaxMs;
  int longest = kMinMs;
  for (int n = 1; n <= 200; ++n) {
    if (n == 2) continue;  // late@200
    const int ms = SimServer::ServiceMs(config, n);
    EXPECT_GE(ms, kMinMs) << n;
    EXPECT_LE(ms, kMaxMs) << n;
    shortest = std::min(shortest, ms);
    longest = std::max(longest, ms);
    differs = differs || SimServer::ServiceMs(otherSeed, n) != ms;
  }
  EXPECT_TRUE(differs);
  EXPECT_LT(shortest, kMinMs + 10) << "the draws spread over the range";
  EXPECT_GT(longest, kMaxMs - 10) << "the draws spread over the range";

  for (const bool whileRunning : {false, true}) {
    SCOPED_TRACE(whileRunning ? "set while running" : "given at creation");
    SimConfig plain = config;
    plain.serviceMaxMs = 0;
    plain.faults.clear();
    const auto sim = Started(whileRunning ? plain : config);
    ASSERT_TRUE(sim);
    if (whileRunning) {
      sim->SetService(kMinMs, kMaxMs, kSeed);
      sim->SetFaults(config.faults);
    }
    const RawMaster master(sim->Path());
    ASSERT_TRUE(master.IsOpen());
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= kRequests; ++n) ASSERT_TRUE(master.Write(Echo(n)));
    std::vector<std::uint8_t> expected;
    for (const int n : answered) {
      const std::vector<std::uint8_t> reply = Echo(n);
      expected.insert(expected.end(), reply.begin(), reply.end());
    }
    std::vector<std::chrono::steady_clock::duration> readAt;
    ASSERT_EQ(ReadReplies(master, answered.size(), start, &readAt), expected);
    for (std::size_t i = 0; i < answered.size(); ++i) {
      int services = 0;
      for (int n = 1; n <= answered[i]; ++n) services += drawn[n - 1];
      EXPECT_GE(readAt[i], std::chrono::milliseconds(services)) << "reply " << answered[i];
    }
    EXPECT_EQ(sim->RequestCount(), kRequests);
    EXPECT_TRUE(Await([&] { return sim->LateSent() == 1; })) << "only the late fault's reply is late";
  }
}

}  // namespace
