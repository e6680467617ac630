/*
 * For each request of a group, works out in advance the values a correct reply carries. It packs
 * the controller's registers into big-endian bytes and decodes them with the link's own reply
 * decoder. Own then compares a status's values with the entry for its request index.
 */
#include "tools/bench/ReadCheck.h"

#include <algorithm>

#include "link/CCommand.h"
#include "link/CModbus.h"

namespace bench {

ReadCheck::ReadCheck(const SimController& controller, std::uint32_t group, std::int32_t registerOffset) {
  const CCommand command;
  for (std::uint32_t i = 0; i < command.GetRequestCount(group); ++i) {
    // registerOffset shifts every request's first register. A negative offset wraps through the
    // unsigned add into a subtraction.
    const std::uint32_t first = command.GetAddress(group, i) + static_cast<std::uint32_t>(registerOffset);
    const std::uint32_t bytes = command.GetByteCount(group, i);
    std::vector<std::uint8_t> data;
    // The byte count is rounded up to whole registers: 5 bytes reads 3 registers, and only 5 of
    // the 6 bytes built are decoded.
    for (std::uint32_t r = first; r < first + (bytes + 1) / 2; ++r) {
      data.push_back(static_cast<std::uint8_t>(controller.Register(r) >> 8));
      data.push_back(static_cast<std::uint8_t>(controller.Register(r)));
    }
    SendStatus status;
    std::vector<std::uint32_t>& values = values_.emplace_back();
    // A request whose data does not decode keeps an empty entry, which only a reply with no values
    // matches.
    if (CModbus::DecodeReadData(status, first, data.data(), bytes)) {
      values.assign(status.values, status.values + status.valueCount);
    }
  }
}

bool ReadCheck::Own(const SendStatus& status) const {
  // An index beyond the group's requests never matches.
  if (status.requestIndex >= values_.size()) return false;
  const std::vector<std::uint32_t>& own = values_[status.requestIndex];
  return own.size() == status.valueCount && std::equal(own.begin(), own.end(), status.values);
}

}  // namespace bench
