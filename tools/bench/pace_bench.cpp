// vmq-bench-pace: the link when the controller is slow for a while, beside
// clean runs in the same run.
// Part 1: group 6 with a slow spell (2 or 3 requests in a row late by 130,
// 200 or 260 ms), our master and the plain rule on the same simulator.
// Part 2: seeded spells (120 to 260 ms) mixed with 5 % of the replies lost.
// Part 3: the whole backup with a spell: exact file, or the communication
// error and no file; anything else is wrong.
// Part 4: the backup started again 2, 3, 6 and 12 s after a give-up on a
// silent controller, against a clean backup.
// Usage: vmq-bench-pace [PARTS [RUNS [SEEDS [ROUNDS]]]]
//   PARTS  the parts to run, e.g. 14 (default 1234)
//   RUNS   spell starts per case in part 1 (default 10)
//   SEEDS  runs of parts 2 and 3 (default 30)
//   ROUNDS restarts per wait in part 4, and clean backups (default 3)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bench/BackupRun.h"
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
  const std::string parts = argc > 1 ? argv[1] : "1234";
  const int runs = Arg(argc, argv, 2, 10);
  const int seeds = Arg(argc, argv, 3, 30);
  const int rounds = Arg(argc, argv, 4, 3);
  const auto wanted = [&parts](char part) { return parts.find(part) != std::string::npos; };
  bench::BenchApp app(argc, argv);
  if (wanted('1')) bench::SpellPart(runs);
  if (wanted('2')) bench::MixedPart(seeds);
  if (!wanted('3') && !wanted('4')) return 0;
  const bench::Spread clean = CleanBackups(rounds);
  if (wanted('3')) bench::SpellBackupPart(seeds, clean);
  if (wanted('4')) bench::RestartPart(rounds, clean);
  return 0;
}
