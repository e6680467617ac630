#pragma once

#include <string>
#include <vector>

#include "tools/sim/SimFault.h"

// Settings of the simulated controller.
struct SimConfig {
  int id = 1;           // slave address
  int baud = 38400;     // requests sent at another rate are ignored
  int sv = 300;         // SV number in hundredths (register 0x900C)
  int apl = 20099;      // APL number (register 0x00EE)
  int reg0cHigh = 0x5A; // the controller's own high byte of register 0x000C
  bool pace = false;    // send each byte at the wire speed of the rate
  int lateMs = 250;     // service time of a late request: from the controller's turn to its reply
  // With serviceMaxMs > 0 every request that no late fault hits takes a
  // service time in [serviceMinMs, serviceMaxMs], the same for the same seed
  // and request number (SimServiceTime).
  int serviceMinMs = 0;
  int serviceMaxMs = 0;
  unsigned serviceSeed = 1;
  int splitGapMs = 15;  // gap between the pieces of a split reply
  std::vector<SimFault> faults;
  std::string recordPath;  // file that receives each request as a hex line
};
