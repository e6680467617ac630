#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The 64 step records as written to the controller: 16 registers (32 bytes)
// per record from register 0x0400; record n (1 to 64) at bytes (n - 1) * 32.
// Its 12 columns are 2, 2, 4, 2, 2, 2, 2, 2, 2, 4, 4 and 4 bytes, each most
// significant byte first.
struct StepImage {
  static constexpr std::size_t kSteps = 64;
  static constexpr std::size_t kRecordRegisters = 16;
  static constexpr std::size_t kRecordSize = kRecordRegisters * 2;  // 32 bytes
  static constexpr std::size_t kSize = kSteps * kRecordSize;        // 2,048 bytes

  std::array<std::uint8_t, kSize> bytes{};

  std::uint8_t* data() { return bytes.data(); }
  const std::uint8_t* data() const { return bytes.data(); }
  // First byte of record n (1 to 64).
  std::uint8_t* Record(std::size_t n) { return bytes.data() + (n - 1) * kRecordSize; }
  const std::uint8_t* Record(std::size_t n) const { return bytes.data() + (n - 1) * kRecordSize; }
};
