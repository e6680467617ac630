#include "tools/bench/SpellBench.h"

#include <cstdio>
#include <string>
#include <vector>

#include "link/CCommand.h"
#include "tools/bench/ParamReadRun.h"
#include "tools/bench/PlainRun.h"
#include "tools/bench/Spell.h"
#include "tools/sim/SimLossPattern.h"

namespace bench {
namespace {

constexpr int kSpellLengths[] = {2, 3};
constexpr int kSpellLateMs[] = {130, 200, 260};
constexpr SpellRange kMixedSpells = {2, 3, 120, 260};
constexpr int kMixedLostPermille = 50;
constexpr int kDrawn = 400;  // more requests than any run sends

int Requests() { return static_cast<int>(CCommand().GetRequestCount(kParamGroup)); }

struct Pair {
  LossTally ours;
  LossTally plain;
};

void RunBoth(const std::vector<SimFault>& faults, int lateMs, const std::string& text, Pair& pair) {
  const LossRun ours = RunOurs(faults, lateMs);
  pair.ours.Add(ours);
  pair.plain.Add(RunPlain(faults, lateMs));
  if (ours.wrong || !ours.done) std::printf("      ours %s: %s\n", ours.wrong ? "WRONG" : "given up", text.c_str());
}

void PrintHeader() {
  std::printf("  %-24s %4s | %-33s | %-33s\n", "", "", "ours", "plain rule");
  std::printf("  %-24s %4s | %4s %5s %7s %6s %7s | %4s %5s %7s %6s %7s\n", "case", "runs", "done", "wrong", "gave up",
              "trans", "med s", "done", "wrong", "gave up", "trans", "med s");
}

void PrintTally(const LossTally& t) {
  std::printf(" %4d %5d %7d %6.1f %7.3f", t.done, t.wrong, t.GivenUp(), t.PerRun(), t.MedianSeconds());
}

void PrintRow(const std::string& label, const Pair& pair) {
  std::printf("  %-24s %4d |", label.c_str(), pair.ours.runs);
  PrintTally(pair.ours);
  std::printf(" |");
  PrintTally(pair.plain);
  std::printf("\n");
}

void PrintClean(int runs) {
  Pair clean;
  for (int run = 0; run < runs; ++run) RunBoth({}, SimConfig().lateMs, "clean", clean);
  PrintRow("clean", clean);
}

}  // namespace

void SpellPart(int runs) {
  std::printf("\nPart 1: slow spells in group 6 (25 reads), %d bit/s paced, reply time-out 100 ms;\n"
              "  a spell: that many requests in a row each late by the service time, its start drawn by seed\n\n",
              kLossBaud);
  PrintHeader();
  PrintClean(runs);
  for (const int length : kSpellLengths) {
    for (const int lateMs : kSpellLateMs) {
      Pair pair;
      for (int seed = 1; seed <= runs; ++seed) {
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        const Spell spell = DrawSpell(random, SpellRange{length, length, lateMs, lateMs}, Requests());
        RunBoth({spell.Fault()}, lateMs, spell.Text(), pair);
      }
      PrintRow("spell " + std::to_string(length) + " x " + std::to_string(lateMs) + " ms", pair);
    }
  }
}

void MixedPart(int seeds) {
  std::printf("\nPart 2: a slow spell of %d to %d requests, %d to %d ms, and %d %% of the replies lost at random,\n"
              "  group 6, %d bit/s paced, %d seeded runs\n\n",
              kMixedSpells.shortest, kMixedSpells.longest, kMixedSpells.leastLateMs, kMixedSpells.mostLateMs,
              kMixedLostPermille / 10, kLossBaud, seeds);
  PrintHeader();
  PrintClean(seeds);
  Pair pair;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const Spell spell = DrawSpell(random, kMixedSpells, Requests());
    const SimLossPattern lost(static_cast<std::uint32_t>(seed), kMixedLostPermille, kDrawn);
    std::vector<SimFault> faults{spell.Fault()};
    for (const SimFault& f : lost.Faults()) faults.push_back(f);
    RunBoth(faults, spell.lateMs, spell.Text() + " --fault " + lost.Text(), pair);
  }
  PrintRow("spell + lost replies", pair);
}

}  // namespace bench
