#pragma once

#include <cstdint>
#include <span>

#include "link/RegisterItem.h"

// The controller's register map: for every register the system reads, the
// size of each item it holds, so that read replies split into values. Three
// tables in register order: the parameter area (0x000-0x17F, 461 rows), one
// step record (12 rows, repeated every 16 registers for the 64 steps from
// 0x400) and the special registers (4 rows).
class CEepromMap {
 public:
  static constexpr std::uint32_t kParamRegisters = 0x180;
  static constexpr std::uint32_t kStepBase = 0x400;
  static constexpr std::uint32_t kStepRegisters = 16;
  static constexpr std::uint32_t kStepCount = 64;

  virtual ~CEepromMap() = default;

  // First item of the register: parameter table, then the step table for
  // each step, then the special table. Null when the register starts no item.
  const RegisterItem* Find(std::uint32_t reg) const;
  const RegisterItem* FindParamArea(std::uint32_t reg) const;
  const RegisterItem* FindStepArea(std::uint32_t reg) const;

  // The rows from `item` to the end of its table; empty when `item` is null
  // or not a row of the map.
  std::span<const RegisterItem> RowsFrom(const RegisterItem* item) const;

  static std::span<const RegisterItem> ParamTable();
  static std::span<const RegisterItem> StepTable();
  static std::span<const RegisterItem> SpecialTable();
};
