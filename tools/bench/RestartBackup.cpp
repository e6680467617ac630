/*
 * Measures a second backup started a set pause after a first one gave up on a silent controller.
 * The simulator drops replies either to the first backup's opening read alone or to every request.
 * Each round uses a fresh folder and a fresh simulator filled with known content. The second
 * backup's frames are those received after the first's, and a FrameWatch stamps the second's first
 * frame on the line. Rounds are gathered per pause and judged in two ways: against a median target
 * when the controller answers again, and against a worst-round give-up target when it stays
 * silent.
 */
#include "tools/bench/RestartBackup.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/bench/BackupRun.h"
#include "tools/bench/FrameWatch.h"
#include "tools/bench/KnownContent.h"
#include "tools/bench/PacedSim.h"
#include "tools/bench/SpellBackup.h"

namespace bench {
namespace {

constexpr const char* kSilentOnce = "none:1-3";  // the first backup's SV read, all three transmissions
constexpr const char* kSilentAlways = "none";    // every request
constexpr double kPauses[] = {1, 2, 3, 6, 12};   // seconds from the communication error to Backup again
constexpr double kExtra = 0.30;                  // the second backup over the clean one
constexpr double kGiveUpWithin = 0.50;           // silent again: from the second's first frame to its give-up

// Waits inside a Qt event loop rather than sleeping, so queued events and timers still run during
// the pause. A time already past returns at once.
void WaitUntil(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  if (left <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
  loop.exec();
}

bool ShowedErrorOnly(const BenchPrompt& prompt, const std::string& path) {
  // A clean give-up means the communication error shown once with nothing else, and no file at the
  // path.
  return prompt.shown == std::vector<int>{kCommunicationError} && !std::filesystem::exists(path);
}

// One round's outcome. toGiveUp stays empty when no first frame or no give-up notice was seen.
struct Restart {
  bool gaveUp = false;             // the first backup showed the communication error and wrote nothing
  bool ended = false;              // the second: the exact file (answering), or the error and no file (silent)
  double seconds = 0;              // of the second, from Backup to its message
  std::optional<double> toGiveUp;  // from the second's first frame to its give-up notice
  int frames = 0;                  // of the second
  int syncs = 0;                   // of them, echo frames
};

Restart RestartAfter(double pause, bool silentAgain) {
  Restart result;
  TempFolder folder;
  SimLine line(folder, kPaceBaud, {*SimFault::Parse(silentAgain ? kSilentAlways : kSilentOnce)});
  // A line that cannot be set up leaves the whole round false and zero.
  if (!line.ok()) return result;
  // Filled before either backup, so the second backup's file can be compared with the controller.
  FillKnownContent(line.Controller());
  BenchPrompt first;
  Run run;
  const std::string firstPath = folder.path + "first.bkp";
  RunBackup(firstPath, first, run);
  result.gaveUp = ShowedErrorOnly(first, firstPath);
  // The pause counts from when the first backup showed its message, not from now.
  WaitUntil(first.at + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pause)));
  // Frames up to here belong to the first backup; the second's begin at this index.
  const std::size_t before = line.Received().size();
  BenchPrompt second;
  const std::string secondPath = folder.path + "second.bkp";
  std::optional<Clock::time_point> firstFrame;
  {
    // The watch lives only around the second backup, so its baseline comes after the first
    // backup's frames, and its thread is joined before firstFrame is used.
    const FrameWatch watch(line);
    RunBackup(secondPath, second, run);
    firstFrame = watch.First();
  }
  // When the controller answers, the run must succeed and the file must match the controller. When
  // it stays silent, only the error may show and no file may exist.
  result.ended = silentAgain ? ShowedErrorOnly(second, secondPath)
                             : run.ok && FileHoldsController(secondPath, line.Controller());
  result.seconds = run.seconds;
  // A default time point in givenUp means no give-up notice came, so no time is recorded.
  if (firstFrame && run.givenUp != Clock::time_point{}) result.toGiveUp = Seconds(run.givenUp - *firstFrame);
  const std::vector<std::vector<std::uint8_t>> frames = line.Received();
  // before is clamped to the current size, so the slice never starts past the end.
  const std::vector<std::vector<std::uint8_t>> ours(frames.begin() + static_cast<long>(std::min(before, frames.size())),
                                                    frames.end());
  result.frames = static_cast<int>(ours.size());
  result.syncs = EchoFrames(ours);
  return result;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The rounds at one pause, gathered.
struct Rounds {
  int gaveUp = 0;
  int ended = 0;
  std::vector<double> seconds;
  std::vector<double> toGiveUp;
  std::vector<double> frames;
  std::vector<double> syncs;
};

Rounds RunRounds(int rounds, double pause, bool silentAgain) {
  Rounds all;
  for (int round = 0; round < rounds; ++round) {
    const Restart r = RestartAfter(pause, silentAgain);
    all.gaveUp += r.gaveUp;
    all.ended += r.ended;
    all.seconds.push_back(r.seconds);
    // Rounds without a give-up time add nothing here, so toGiveUp can hold fewer entries than
    // rounds; SilentAgain checks for that.
    if (r.toGiveUp) all.toGiveUp.push_back(*r.toGiveUp);
    all.frames.push_back(r.frames);
    all.syncs.push_back(r.syncs);
  }
  return all;
}

void AnsweringAgain(int rounds, const Spread& clean) {
  std::printf("  The controller answers again (%s): extra = the second backup over the clean backup's median\n"
              "  (%.3f s); target <= +%.2f s whatever the pause, judged on the median\n\n",
              kSilentOnce, clean.median, kExtra);
  std::printf("  %-7s %-8s %-6s %6s %5s %7s %7s %8s %8s  %s\n", "pause s", "gave up", "exact", "frames", "syncs",
              "best s", "med s", "extra b", "extra m", "target");
  for (const double pause : kPauses) {
    const Rounds r = RunRounds(rounds, pause, false);
    const Spread s = BestAndMedian(r.seconds);
    // Median against median. For example, a clean median of 1.200 s and 1.450 s here gives +0.250,
    // which meets kExtra 0.30 if every round also wrote the exact file.
    const double extra = s.median - clean.median;
    // The extra b column is this pause's best time minus the clean best.
    std::printf("  %-7.0f %3d/%-4d %2d/%-3d %6.0f %5.0f %7.3f %7.3f %+8.3f %+8.3f  <= +%.2f s: %s\n", pause, r.gaveUp,
                rounds, r.ended, rounds, BestAndMedian(r.frames).median, BestAndMedian(r.syncs).median, s.best,
                s.median, s.best - clean.best, extra, kExtra, Verdict(extra <= kExtra && r.ended == rounds));
  }
}

void SilentAgain(int rounds) {
  std::printf("\n  The controller stays silent (%s): the second backup's first frame on the line to its give-up\n"
              "  notice (best, median, worst); target within %.2f s, judged on the worst round. Beside it, the\n"
              "  median from Backup to the communication error\n\n",
              kSilentAlways, kGiveUpWithin);
  std::printf("  %-7s %-8s %-8s %6s %5s %7s %7s %7s %8s  %s\n", "pause s", "gave up", "again", "frames", "syncs",
              "best s", "med s", "worst s", "backup s", "target");
  for (const double pause : kPauses) {
    const Rounds r = RunRounds(rounds, pause, true);
    const Spread s = BestAndMedian(r.toGiveUp);
    // An empty list gives worst 0, but the size check below then fails the target anyway.
    const double worst = r.toGiveUp.empty() ? 0 : *std::max_element(r.toGiveUp.begin(), r.toGiveUp.end());
    // Met only if every round ended with the error and no file, every round has a give-up time,
    // and the slowest of them is within kGiveUpWithin.
    const bool met = r.ended == rounds && static_cast<int>(r.toGiveUp.size()) == rounds && worst <= kGiveUpWithin;
    std::printf("  %-7.0f %3d/%-4d %3d/%-4d %6.0f %5.0f %7.3f %7.3f %7.3f %8.3f  <= %.2f s: %s\n", pause, r.gaveUp,
                rounds, r.ended, rounds, BestAndMedian(r.frames).median, BestAndMedian(r.syncs).median, s.best,
                s.median, worst, BestAndMedian(r.seconds).median, kGiveUpWithin, Verdict(met));
  }
}

}  // namespace

// clean holds the clean backup's best and median, which AnsweringAgain subtracts to get the extra
// columns.
void RestartPart(int rounds, const Spread& clean) {
  std::printf("\nPart 4: Backup again a pause after a give-up on a silent controller, %d bit/s paced, %d rounds\n"
              "  each; frames and syncs: of the second backup (median)\n\n",
              kPaceBaud, rounds);
  AnsweringAgain(rounds, clean);
  SilentAgain(rounds);
}

}  // namespace bench
