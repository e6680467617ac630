#pragma once

#include <cstdint>

// One choice of the actuator catalogue: its shown label (a string id), up to
// five codes and where the code goes in a model text.
struct CatalogItem {
  // Where an item's code goes in a model text.
  enum Position : uint32_t { kNowhere = 0, kMounting = 1, kLead = 2, kStroke = 3, kOption = 4 };
  static constexpr int kMaxCodes = 5;

  uint32_t labelId;
  uint32_t codeCount;  // 1 to 5: how many of `codes` are used
  const char* codes[kMaxCodes];
  uint32_t position;
  uint32_t familyIndex;  // series items only
};
