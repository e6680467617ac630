#include "tools/sim/SimFault.h"

#include <cstdlib>
#include <sstream>

namespace {

struct KindName {
  const char* name;
  SimFaultKind kind;
};

constexpr KindName kKinds[] = {
    {"none", SimFaultKind::NoReply},      {"crc", SimFaultKind::BadCrc},
    {"exception", SimFaultKind::Exception}, {"noise", SimFaultKind::Noise},
    {"wrong-id", SimFaultKind::WrongId},   {"wrong-count", SimFaultKind::WrongCount},
    {"split", SimFaultKind::Split},        {"late", SimFaultKind::Late},
    {"cut", SimFaultKind::Cut},            {"wrong-echo", SimFaultKind::WrongEcho},
    {"skip", SimFaultKind::Skip},
};

bool ParseNumber(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 1 || v > 1000000) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

bool SimFault::Hits(int requestNumber) const {
  if (ranges.empty()) return true;
  for (const auto& [first, last] : ranges) {
    if (requestNumber >= first && requestNumber <= last) return true;
  }
  return false;
}

std::optional<SimFault> SimFault::Parse(const std::string& text) {
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  SimFault fault;
  bool known = false;
  for (const KindName& k : kKinds) {
    if (name == k.name) {
      fault.kind = k.kind;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  if (colon == std::string::npos) return fault;
  std::stringstream list(text.substr(colon + 1));
  std::string item;
  while (std::getline(list, item, ',')) {
    const std::size_t dash = item.find('-');
    int first = 0;
    int last = 0;
    if (!ParseNumber(item.substr(0, dash), &first)) return std::nullopt;
    last = first;
    if (dash != std::string::npos && !ParseNumber(item.substr(dash + 1), &last)) return std::nullopt;
    if (last < first) return std::nullopt;
    fault.ranges.emplace_back(first, last);
  }
  if (fault.ranges.empty()) return std::nullopt;
  return fault;
}

const char* SimFault::Names() { return "none, crc, exception, noise, wrong-id, wrong-count, split, late, cut, wrong-echo, skip"; }
