#include "tools/bench/RestartBackup.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "link/CTimer.h"
#include "link/OwedReplies.h"
#include "tools/bench/BackupRun.h"
#include "tools/bench/KnownContent.h"
#include "tools/bench/SpellBackup.h"

namespace bench {
namespace {

constexpr const char* kSilent = "none:1-3";  // the first backup's SV read, all three transmissions
constexpr double kWaits[] = {2, 3, 6, 12};   // seconds from the communication error to Backup again
constexpr double kExtra = 0.30;              // over the clean backup
// No reply is waited for longer than this after its transmission; the last
// of the silent ones went out one reply time-out before the give-up.
constexpr double kHorizon = OwedReplies::kHorizonTimeOuts * std::chrono::duration<double>(CTimer::kDelay).count();
constexpr double kLastSent = std::chrono::duration<double>(CTimer::kDelay).count();

void WaitUntil(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  if (left <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
  loop.exec();
}

struct Restart {
  bool gaveUp = false;  // the first backup showed the communication error and wrote nothing
  bool exact = false;   // the second completed with the controller's exact content
  double seconds = 0;   // of the second
};

Restart RestartAfter(double wait) {
  Restart result;
  TempFolder folder;
  SimLine line(folder, kPaceBaud, {*SimFault::Parse(kSilent)});
  if (!line.ok()) return result;
  FillKnownContent(line.Controller());
  BenchPrompt first;
  Run run;
  const std::string firstPath = folder.path + "first.bkp";
  RunBackup(firstPath, first, run);
  result.gaveUp = first.shown == std::vector<int>{kCommunicationError} && !std::filesystem::exists(firstPath);
  WaitUntil(first.at + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait)));
  BenchPrompt second;
  const std::string secondPath = folder.path + "second.bkp";
  RunBackup(secondPath, second, run);
  result.exact = run.ok && FileHoldsController(secondPath, line.Controller());
  result.seconds = run.seconds;
  return result;
}

}  // namespace

void RestartPart(int rounds, const Spread& clean) {
  std::printf("\nPart 4: Backup again a while after a give-up on a silent controller (%s), %d bit/s paced,\n"
              "  %d rounds each; extra = second backup over the clean backup's median (%.3f s). Target: +%.2f s,\n"
              "  and sooner than %.1f s at most until the silent transmissions pass the horizon (%.1f s after)\n\n",
              kSilent, kPaceBaud, rounds, clean.median, kExtra, kHorizon - kLastSent, kHorizon);
  std::printf("  %-7s %-8s %-6s %7s %7s %8s %8s  %s\n", "wait s", "gave up", "exact", "best s", "med s", "extra b",
              "extra m", "target");
  for (const double wait : kWaits) {
    int gaveUp = 0;
    int exact = 0;
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
      const Restart r = RestartAfter(wait);
      gaveUp += r.gaveUp;
      exact += r.exact;
      seconds.push_back(r.seconds);
    }
    const Spread s = BestAndMedian(seconds);
    const double bound = kExtra + std::max(0.0, kHorizon - kLastSent - wait);
    const double extra = s.median - clean.median;
    std::printf("  %-7.0f %3d/%-4d %2d/%-3d %7.3f %7.3f %+8.3f %+8.3f  <= +%.2f s: %s\n", wait, gaveUp, rounds, exact,
                rounds, s.best, s.median, s.best - clean.best, extra, bound, extra <= bound ? "met" : "MISSED");
  }
}

}  // namespace bench
