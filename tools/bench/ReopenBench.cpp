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
constexpr int kFirstEchoMs = 150;        // past the time-out: the echo test goes out again

// Request numbers on the simulator. A sync ahead: the first read's two
// transmissions, the two syncs, the second read's three. An echo test
// ahead: the echo test's two transmissions, the first read's three.
std::vector<SimFault> SyncAhead(int lateMs, int owedApartMs) {
  std::vector<SimFault> faults{SimFault{SimFaultKind::NoReply, {{1, 1}}},
                               SimFault{SimFaultKind::Late, {{3, 3}}, kFirstSyncMs},
                               SimFault{SimFaultKind::Late, {{4, 4}}, lateMs}};
  if (owedApartMs) faults.push_back(SimFault{SimFaultKind::Late, {{5, 7}}, owedApartMs});
  return faults;
}

std::vector<SimFault> EchoTestAhead(int lateMs, int owedApartMs) {
  std::vector<SimFault> faults{SimFault{SimFaultKind::Late, {{1, 1}}, kFirstEchoMs},
                               SimFault{SimFaultKind::Late, {{2, 2}}, lateMs}};
  if (owedApartMs) faults.push_back(SimFault{SimFaultKind::Late, {{3, 5}}, owedApartMs});
  return faults;
}

// What the controller owes ahead of the read replies at the give-up, and
// the service times of that reply, from the controller's turn to it: it
// comes from before the give-up to past the reopened port's echo test's
// third time-out.
struct Ahead {
  const char* name;
  bool echoTest;  // an echo test's reply, the echo test run first; else a sync's
  std::vector<SimFault> (*faults)(int lateMs, int owedApartMs);
  std::vector<int> lateMs;
};
const Ahead kAhead[] = {
    {"sync", false, SyncAhead, {560, 600, 640, 680, 720, 760, 800, 840}},
    {"echo test", true, EchoTestAhead, {260, 320, 380, 440, 500, 560, 620, 680}},
};

struct Tally {
  int runs = 0;
  int met = 0;        // the first run given up with the reply ahead still to come
  int echoFirst = 0;  // the echo test done at its first try after the reopen
  int done = 0;
  int wrong = 0;
  int givenUp = 0;
};

void RunOnce(const Ahead& ahead, std::uint32_t group, int lateMs, int owedApartMs, Tally& tally) {
  std::unique_ptr<SimServer> sim = StartPacedSim(kLossBaud, ahead.faults(lateMs, owedApartMs));
  if (!sim) return;
  const ReadCheck check(sim->Controller(), group);
  CComport port;
  ++tally.runs;
  const PortHandle handle = port.OpenDevice(sim->Path(), kLossBaud);
  const bool echoTestDone = !ahead.echoTest || RunGroup(port, handle, kEchoGroup, nullptr).done;
  const LossRun first = RunGroup(port, handle, group, &check);
  const bool met = echoTestDone && first.gaveUp && sim->LateSent() == 1;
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
    std::printf("      group %u, %s ahead %d ms, owed %d ms apart: %s%s\n", group, ahead.name, lateMs, owedApartMs,
                then.wrong || first.wrong ? "WRONG" : "not done", met ? "" : " (the first run was not as planned)");
  }
  port.Close();
  sim->Stop();
}

}  // namespace

void ReopenPart() {
  std::printf("\nPart 7: a give-up that leaves a sync's or an echo test's reply and read replies owed, the port\n"
              "  opened again, the echo test and the same group at once; %d bit/s paced, reply time-out 100 ms;\n"
              "  the reply ahead at %zu times, from before the give-up to past the echo test's patience\n\n",
              kLossBaud, kAhead[0].lateMs.size());
  std::printf("  %-44s %4s %4s %10s %5s %6s %8s\n", "case", "runs", "met", "echo first", "done", "wrong", "given up");
  for (const Ahead& ahead : kAhead) {
    for (const std::uint32_t group : kGroups) {
      for (const int apart : kOwedApartMs) {
        Tally tally;
        for (const int ms : ahead.lateMs) RunOnce(ahead, group, ms, apart, tally);
        const std::string label = "group " + std::to_string(group) + ", " + ahead.name + " ahead, owed " +
                                  std::to_string(apart) + " ms apart";
        std::printf("  %-44s %4d %4d %10d %5d %6d %8d\n", label.c_str(), tally.runs, tally.met, tally.echoFirst,
                    tally.done, tally.wrong, tally.givenUp);
      }
    }
  }
}

}  // namespace bench
