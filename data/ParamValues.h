#pragma once

#include <array>
#include <cstdint>

// One value per parameter layout row, in layout order (461 in use).
using ParamValues = std::array<uint32_t, 500>;
