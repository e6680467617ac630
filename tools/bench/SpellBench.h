#pragma once

// Slow spells in group 6 (see ParamReadRun.h): our master and the plain rule
// (PlainRun.h) on the same simulator and faults, each case beside clean runs.
// Per case: runs done (every reply), runs with a wrong reply (values not its
// own request's, whether the run was done or given up), runs given up,
// transmissions a run (every frame the controller received, syncs too),
// syncs a run and the median seconds. A run of ours that is wrong or given
// up is printed with its faults.
namespace bench {

// Each spell length and service time, `runs` seeded spell starts each.
void SpellPart(int runs);
// Seeded spells mixed with replies lost at random, `seeds` runs.
void MixedPart(int seeds);
// Spells that grow: a request at one service time, then one or two at a
// longer one; `runs` seeded spell starts each.
void GrowingPart(int runs);
// Seeded spells with a service time of its own for each request, `seeds`
// runs; then a controller that takes a random service time for every
// request, `runs` seeds for each range.
void ServicePart(int seeds, int runs);

}  // namespace bench
