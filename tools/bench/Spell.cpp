#include "tools/bench/Spell.h"

namespace bench {
namespace {

int Within(std::mt19937& random, int least, int most) {
  return std::uniform_int_distribution<int>(least, most)(random);
}

}  // namespace

SimFault Spell::Fault() const {
  SimFault fault;
  fault.kind = SimFaultKind::Late;
  fault.ranges.emplace_back(first, first + length - 1);
  return fault;
}

std::string Spell::Text() const {
  return "--fault late:" + std::to_string(first) + "-" + std::to_string(first + length - 1) + " --late-ms " +
         std::to_string(lateMs);
}

Spell DrawSpell(std::mt19937& random, const SpellRange& range, int requests) {
  Spell spell;
  spell.length = Within(random, range.shortest, range.longest);
  spell.lateMs = Within(random, range.leastLateMs, range.mostLateMs);
  spell.first = Within(random, 1, requests - spell.length + 1);
  return spell;
}

}  // namespace bench
