#pragma once

// What each read of a group should give: the registers the controller holds,
// decoded as the link decodes a reply. A reply whose values differ answers
// another request.
#include <cstdint>
#include <vector>

#include "link/SendStatus.h"
#include "tools/sim/SimController.h"

namespace bench {

class ReadCheck {
 public:
  ReadCheck(const SimController& controller, std::uint32_t group, std::int32_t registerOffset = 0);

  // Whether the values are those of request status.requestIndex.
  bool Own(const SendStatus& status) const;

 private:
  std::vector<std::vector<std::uint32_t>> values_;  // by request index
};

}  // namespace bench
