#pragma once

#include <cstdint>

#include "link/AccessKind.h"

// One request of a request group. The register count sent is
// (byteCount + 1) / 2; the echo test holds its test data 0x1234 in byteCount.
struct RequestRow {
  AccessKind kind;
  std::uint32_t startRegister;
  std::uint32_t byteCount;
};
