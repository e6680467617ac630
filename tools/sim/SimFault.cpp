/*
 * Parses fault specifications from text and decides which request numbers a fault hits.
 */
#include "tools/sim/SimFault.h"

#include <cstdlib>
#include <sstream>

namespace {

struct KindName {
  const char* name;
  SimFaultKind kind;
  bool timed;  // takes "@MS", its own service time
};

// Names() must list the same kinds; only the kinds marked timed accept "@MS".
constexpr KindName kKinds[] = {
    {"none", SimFaultKind::NoReply, false},        {"crc", SimFaultKind::BadCrc, false},
    {"exception", SimFaultKind::Exception, false}, {"noise", SimFaultKind::Noise, false},
    {"wrong-id", SimFaultKind::WrongId, false},    {"wrong-count", SimFaultKind::WrongCount, false},
    {"split", SimFaultKind::Split, false},         {"late", SimFaultKind::Late, true},
    {"cut", SimFaultKind::Cut, false},             {"wrong-echo", SimFaultKind::WrongEcho, false},
    {"skip", SimFaultKind::Skip, false},
};

constexpr int kMaxRequestNumber = 1000000;
constexpr int kMaxServiceMs = 60000;

// Decimal only, with the whole text consumed and a value from 1 to max; zero, negatives and empty
// text are rejected.
bool ParseNumber(const std::string& text, int max, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 1 || v > max) return false;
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
  // The head, before the first colon, holds the kind and an optional @MS; the rest is the request
  // list.
  const std::size_t colon = text.find(':');
  const std::string head = text.substr(0, colon);
  const std::size_t at = head.find('@');
  const std::string name = head.substr(0, at);
  SimFault fault;
  const KindName* known = nullptr;
  for (const KindName& k : kKinds) {
    if (name == k.name) known = &k;
  }
  if (!known) return std::nullopt;
  fault.kind = known->kind;
  // An @ on a kind without a service time is rejected, as is a time outside 1 to 60000.
  if (at != std::string::npos &&
      (!known->timed || !ParseNumber(head.substr(at + 1), kMaxServiceMs, &fault.serviceMs))) {
    return std::nullopt;
  }
  if (colon == std::string::npos) return fault;
  std::stringstream list(text.substr(colon + 1));
  std::string item;
  // Example: "late@500:2,4-6" gives Late with serviceMs 500 and ranges 2-2 and 4-6, so Hits(5) is
  // true and Hits(3) is false.
  while (std::getline(list, item, ',')) {
    const std::size_t dash = item.find('-');
    int first = 0;
    int last = 0;
    if (!ParseNumber(item.substr(0, dash), kMaxRequestNumber, &first)) return std::nullopt;
    last = first;
    if (dash != std::string::npos && !ParseNumber(item.substr(dash + 1), kMaxRequestNumber, &last)) {
      return std::nullopt;
    }
    // A backward range such as 5-3 is rejected.
    if (last < first) return std::nullopt;
    fault.ranges.emplace_back(first, last);
  }
  // A colon with no items after it, as in "crc:", is rejected.
  if (fault.ranges.empty()) return std::nullopt;
  return fault;
}

const char* SimFault::Names() {
  return "none, crc, exception, noise, wrong-id, wrong-count, split, late[@MS], cut, wrong-echo, skip";
}
