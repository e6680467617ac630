#pragma once

#include <cstdint>

// How a request row reaches the controller.
enum AccessKind : std::uint32_t {
  kAccessRead = 1,         // 0x03 read holding registers
  kAccessWrite = 2,        // 0x10 write multiple registers, carries data
  kAccessDiagnostics = 3,  // 0x08 diagnostics echo
  kAccessBlock = 4,        // a write in the write groups (7, 9), a read elsewhere
};
