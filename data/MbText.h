#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Byte searches in text of the Japanese double-byte code page (CP932): a
// lead byte (0x81-0x9F, 0xE0-0xFC) takes the byte after it as its trail byte,
// and a trail byte never matches a search.
class MbText {
public:
  static bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  }
  // Length of the character at text[pos] (1 or 2).
  static std::size_t CharLength(std::string_view text, std::size_t pos) {
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
  }
  // Position of the first c at a character boundary from pos, or npos.
  static std::size_t Find(std::string_view text, char c, std::size_t pos = 0);
  // Position of the first occurrence of needle starting at a character boundary.
  static std::size_t Find(std::string_view text, std::string_view needle, std::size_t pos = 0);
  // Replaces every occurrence of find (at character boundaries) by replacement.
  static std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);
};
