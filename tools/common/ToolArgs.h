#pragma once

#include <cstdlib>

// A whole decimal (or 0x hexadecimal) option value from 0 to 10,000,000.
inline bool ToolArgToInt(const char* text, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (*text == '\0' || *end != '\0' || v < 0 || v > 10'000'000) return false;
  *value = static_cast<int>(v);
  return true;
}
