#pragma once

#include <cstdint>

#include "data/CatalogItem.h"

// One kind of catalogue item (series, size, mounting, lead, stroke).
struct CatalogKind {
  // Which list of a CatalogCombination belongs to the kind.
  enum ListPosition : int { kNoList = -1, kMountingList = 0, kLeadList = 1, kStrokeList = 2 };

  uint32_t itemCount;
  const CatalogItem* firstItem;  // item k of the kind is firstItem[k]
  int listPosition;
};
