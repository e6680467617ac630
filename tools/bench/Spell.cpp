/*
 * Turns a slow spell into simulator late faults and draws spells at random. All three drawing
 * functions place the spell through DrawFirst, so it starts at or after request 1 and ends by the
 * last request. Faults merges neighbouring requests with equal service times into one fault range,
 * and Text renders those faults as simulator options.
 */
#include "tools/bench/Spell.h"

namespace bench {
namespace {

int Within(std::mt19937& random, int least, int most) {
  return std::uniform_int_distribution<int>(least, most)(random);
}

// With 25 requests and length 3, the start lies in 1..23, so the spell covers at most requests
// 23..25; the length must not exceed the request count.
int DrawFirst(std::mt19937& random, int length, int requests) { return Within(random, 1, requests - length + 1); }

}  // namespace

std::vector<SimFault> Spell::Faults() const {
  std::vector<SimFault> faults;
  for (std::size_t i = 0; i < lateMs.size(); ++i) {
    const int number = first + static_cast<int>(i);
    // A time equal to the previous request's widens the last fault's range instead of adding a
    // fault: times 180, 180 from first 6 give one range 6-7.
    if (i > 0 && lateMs[i] == lateMs[i - 1]) {
      faults.back().ranges.back().second = number;
    } else {
      faults.push_back(SimFault{SimFaultKind::Late, {{number, number}}, lateMs[i]});
    }
  }
  return faults;
}

std::string Spell::Text() const {
  std::string text;
  for (const SimFault& f : Faults()) {
    // Every fault built by Faults holds exactly one range, so only the front range is printed; a
    // one-request range prints without a dash.
    const auto [from, to] = f.ranges.front();
    text += (text.empty() ? "--fault late@" : " --fault late@") + std::to_string(f.serviceMs) + ":" +
            std::to_string(from) + (to > from ? "-" + std::to_string(to) : "");
  }
  return text;
}

Spell DrawSpell(std::mt19937& random, const SpellRange& range, int requests) {
  const int length = Within(random, range.shortest, range.longest);
  const int lateMs = Within(random, range.leastLateMs, range.mostLateMs);
  return Spell{DrawFirst(random, length, requests), std::vector<int>(static_cast<std::size_t>(length), lateMs)};
}

Spell DrawVariedSpell(std::mt19937& random, const SpellRange& range, int requests) {
  const int length = Within(random, range.shortest, range.longest);
  Spell spell{DrawFirst(random, length, requests), {}};
  for (int i = 0; i < length; ++i) spell.lateMs.push_back(Within(random, range.leastLateMs, range.mostLateMs));
  return spell;
}

Spell PlaceSpell(std::mt19937& random, const std::vector<int>& lateMs, int requests) {
  return Spell{DrawFirst(random, static_cast<int>(lateMs.size()), requests), lateMs};
}

}  // namespace bench
