#pragma once

#include <array>
#include <cstdint>

// Twelve values per step, step after step (768 in use).
using StepValues = std::array<uint32_t, 800>;
