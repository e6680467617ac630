/*
 * Runs the whole backup once per seed, each with a slow spell drawn within kSpells. Each run is
 * sorted into one of three outcomes by pairing the messages the prompt showed with what lies at
 * the backup path: exact completion, a communication error with no file, or wrong. Wrong runs are
 * printed with their spell, messages, file state and received request count. The seconds of exact
 * completions are summarised beside the clean backup's.
 */
#include "tools/bench/SpellBackup.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/bench/BackupRun.h"
#include "tools/bench/KnownContent.h"
#include "tools/bench/Spell.h"

namespace bench {
namespace {

// Two or three requests in a row, all late by one time from 130 to 260 ms.
constexpr SpellRange kSpells = {2, 3, 130, 260};

// kOutcomes sizes the tally and the name table, so it must stay last.
enum Outcome { kExact, kErrorNothingWritten, kWrong, kOutcomes };
constexpr const char* kOutcomeNames[kOutcomes] = {"completed, exact content", "communication error, no file",
                                                  "WRONG (other message, or a file that differs)"};

enum FileState { kNoFile, kFileDiffers, kFileExact };
constexpr const char* kFileNames[] = {"no file", "a file that differs", "the exact file"};

FileState StateOf(const std::string& path, const SimController& controller) {
  if (!std::filesystem::exists(path)) return kNoFile;
  return FileHoldsController(path, controller) ? kFileExact : kFileDiffers;
}

Outcome Judge(const std::vector<int>& shown, FileState file) {
  // Only a single message counts: a completion shown twice, or shown together with an error, is
  // wrong even when the file is exact.
  if (shown == std::vector<int>{kBackupCompleted} && file == kFileExact) return kExact;
  if (shown == std::vector<int>{kCommunicationError} && file == kNoFile) return kErrorNothingWritten;
  return kWrong;
}

std::string Messages(const std::vector<int>& shown) {
  std::string text;
  for (const int id : shown) text += (text.empty() ? "" : " ") + std::to_string(id);
  return text.empty() ? "none" : text;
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
    SimLine line(folder, kPaceBaud, spell.Faults());
    // A line that fails to start skips the seed without a tally, so the printed counts can sum to
    // less than seeds.
    if (!line.ok()) continue;
    FillKnownContent(line.Controller());
    BenchPrompt prompt;
    Run run;
    const std::string path = folder.path + "spell.bkp";
    RunBackup(path, prompt, run);
    const FileState file = StateOf(path, line.Controller());
    const Outcome outcome = Judge(prompt.shown, file);
    ++counts[outcome];
    // Only exact completions feed the seconds, so the short runs of error outcomes stay out of the
    // best and median.
    if (outcome == kExact) completed.push_back(run.seconds);
    if (outcome != kExact) {
      std::printf("    seed %2d: %s: message %s, %s, %zu requests\n", seed, spell.Text().c_str(),
                  Messages(prompt.shown).c_str(), kFileNames[file], line.Received().size());
    }
  }
  for (int o = 0; o < kOutcomes; ++o) std::printf("  %-46s %3d / %d\n", kOutcomeNames[o], counts[o], seeds);
  const Spread spread = BestAndMedian(completed);
  std::printf("  seconds of the completed: best %.3f, median %.3f (clean backup: best %.3f, median %.3f)\n",
              spread.best, spread.median, clean.best, clean.median);
}

}  // namespace bench
