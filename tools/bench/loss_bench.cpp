// vmq-bench-loss: the link on a line that loses replies at random. Group 6
// (25 reads of one size) through our master against the simulator paced at
// 38400 bit/s, the reply time-out 100 ms; 30 seeded runs per loss rate. For
// each rate: the runs that got every reply, the transmissions a run, and the
// most transmissions of one request; beside them, from the same loss
// patterns, the plain rule (each request sent until answered, at most three
// times), which takes any reply as its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/CCommand.h"
#include "link/CComport.h"
#include "link/CModbus.h"
#include "platform/PlainMessageLoop.h"
#include "tools/sim/SimLossPattern.h"
#include "tools/sim/SimServer.h"

namespace {

constexpr int kBaud = 38400;
constexpr std::uint32_t kId = 1;
constexpr std::uint32_t kGroup = 6;
constexpr int kDrawn = 400;  // more requests than any run sends

struct RunResult {
  bool done = false;
  int transmissions = 0;
  int mostForOneRequest = 0;
};

RunResult RunOurs(const SimLossPattern& pattern) {
  RunResult result;
  SimConfig config;
  config.baud = kBaud;
  config.pace = true;
  std::string error;
  std::unique_ptr<SimServer> sim = SimServer::CreatePty(config, &error);
  if (!sim) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return result;
  }
  sim->SetFaults(pattern.Faults());
  sim->Start();
  CComport port;
  PortHandle handle = port.OpenDevice(sim->Path(), kBaud);
  PlainMessageLoop loop;
  SetMessageDispatcher(&loop);
  const std::uint32_t count = CCommand().GetRequestCount(kGroup);
  int forThisRequest = 0;
  bool ended = false;
  std::unique_ptr<CModbus> modbus;
  loop.SetHandler([&](MessageId message, WParam w, LParam) -> LResult {
    const SendStatus& s = *reinterpret_cast<const SendStatus*>(w);
    if (message == CModbus::SendingMessage()) {
      if (s.error || s.attempt >= CModbus::kGiveUpAttempt) {
        ended = true;
      } else {
        result.mostForOneRequest = std::max(result.mostForOneRequest, ++forThisRequest);
      }
    } else if (message == CModbus::RecvDataMessage()) {
      forThisRequest = 0;
      if (s.requestIndex + 1 < count) {
        modbus->SendNext();
      } else {
        result.done = ended = true;
      }
    }
    return 0;
  });
  modbus = std::make_unique<CModbus>(nullptr, &port, handle, kId, kGroup);
  modbus->SendCurrent();
  loop.RunUntil([&] { return ended; }, std::chrono::seconds(60));
  modbus.reset();
  port.Close();
  SetMessageDispatcher(nullptr);
  result.transmissions = sim->RequestCount();
  sim->Stop();
  return result;
}

RunResult RunPlainRule(const SimLossPattern& pattern) {
  RunResult result;
  const std::vector<int>& lost = pattern.Lost();
  for (std::uint32_t request = 0; request < CCommand().GetRequestCount(kGroup); ++request) {
    int sent = 0;
    bool answered = false;
    while (sent < 3 && !answered) {
      ++sent;
      answered = !std::binary_search(lost.begin(), lost.end(), ++result.transmissions);
    }
    result.mostForOneRequest = std::max(result.mostForOneRequest, sent);
    if (!answered) return result;
  }
  result.done = true;
  return result;
}

struct Tally {
  int done = 0;
  long transmissions = 0;
  int most = 0;
  void Add(const RunResult& run) {
    done += run.done;
    transmissions += run.transmissions;
    most = std::max(most, run.mostForOneRequest);
  }
};

void Report(const char* who, const Tally& tally, int runs) {
  std::printf("    %-10s %2d / %d runs done  %5.1f transmissions a run  at most %d for one request\n", who,
              tally.done, runs, static_cast<double>(tally.transmissions) / runs, tally.most);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const bool verbose = argc > 2 && std::string(argv[2]) == "-v";
  std::printf("Replies lost at random: group 6 (25 reads), %d bit/s paced, %d seeded runs per rate\n", kBaud, runs);
  for (const int permille : {50, 100}) {
    Tally ours;
    Tally plain;
    for (int seed = 1; seed <= runs; ++seed) {
      const SimLossPattern pattern(static_cast<std::uint32_t>(seed), permille, kDrawn);
      const RunResult run = RunOurs(pattern);
      ours.Add(run);
      plain.Add(RunPlainRule(pattern));
      if (verbose) {
        std::printf("  seed %2d: %s, %d transmissions (%s)\n", seed, run.done ? "done" : "given up",
                    run.transmissions, pattern.Text().c_str());
      }
    }
    std::printf("  %d %% of the replies lost\n", permille / 10);
    Report("ours", ours, runs);
    Report("plain rule", plain, runs);
  }
  return 0;
}
