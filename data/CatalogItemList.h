#pragma once

#include <cstdint>
#include <initializer_list>

// The item indices (relative to a kind's first item) that a choice offers, in
// the order in which they are offered. Holds at most 31 entries.
struct CatalogItemList {
  static constexpr uint32_t kMaxEntries = 31;

  uint32_t count = 0;
  uint32_t items[kMaxEntries] = {};

  // Appends one index; false (and nothing changed) when the list is full.
  constexpr bool Add(uint32_t item) {
    if (count >= kMaxEntries) return false;
    items[count++] = item;
    return true;
  }

  constexpr CatalogItemList() = default;
  constexpr CatalogItemList(std::initializer_list<uint32_t> list) {
    for (uint32_t item : list) Add(item);
  }
};
