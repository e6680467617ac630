#include "data/MbText.h"

#include <string>

// Both searches advance by whole characters through CharLength, so a match can start only on a
// character boundary, never on a trail byte.
std::size_t MbText::Find(std::string_view text, char c, std::size_t pos) {
  while (pos < text.size()) {
    if (text[pos] == c) return pos;
    pos += CharLength(text, pos);
  }
  return std::string_view::npos;
}

std::size_t MbText::Find(std::string_view text, std::string_view needle, std::size_t pos) {
  if (needle.empty()) return pos <= text.size() ? pos : std::string_view::npos;
  while (pos < text.size()) {
    if (text.compare(pos, needle.size(), needle) == 0) return pos;
    pos += CharLength(text, pos);
  }
  return std::string_view::npos;
}

std::string MbText::ReplaceAll(std::string_view text, std::string_view find,
                               std::string_view replacement) {
  std::string out;
  // Needed before the loop: an empty find matches at every pos without advancing it, so the loop
  // would never end.
  if (find.empty()) return std::string(text);
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = Find(text, find, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos)).append(replacement);
    // Resuming after the whole match keeps matches from overlapping and leaves the replacement
    // unsearched: "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + find.size();
  }
  out.append(text.substr(pos));
  return out;
}
