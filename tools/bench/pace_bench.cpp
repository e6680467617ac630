// vmq-bench-pace: the link when the controller is slow for a while, beside
// clean runs in the same run. Group 6 parts run our master and the plain rule
// (each request sent at once, any reply of the right form taken) on the same
// paced simulator and faults; every reply is checked against its own
// request's registers. Per case: runs done, runs with a wrong reply, runs
// given up, transmissions a run (every frame received, syncs too) and syncs.
// Part 1: group 6 with a slow spell (2, 3 or 5 requests in a row late by
// 120, 130, 200 or 260 ms).
// Part 2: seeded spells (2 or 3 requests, 120 to 260 ms) mixed with 5 % of
// the replies lost.
// Part 3: the whole backup with a spell: exact file, or the communication
// error and no file; anything else is wrong.
// Part 4: the backup started again 1, 2, 3, 6 and 12 s after a give-up on a
// silent controller: against a clean backup when the controller answers
// again, and the time from the second backup's first frame to its give-up
// when it stays silent.
// Part 5: group 6 with spells that grow: a request late by 120, 130, 150 or
// 200 ms, then one or two late by 180, 260, 300 or 400 ms (late@MS each).
// Part 6: group 6 with seeded spells of 2 to 5 requests, each late by its
// own 110 to 300 ms; then a random service time for every request, 20-200,
// 50-250 and 20-140 ms.
// Part 7: a give-up that leaves a sync's or an echo test's reply and read
// replies owed, then the port opened again, the echo test and the same group
// at once (groups 11 and 6, the reply ahead at eight times).
// Usage: vmq-bench-pace [PARTS [RUNS [SEEDS [ROUNDS]]]]
//   PARTS  the parts to run, e.g. 14 (default 1234567)
//   RUNS   spell starts per case in parts 1 and 5, seeds per range of random
//          service times in part 6 (default 10)
//   SEEDS  runs of parts 2 and 3, seeded spells in part 6 (default 30)
//   ROUNDS restarts per pause and case in part 4, and clean backups (default 3)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bench/BackupRun.h"
#include "tools/bench/ReopenBench.h"
#include "tools/bench/RestartBackup.h"
#include "tools/bench/SpellBackup.h"
#include "tools/bench/SpellBench.h"

namespace {

int Arg(int argc, char** argv, int index, int fallback) {
  return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

bench::Spread CleanBackups(int rounds) {
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) seconds.push_back(bench::BackupOnce(bench::kPaceBaud).run.seconds);
  const bench::Spread spread = bench::BestAndMedian(seconds);
  std::printf("\nClean backup (backup dialog), %d bit/s paced, %d rounds: best %.3f s, median %.3f s\n",
              bench::kPaceBaud, rounds, spread.best, spread.median);
  return spread;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string parts = argc > 1 ? argv[1] : "1234567";
  const int runs = Arg(argc, argv, 2, 10);
  const int seeds = Arg(argc, argv, 3, 30);
  const int rounds = Arg(argc, argv, 4, 3);
  const auto wanted = [&parts](char part) { return parts.find(part) != std::string::npos; };
  bench::BenchApp app(argc, argv);
  if (wanted('1')) bench::SpellPart(runs);
  if (wanted('2')) bench::MixedPart(seeds);
  if (wanted('5')) bench::GrowingPart(runs);
  if (wanted('6')) bench::ServicePart(seeds, runs);
  if (wanted('7')) bench::ReopenPart();
  if (!wanted('3') && !wanted('4')) return 0;
  const bench::Spread clean = CleanBackups(rounds);
  if (wanted('3')) bench::SpellBackupPart(seeds, clean);
  if (wanted('4')) bench::RestartPart(rounds, clean);
  return 0;
}
