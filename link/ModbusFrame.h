#pragma once

#include <cstdint>

// One Modbus RTU frame being built or assembled. The first three fields are
// used only while a reply is assembled.
struct ModbusFrame {
  static constexpr std::uint32_t kCapacity = 256;

  std::uint32_t slave = 0;           // slave address seen (0: not yet)
  std::uint32_t function = 0;        // function code seen (0: not yet)
  std::uint32_t expectedLength = 0;  // frame length once known (0: not yet)
  std::uint8_t bytes[kCapacity] = {};
  std::uint32_t length = 0;
};
