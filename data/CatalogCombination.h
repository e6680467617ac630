#pragma once

#include <cstdint>

#include "data/CatalogItemList.h"

// One valid pair of series and size with the mountings, leads and strokes it allows.
struct CatalogCombination {
  uint32_t series;  // series item index
  uint32_t size;    // size item index
  CatalogItemList mounting;
  CatalogItemList lead;
  CatalogItemList stroke;

  // The list at a kind's list position (0 mounting, 1 lead, 2 stroke).
  constexpr const CatalogItemList* List(int listPosition) const {
    return listPosition == 0 ? &mounting : listPosition == 1 ? &lead : listPosition == 2 ? &stroke : nullptr;
  }
};
