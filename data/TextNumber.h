#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// Number reading with the C library's rules: leading blanks, an optional
// sign, then digits up to the first other character; no digits read 0.
// Values beyond the range read as its nearest end.
class TextNumber {
public:
  static std::int64_t ToInt64(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate negatively so that the lowest value fits.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t v = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      const int digit = text[i] - '0';
      if (v < (kMin + digit) / 10) saturated = true;
      if (!saturated) v = v * 10 - digit;
    }
    if (saturated) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    return negative ? v : (v == kMin ? std::numeric_limits<std::int64_t>::max() : -v);
  }

  // atoi of a 32-bit C library: clamped to the signed 32-bit range.
  static std::int32_t ToInt32(std::string_view text) {
    const std::int64_t v = ToInt64(text);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
  }

  static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
};
