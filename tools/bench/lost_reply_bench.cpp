// vmq-bench-lost-reply: what lost replies cost under the link's stale-reply
// guard, beside a clean run.
// Part 1: the whole backup through the backup dialog from the simulator paced
// at 38400 and 9600 bit/s, clean and with one reply lost (a step read, and
// the fifth parameter read): seconds (best and median of the rounds), the
// frames the simulator received (syncs too) and the syncs among them, and
// the extra over the clean backup at the same rate (target +0.20 s at 38400,
// +0.30 s at 9600). Which request lost its reply is read back from the frames.
// Part 2: group 6 with 5 % and 10 % of the replies lost, seeded runs, ours
// against the plain rule on the same loss patterns (see LossBench.h): runs
// done, our runs with a reply that was not its own request's, and the
// transmissions a run, syncs counted (targets: every run done, at most 30 and
// 32 transmissions a run).
// Usage: vmq-bench-lost-reply [ROUNDS [RUNS]]  (defaults 5 and 30)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bench/BackupRun.h"
#include "tools/bench/LossBench.h"
#include "tools/bench/PacedSim.h"

namespace {

// A backup with the simulator's fault option; the first is the clean run.
struct BackupCase {
  const char* name;
  const char* fault;  // nullptr: clean
};
constexpr BackupCase kCases[] = {
    {"clean", nullptr},
    {"step read lost", "none:40"},
    {"parameter read lost", "none:7"},
};

// What one lost reply may cost over a clean backup.
struct RateTarget {
  int baud;
  double extra;
};
constexpr RateTarget kRates[] = {{38400, 0.20}, {9600, 0.30}};

// The reads of the backup by start register, first match.
struct ReadKind {
  int first;
  int last;
  const char* name;
};
constexpr ReadKind kKinds[] = {
    {0x900C, 0x900C, "SV read"},       {0x00EE, 0x00EE, "APL read"},
    {0x0000, 0x017F, "parameter read"}, {0x0400, 0x07FF, "step read"},
};

constexpr std::uint8_t kReadFunction = 0x03;

int StartRegister(const std::vector<std::uint8_t>& frame) { return frame[2] << 8 | frame[3]; }

// Null for a frame that is no read (a sync, say).
const ReadKind* KindOf(const std::vector<std::uint8_t>& frame) {
  if (frame.size() < 4 || frame[1] != kReadFunction) return nullptr;
  const int r = StartRegister(frame);
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [r](const ReadKind& k) { return r >= k.first && r <= k.last; });
  return kind == std::end(kKinds) ? nullptr : kind;
}

// "parameter read 5 (0x0040)": request n among the frames before any retransmission.
std::string Describe(const std::vector<std::vector<std::uint8_t>>& frames, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > frames.size()) return "not sent";
  const ReadKind* kind = KindOf(frames[n - 1]);
  if (!kind) return "unknown read";
  const auto ordinal = std::count_if(frames.begin(), frames.begin() + n,
                                     [kind](const std::vector<std::uint8_t>& f) { return KindOf(f) == kind; });
  char text[64];
  std::snprintf(text, sizeof text, "%s %ld (0x%04X)", kind->name, static_cast<long>(ordinal),
                StartRegister(frames[n - 1]));
  return text;
}

struct CaseFigures {
  int ok = 0;
  bench::Spread seconds;
  bench::Spread transmissions;
  bench::Spread syncs;
  std::string hit = "-";
};

CaseFigures RunCase(const BackupCase& c, int baud, int rounds) {
  CaseFigures figures;
  std::vector<SimFault> faults;
  if (c.fault) faults.push_back(*SimFault::Parse(c.fault));
  std::vector<double> seconds;
  std::vector<double> transmissions;
  std::vector<double> syncs;
  for (int round = 0; round < rounds; ++round) {
    const bench::BackupRun r = bench::BackupOnce(baud, faults);
    figures.ok += r.run.ok;
    seconds.push_back(r.run.seconds);
    transmissions.push_back(static_cast<double>(r.run.requests));
    syncs.push_back(bench::EchoFrames(r.frames));
    if (!faults.empty()) figures.hit = Describe(r.frames, faults.front().ranges.front().first);
  }
  figures.seconds = bench::BestAndMedian(seconds);
  figures.transmissions = bench::BestAndMedian(transmissions);
  figures.syncs = bench::BestAndMedian(syncs);
  return figures;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

bool BackupPart(int rounds) {
  std::printf("Part 1: one reply lost in the whole backup (backup dialog, simulator paced), %d rounds each\n"
              "  extra = over the clean backup at the same rate; the target is judged on the median\n\n",
              rounds);
  std::printf("  %-6s %-20s %-8s %-30s %-5s %7s %7s %6s %5s %8s %8s  %s\n", "bit/s", "case", "fault",
              "lost reply of", "ok", "best s", "med s", "trans", "syncs", "extra b", "extra m", "target");
  bool allOk = true;
  for (const RateTarget& rate : kRates) {
    CaseFigures clean;
    for (const BackupCase& c : kCases) {
      const CaseFigures f = RunCase(c, rate.baud, rounds);
      allOk = allOk && f.ok == rounds;
      if (!c.fault) clean = f;
      const double extraBest = f.seconds.best - clean.seconds.best;
      const double extraMedian = f.seconds.median - clean.seconds.median;
      std::printf("  %-6d %-20s %-8s %-30s %2d/%-2d %7.3f %7.3f %6.0f %5.0f", rate.baud, c.name,
                  c.fault ? c.fault : "-", f.hit.c_str(), f.ok, rounds, f.seconds.best, f.seconds.median,
                  f.transmissions.median, f.syncs.median);
      if (c.fault) {
        std::printf(" %+8.3f %+8.3f  <= +%.2f s: %s\n", extraBest, extraMedian, rate.extra,
                    Verdict(extraMedian <= rate.extra));
      } else {
        std::printf(" %8s %8s\n", "-", "-");
      }
    }
  }
  return allOk;
}

// Every run done, and at most this many transmissions a run, syncs counted.
struct LossTarget {
  int permille;
  double mostPerRun;
};
constexpr LossTarget kLossTargets[] = {{50, 30}, {100, 32}};

void LossPart(int runs) {
  std::printf("\nPart 2: group 6 (25 reads), %d bit/s paced, replies lost at random, %d seeded runs per rate;\n"
              "  the plain rule on the same loss patterns\n\n",
              bench::kLossBaud, runs);
  std::printf("  %-5s  %-16s  %-10s  %-24s  %-10s  %s\n", "lost", "done ours/plain", "wrong ours",
              "trans a run ours/plain", "syncs ours", "target");
  for (const LossTarget& t : kLossTargets) {
    const bench::LossFigures f = bench::CompareLoss(t.permille, runs, false);
    std::printf("  %3d %%  %7d / %-6d  %10d  %9.1f / %-12.1f  %10.1f  all done: %s; <= %.0f a run: %s\n",
                t.permille / 10, f.ours.done, f.plain.done, f.ours.wrong, f.ours.PerRun(), f.plain.PerRun(),
                f.ours.SyncsPerRun(), Verdict(f.ours.done == runs), t.mostPerRun,
                Verdict(f.ours.PerRun() <= t.mostPerRun));
  }
}

int Arg(int argc, char** argv, int index, int fallback) {
  return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = Arg(argc, argv, 1, 5);
  const int runs = Arg(argc, argv, 2, 30);
  bench::BenchApp app(argc, argv);
  const bool ok = BackupPart(rounds);
  LossPart(runs);
  return ok ? 0 : 1;
}
