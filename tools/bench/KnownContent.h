#pragma once

// Content of our own for a backup, so that a file shows where each value came
// from, and the check that a backup file holds exactly what the controller
// holds.
#include <string>

#include "tools/sim/SimConfig.h"
#include "tools/sim/SimController.h"

namespace bench {

// Every register of the parameter area (the APL number kept) and of the step
// records different; the signed-byte items hold what a signed byte gives, as
// the file keeps them.
void FillKnownContent(SimController& controller);

// Whether the backup file holds the controller's parameter area and step
// records byte for byte, and its SV number (the simulator's own by default).
bool FileHoldsController(const std::string& path, const SimController& controller, int sv = SimConfig().sv);

}  // namespace bench
