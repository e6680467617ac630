#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The parameter area as written to the controller: registers 0x0000 to
// 0x017F, register r at bytes 2r (high) and 2r + 1 (low); a 4-byte item at r
// fills bytes 2r to 2r + 3, most significant byte first.
struct ParamImage {
  static constexpr std::size_t kRegisters = 0x180;
  static constexpr std::size_t kSize = kRegisters * 2;  // 768 bytes

  std::array<std::uint8_t, kSize> bytes{};

  std::uint8_t* data() { return bytes.data(); }
  const std::uint8_t* data() const { return bytes.data(); }
};
