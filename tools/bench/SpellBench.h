#pragma once

// Slow spells in group 6 (see ParamReadRun.h): our master and the plain rule
// (PlainRun.h) on the same simulator and faults, each case beside clean runs.
// Per case: runs done (every reply), runs with a wrong reply (values not its
// own request's), runs given up, transmissions a run and the median seconds.
// A run of ours that is wrong or given up is printed with its faults.
namespace bench {

// Each spell length and service time, `runs` seeded spell starts each.
void SpellPart(int runs);
// Seeded spells mixed with replies lost at random, `seeds` runs.
void MixedPart(int seeds);

}  // namespace bench
