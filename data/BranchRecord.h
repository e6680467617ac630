#pragma once

#include <cstdint>

// One branch of a branch expression: condition and value text.
struct BranchRecord {
  static constexpr int kValueSize = 52;  // 51 characters and the terminator

  enum Operator : std::int32_t { kNone = -1, kLess = 0, kGreater = 1, kEqual = 2, kAlways = 3 };

  std::int32_t op = kAlways;   // kNone: a condition without operator, never holds
  std::uint32_t matched = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
  char value[kValueSize] = {};
  bool valueCut = false;       // the value was longer than the record holds
};
