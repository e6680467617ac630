#include "tools/bench/ReopenBench.h"

#include <cstdio>
#include <string>
#include <vector>

#include "link/CComport.h"
#include "tools/bench/ParamReadRun.h"

namespace bench {
namespace {

constexpr std::uint32_t kEchoGroup = 1;
constexpr std::uint32_t kGroups[] = {11, 6};
constexpr int kOwedApartMs[] = {0, 30};  // service time of each owed read reply
constexpr int kFirstSyncMs = 200;        // past the first quiet period: the sync goes out again
// The second sync's service time, from the controller's turn to it: its
// reply comes from before the give-up to past the echo test's third time-out.
constexpr int kSecondSyncMs[] = {560, 600, 640, 680, 720, 760, 800, 840};

// Request numbers on the simulator: the first read's two transmissions, the
// two syncs, the second read's three.
std::vector<SimFault> Faults(int secondSyncMs, int owedApartMs) {
  std::vector<SimFault> faults{SimFault{SimFaultKind::NoReply, {{1, 1}}},
                               SimFault{SimFaultKind::Late, {{3, 3}}, kFirstSyncMs},
                               SimFault{SimFaultKind::Late, {{4, 4}}, secondSyncMs}};
  if (owedApartMs) faults.push_back(SimFault{SimFaultKind::Late, {{5, 7}}, owedApartMs});
  return faults;
}

struct Tally {
  int runs = 0;
  int met = 0;        // the first run given up with the second sync's reply still to come
  int echoFirst = 0;  // the echo test done at its first try after the reopen
  int done = 0;
  int wrong = 0;
  int givenUp = 0;
};

void RunOnce(std::uint32_t group, int secondSyncMs, int owedApartMs, Tally& tally) {
  std::unique_ptr<SimServer> sim = StartPacedSim(kLossBaud, Faults(secondSyncMs, owedApartMs));
  if (!sim) return;
  const ReadCheck check(sim->Controller(), group);
  CComport port;
  ++tally.runs;
  const LossRun first = RunGroup(port, port.OpenDevice(sim->Path(), kLossBaud), group, &check);
  const bool met = first.gaveUp && sim->LateSent() == 1;
  tally.met += met;
  LossRun echo;
  for (int attempt = 0; attempt < 2 && !echo.done; ++attempt) {
    echo = RunGroup(port, port.OpenDevice(sim->Path(), kLossBaud), kEchoGroup, nullptr);
    tally.echoFirst += attempt == 0 && echo.done;
  }
  const LossRun then = echo.done ? RunGroup(port, port.Handle(), group, &check) : LossRun{};
  tally.done += then.done;
  tally.wrong += first.wrong || then.wrong;
  tally.givenUp += !then.done;
  if (then.wrong || first.wrong || !then.done) {
    std::printf("      group %u, second sync %d ms, owed %d ms apart: %s%s\n", group, secondSyncMs, owedApartMs,
                then.wrong || first.wrong ? "WRONG" : "not done", met ? "" : " (the first run was not as planned)");
  }
  port.Close();
  sim->Stop();
}

}  // namespace

void ReopenPart() {
  std::printf("\nPart 7: a give-up that leaves a sync's reply and read replies owed, the port opened again,\n"
              "  the echo test and the same group at once; %d bit/s paced, reply time-out 100 ms;\n"
              "  the second sync's reply at %zu times, from before the give-up to past the echo test's patience\n\n",
              kLossBaud, std::size(kSecondSyncMs));
  std::printf("  %-26s %4s %4s %10s %5s %6s %8s\n", "case", "runs", "met", "echo first", "done", "wrong", "given up");
  for (const std::uint32_t group : kGroups) {
    for (const int apart : kOwedApartMs) {
      Tally tally;
      for (const int ms : kSecondSyncMs) RunOnce(group, ms, apart, tally);
      const std::string label = "group " + std::to_string(group) + ", owed " + std::to_string(apart) + " ms apart";
      std::printf("  %-26s %4d %4d %10d %5d %6d %8d\n", label.c_str(), tally.runs, tally.met, tally.echoFirst,
                  tally.done, tally.wrong, tally.givenUp);
    }
  }
}

}  // namespace bench
