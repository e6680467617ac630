/*
 * Hashes the seed and the request number through two splitmix64 rounds, then folds the result into
 * the millisecond range. Each request's time is therefore fixed by the seed alone.
 */
#include "tools/sim/SimServiceTime.h"

#include <algorithm>
#include <cstdint>

namespace {

// splitmix64's step: a well-spread 64-bit value for each input.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

int SimServiceTime::Of(int requestNumber) const {
  if (!On()) return 0;
  // A negative minimum becomes 0, and a minimum above the maximum becomes the maximum; min 50 with
  // max 20 gives the single value 20.
  const int low = std::clamp(minMs_, 0, maxMs_);
  const std::uint64_t span = static_cast<std::uint64_t>(maxMs_ - low) + 1;
  const std::uint64_t draw = Mix(Mix(seed_) ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(requestNumber)));
  return low + static_cast<int>(draw % span);
}
