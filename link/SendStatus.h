#pragma once

#include <cstdint>

// The status of the running exchange, handed with WM_SENDING and
// WM_RECV_DATA. Valid only while the message is handled.
struct SendStatus {
  static constexpr std::uint32_t kMaxValues = 256;

  std::uint32_t error = 0;         // 1: the request was not written
  std::uint32_t requestIndex = 0;  // the request this attempt or reply belongs to
  std::uint32_t attempt = 0;       // 0 to 2: transmissions; 3: given up, nothing sent
  std::uint32_t valueCount = 0;    // item values of the last read reply
  std::uint32_t values[kMaxValues + 1] = {};  // in register order, then one 0
};
