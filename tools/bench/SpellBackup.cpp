#include "tools/bench/SpellBackup.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/bench/BackupRun.h"
#include "tools/bench/KnownContent.h"
#include "tools/bench/Spell.h"

namespace bench {
namespace {

constexpr SpellRange kSpells = {2, 3, 130, 260};

enum Outcome { kExact, kErrorNothingWritten, kWrong, kOutcomes };
constexpr const char* kOutcomeNames[kOutcomes] = {"completed, exact content", "communication error, no file",
                                                  "WRONG (other message, or a file that differs)"};

Outcome Judge(const std::vector<int>& shown, const std::string& path, const SimController& controller) {
  const bool written = std::filesystem::exists(path);
  if (shown == std::vector<int>{kBackupCompleted} && written && FileHoldsController(path, controller))
    return kExact;
  if (shown == std::vector<int>{kCommunicationError} && !written) return kErrorNothingWritten;
  return kWrong;
}

}  // namespace

void SpellBackupPart(int seeds, const Spread& clean) {
  std::printf("\nPart 3: the whole backup (backup dialog) with a slow spell of %d to %d requests, %d to %d ms,\n"
              "  %d bit/s paced, known content, %d seeded backups\n\n",
              kSpells.shortest, kSpells.longest, kSpells.leastLateMs, kSpells.mostLateMs, kPaceBaud, seeds);
  int counts[kOutcomes] = {};
  std::vector<double> completed;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const Spell spell = DrawSpell(random, kSpells, static_cast<int>(kBackupRequests));
    TempFolder folder;
    SimLine line(folder, kPaceBaud, {spell.Fault()}, spell.lateMs);
    if (!line.ok()) continue;
    FillKnownContent(line.Controller());
    BenchPrompt prompt;
    Run run;
    const std::string path = folder.path + "spell.bkp";
    RunBackup(path, prompt, run);
    const Outcome outcome = Judge(prompt.shown, path, line.Controller());
    ++counts[outcome];
    if (outcome == kExact) completed.push_back(run.seconds);
    if (outcome != kExact) {
      std::printf("    seed %2d: %s: %s, %zu requests\n", seed, spell.Text().c_str(), kOutcomeNames[outcome],
                  line.Received().size());
    }
  }
  for (int o = 0; o < kOutcomes; ++o) std::printf("  %-46s %3d / %d\n", kOutcomeNames[o], counts[o], seeds);
  const Spread spread = BestAndMedian(completed);
  std::printf("  seconds of the completed: best %.3f, median %.3f (clean backup: best %.3f, median %.3f)\n",
              spread.best, spread.median, clean.best, clean.median);
}

}  // namespace bench
