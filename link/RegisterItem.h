#pragma once

#include <cstdint>

// One item of the controller's register map: a register and the size of the
// item it holds. A register with two 1-byte items has two rows, high byte
// first; a 4-byte item spans its register and the next one.
struct RegisterItem {
  std::uint32_t address;
  std::uint32_t size;  // 1, 2 or 4 bytes
};
