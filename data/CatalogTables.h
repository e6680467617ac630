#pragma once

#include <cstdint>

#include "data/CatalogCombination.h"
#include "data/CatalogItem.h"
#include "data/CatalogKind.h"

// The constant tables of the actuator catalogue. Only CDfnSeries reads them.
namespace catalog_tables {

constexpr int kItemCount = 132;
constexpr int kKindCount = 5;
constexpr int kCombinationCount = 77;
constexpr int kFamilyCount = 9;
constexpr int kCtrlRowCount = 1;
constexpr int kSvTierCount = 3;

// The controller model pattern (plain text, not a wildcard) and its code.
struct CtrlCodeRow {
  const char* pattern;
  const char* code;
};

// The lowest controller SV code and the lowest file SV code of a tier.
struct SvTier {
  int32_t lowestController;
  int32_t lowestFile;
};

extern const CatalogItem kItems[kItemCount];
extern const CatalogKind kKinds[kKindCount];
extern const CatalogCombination kCombinations[kCombinationCount];
extern const char* const kFamilies[kFamilyCount];
extern const CtrlCodeRow kCtrlRows[kCtrlRowCount];
extern const SvTier kSvTiers[kSvTierCount];

}  // namespace catalog_tables
