/*
 * Feeds each seeded loss pattern both to our master and to the plain rule, each in a simulator run
 * of its own. Each outcome is added to its own tally, so seed n costs both sides the same losses.
 */
#include "tools/bench/LossBench.h"

#include <cstdio>

#include "tools/bench/ParamReadRun.h"
#include "tools/bench/PlainRun.h"
#include "tools/sim/SimLossPattern.h"

namespace bench {
namespace {

constexpr int kDrawn = 400;  // more requests than any run sends

}  // namespace

LossFigures CompareLoss(int permille, int runs, bool verbose) {
  LossFigures figures;
  for (int seed = 1; seed <= runs; ++seed) {
    // Seeds start at 1, so runs = 3 uses patterns 1, 2 and 3 on both sides.
    const SimLossPattern pattern(static_cast<std::uint32_t>(seed), permille, kDrawn);
    const LossRun run = RunOurs(pattern.Faults());
    figures.ours.Add(run);
    figures.plain.Add(RunPlain(pattern.Faults()));
    if (verbose) {
      std::printf("  seed %2d: %s%s, %d transmissions, %d syncs (%s)\n", seed, run.done ? "done" : "given up",
                  run.wrong ? ", WRONG" : "", run.transmissions, run.syncs, pattern.Text().c_str());
    }
  }
  return figures;
}

}  // namespace bench
