#pragma once

#include <string>

#include "link/ParamImage.h"
#include "link/StepImage.h"

// The simulator's dump file: the parameter area and the 64 step records as
// text, in the hex rows that `vmq-datafile read` prints, so the two compare
// with diff:
//
//   # vmq-sim dump: ...          comment lines start with '#'
//   param                        768 bytes of registers 0x0000-0x017F
//   0000  5A 01 ...              byte offset, then 16 bytes (register = 0x0000 + offset / 2)
//   step                         2,048 bytes of registers 0x0400-0x07FF
//   0000  00 10 ...              (register = 0x0400 + offset / 2)
class SimDump {
 public:
  // Writes the dump whole or not at all (a temporary file renamed).
  static bool Write(const std::string& path, const ParamImage& param, const StepImage& step, std::string* error);
  // Reads a dump back; false when the file is missing or not a whole dump.
  static bool Read(const std::string& path, ParamImage* param, StepImage* step);
};
