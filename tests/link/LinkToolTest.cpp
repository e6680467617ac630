// vmq-link against the simulator: every frame it sends shows on a line of
// its own, the syncs among them, each with its outcome.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/SimServer.h"

namespace {

// Runs the program to its end and returns what it printed.
std::string RunTool(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    std::vector<char*> argv{const_cast<char*>(VMQ_LINK_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VMQ_LINK_PROGRAM, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char chunk[512];
  for (ssize_t n = ::read(out[0], chunk, sizeof chunk); n > 0; n = ::read(out[0], chunk, sizeof chunk)) {
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string kTestDataLabel = "test data 0x";

// A sync's test data as printed ("test data 0x1A2B"), or -1 when the line
// shows none.
int TestData(const std::string& line) {
  const std::size_t at = line.find(kTestDataLabel);
  if (at == std::string::npos || at + kTestDataLabel.size() + 4 > line.size()) return -1;
  return std::stoi(line.substr(at + kTestDataLabel.size(), 4), nullptr, 16);
}

// The line with its test data's digits as "*", which the expected lines use.
std::string Masked(std::string line) {
  if (TestData(line) >= 0) line.replace(line.find(kTestDataLabel) + kTestDataLabel.size(), 4, "*");
  return line;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return Masked(l) == line; });
}

// The SV and APL reads (group 11) with faults; the lines expected among the
// output; the order of the frames is checked against every "sent" line.
struct ToolCase {
  const char* name;
  const char* faults;  // "" for none
  std::vector<std::string> expected;
};

class LinkTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(LinkTool, PrintsEveryFrameItSends) {
  const ToolCase& c = GetParam();
  SimConfig config;
  if (*c.faults) config.faults.push_back(*SimFault::Parse(c.faults));
  std::string error;
  const std::unique_ptr<SimServer> sim = SimServer::CreatePty(config, &error);
  ASSERT_NE(sim, nullptr) << error;
  sim->Start();
  const std::vector<std::string> lines = Lines(RunTool({"--device", sim->Path(), "--group", "11"}));
  sim->Stop();
  for (const std::string& line : c.expected) EXPECT_TRUE(Has(lines, line)) << "missing: " << line;
  // One "sent" line for each frame on the line, a sync for each echo, with
  // the echo's test data: never the echo test's, nor another sync's.
  std::vector<std::string> sent;
  for (const std::string& line : lines) {
    if (line.size() > 6 && line.compare(line.size() - 6, 6, ": sent") == 0) sent.push_back(line);
  }
  const auto frames = sim->Received();
  ASSERT_EQ(sent.size(), frames.size()) << ::testing::PrintToString(lines);
  std::set<int> testData{0x1234};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const bool echo = frames[i][1] == 0x08;
    EXPECT_EQ(sent[i].rfind("sync", 0) == 0, echo) << "frame " << i;
    if (!echo) continue;
    const int data = frames[i][4] << 8 | frames[i][5];
    EXPECT_EQ(TestData(sent[i]), data) << "frame " << i;
    EXPECT_TRUE(testData.insert(data).second) << "frame " << i << ": test data already used";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LinkTool,
    ::testing::Values(
        ToolCase{"Clean", "", {"request 0: reply 1 44", "request 1: reply 20099", "outcome: done"}},
        // The SV read's reply is lost: its resend's reply is taken, and the
        // APL read waits for a sync, which is answered.
        ToolCase{"LostReply",
                 "none:1",
                 {"request 0 attempt 1: sent", "request 0: reply 1 44",
                  "sync before request 1 attempt 0 (test data 0x*): sent",
                  "sync before request 1: attempt 0 answered (1 sent)", "request 1 attempt 0: sent", "request 1: reply 20099",
                  "outcome: done"}},
        // ... and the controller then falls silent: the sync goes out three
        // times, and the APL read is given up without going out.
        ToolCase{"SilentAfterALostReply",
                 "none:1,3-9",
                 {"sync before request 1 attempt 2 (test data 0x*): sent",
                  "sync before request 1: given up, no reply (3 sent)",
                  "request 1: given up, no good reply", "outcome: given up"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
