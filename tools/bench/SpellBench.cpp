/*
 * Runs our master and the plain rule side by side on the same faults for each case, tallies both
 * into a Pair and prints one table row per case. Every part prints a shared header and a clean row
 * first. RunBoth is the single path from faults to tallies, and only our master's wrong or
 * unfinished runs are printed with their frames. Each seed restarts its own mt19937, so a seed's
 * spell repeats from one program run to the next.
 */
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

constexpr int kSpellLengths[] = {2, 3, 5};
constexpr int kSpellLateMs[] = {120, 130, 200, 260};
constexpr SpellRange kMixedSpells = {2, 3, 120, 260};
constexpr int kMixedLostPermille = 50;
constexpr int kDrawn = 400;  // more requests than any run sends

// A spell that grows: one request at the first service time, then the rest
// of its length at the longer one.
struct Growth {
  int firstMs;
  int thenMs;
};
// Each pair gives a first and a then service time in ms; with length 3, {130, 260} gives 130, 260,
// 260.
constexpr Growth kGrowths[] = {{120, 180}, {130, 260}, {150, 300}, {200, 400}};
constexpr int kGrowthLengths[] = {2, 3};

// Varied spells of two to five requests, each request late by its own draw from 110 to 300 ms.
constexpr SpellRange kVariedSpells = {2, 5, 110, 300};
// Minimum and maximum service times for a controller that draws one for every request; ServicePart
// fills in the seed per run.
constexpr ServiceTimes kServiceRanges[] = {{20, 200}, {50, 250}, {20, 140}};

// The group's request count bounds where a spell may start; it is recomputed on every call.
int Requests() { return static_cast<int>(CCommand().GetRequestCount(kParamGroup)); }

struct Pair {
  LossTally ours;
  LossTally plain;
};

// Adds one run of each master on identical faults and service times to its side of the pair. A run
// that is both wrong and not done prints as "WRONG and not done".
void RunBoth(const std::vector<SimFault>& faults, const ServiceTimes& service, const std::string& text, Pair& pair) {
  const LossRun ours = RunOurs(faults, service);
  pair.ours.Add(ours);
  pair.plain.Add(RunPlain(faults, service));
  if (ours.wrong || !ours.done) {
    // Wrong takes precedence over given up; a run that is neither, and not done, did not end.
    const char* what = ours.wrong ? "WRONG" : ours.gaveUp ? "given up" : "did not end";
    std::printf("      ours %s%s: %s\n", what, ours.wrong && !ours.done ? " and not done" : "", text.c_str());
    std::printf("        frames (request:service ms): %s\n", ours.frames.c_str());
  }
}

void PrintHeader() {
  std::printf("  %-26s %4s | %-39s | %-39s\n", "", "", "ours", "plain rule");
  std::printf("  %-26s %4s | %4s %5s %7s %6s %5s %7s | %4s %5s %7s %6s %5s %7s\n", "case", "runs", "done", "wrong",
              "gave up", "trans", "syncs", "med s", "done", "wrong", "gave up", "trans", "syncs", "med s");
}

void PrintTally(const LossTally& t) {
  std::printf(" %4d %5d %7d %6.1f %5.1f %7.3f", t.done, t.wrong, t.givenUp, t.PerRun(), t.SyncsPerRun(),
              t.MedianSeconds());
}

void PrintRow(const std::string& label, const Pair& pair) {
  std::printf("  %-26s %4d |", label.c_str(), pair.ours.runs);
  PrintTally(pair.ours);
  std::printf(" |");
  PrintTally(pair.plain);
  // Unended runs of both masters are summed and noted only when there are any.
  const int unended = pair.ours.Unended() + pair.plain.Unended();
  if (unended) std::printf("  (%d runs did not end)", unended);
  std::printf("\n");
}

void PrintClean(int runs) {
  Pair clean;
  // No faults and default service times give the baseline row, with both masters run `runs` times.
  for (int run = 0; run < runs; ++run) RunBoth({}, {}, "clean", clean);
  PrintRow("clean", clean);
}

// Lists a spell's times, e.g. {130, 260, 260} gives "130, 260, 260 ms".
std::string Milliseconds(const std::vector<int>& each) {
  std::string text;
  for (const int ms : each) text += (text.empty() ? "" : ", ") + std::to_string(ms);
  return text + " ms";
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
        RunBoth(spell.Faults(), {}, spell.Text(), pair);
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
    // The loss pattern shares the spell's seed, and its faults are appended to the spell's, so
    // both act on the same run.
    const SimLossPattern lost(static_cast<std::uint32_t>(seed), kMixedLostPermille, kDrawn);
    std::vector<SimFault> faults = spell.Faults();
    for (const SimFault& f : lost.Faults()) faults.push_back(f);
    RunBoth(faults, {}, spell.Text() + " --fault " + lost.Text(), pair);
  }
  PrintRow("spell + lost replies", pair);
}

void GrowingPart(int runs) {
  std::printf("\nPart 5: slow spells that grow in group 6 (25 reads), %d bit/s paced, reply time-out 100 ms;\n"
              "  a request at the first service time, then one or two more at the longer one (late@MS each),\n"
              "  its start drawn by seed, %d starts a case\n\n",
              kLossBaud, runs);
  PrintHeader();
  PrintClean(runs);
  for (const int length : kGrowthLengths) {
    for (const Growth& growth : kGrowths) {
      // Every request starts at thenMs and the first is then overwritten: length 2 with {120, 180}
      // gives 120, 180.
      std::vector<int> each(static_cast<std::size_t>(length), growth.thenMs);
      each.front() = growth.firstMs;
      Pair pair;
      for (int seed = 1; seed <= runs; ++seed) {
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        const Spell spell = PlaceSpell(random, each, Requests());
        RunBoth(spell.Faults(), {}, spell.Text(), pair);
      }
      PrintRow("grow " + Milliseconds(each), pair);
    }
  }
}

void ServicePart(int seeds, int runs) {
  std::printf("\nPart 6: group 6 (25 reads), %d bit/s paced, reply time-out 100 ms, a controller whose pace varies;\n"
              "  seeded spells of %d to %d requests, each request late by its own %d to %d ms (%d seeds);\n"
              "  then a random service time for every request (--service-ms, %d seeds a range)\n\n",
              kLossBaud, kVariedSpells.shortest, kVariedSpells.longest, kVariedSpells.leastLateMs,
              kVariedSpells.mostLateMs, seeds, runs);
  PrintHeader();
  PrintClean(runs);
  Pair varied;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const Spell spell = DrawVariedSpell(random, kVariedSpells, Requests());
    // The label carries the seed because the row gathers all seeds into a single case.
    RunBoth(spell.Faults(), {}, "seed " + std::to_string(seed) + ": " + spell.Text(), varied);
  }
  PrintRow("spells " + std::to_string(kVariedSpells.leastLateMs) + "-" + std::to_string(kVariedSpells.mostLateMs) +
               " ms each",
           varied);
  for (const ServiceTimes& range : kServiceRanges) {
    Pair pair;
    for (int seed = 1; seed <= runs; ++seed) {
      // Each run's seed becomes the service seed, so the runs of one range see different sequences
      // of service times.
      const ServiceTimes service{range.minMs, range.maxMs, static_cast<unsigned>(seed)};
      RunBoth({}, service, service.Text(), pair);
    }
    PrintRow("service " + std::to_string(range.minMs) + "-" + std::to_string(range.maxMs) + " ms", pair);
  }
}

}  // namespace bench
