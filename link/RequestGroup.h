#pragma once

#include <cstdint>

#include "link/RequestRow.h"

// One numbered request group: its requests in the order they are sent.
struct RequestGroup {
  std::uint32_t count;
  const RequestRow* rows;
};
