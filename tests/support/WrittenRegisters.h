#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Comparing what landed in the controller with what a write meant to put
// there, register by register.

// Registers that a write sets itself whatever its images hold: 0x000C (the
// controller's own high byte, the final low byte), the APL number and the
// date code.
inline constexpr std::array<int, 3> kRegistersTheWriteSets = {0x000C, 0x00EE, 0x00EF};

// The registers whose two bytes differ between `landed` and `meant`, images of
// `count` registers from `firstRegister` (high byte first), leaving out
// `skipped`. Empty when the images agree.
template <std::size_t N = 0>
std::vector<int> DifferingRegisters(const std::uint8_t* landed, const std::uint8_t* meant, int count,
                                    int firstRegister = 0, const std::array<int, N>& skipped = {}) {
  std::vector<int> differing;
  for (int i = 0; i < count; ++i) {
    const int reg = firstRegister + i;
    bool skip = false;
    for (int s : skipped) skip = skip || s == reg;
    if (!skip && (landed[2 * i] != meant[2 * i] || landed[2 * i + 1] != meant[2 * i + 1])) differing.push_back(reg);
  }
  return differing;
}
