// One referred data line into image bytes and values, with a room that
// varies: nothing may be written outside it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/CBparamRw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int column = data[0] % 8;
  const auto stroke = static_cast<std::int16_t>(data[1] << 8 | data[2]);
  const std::size_t room = data[3] % 64;
  std::string line(reinterpret_cast<const char*>(data + 4), size - 4);
  line = line.substr(0, std::min(line.find('\0'), std::size_t{32766}));

  auto reader = std::make_unique<CBparamRw>();
  reader->SetModel("M", stroke);
  std::vector<std::uint8_t> image(room);
  const int size0 = reader->ParseLineToImage(column, line.c_str(), image.data(), image.size());
  std::vector<std::uint32_t> values(room % 6);
  const int count = reader->ParseLineToValues(column, line.c_str(), values.data(), values.size());
  if (size0 < -1 || (count != -1 && count != 1 && count != 4)) __builtin_trap();
  return 0;
}
