// Line decoders on arbitrary file contents: rows stay terminated and in bounds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/CCode.h"

namespace {

constexpr int kLineRows = 4;
constexpr int kBkpRows = 64;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void DecodeBoth(const std::uint8_t* data, std::size_t size, bool headerOnly) {
  std::vector<char> bytes(data, data + size);
  std::vector<std::array<char, CCode::kLineRowSize>> lines(kLineRows);
  std::vector<std::array<char, CCode::kBkpRowSize>> bkp(kBkpRows);
  CCode code;

  std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!f) return;
  const int n = code.DecodeReadLines(f, reinterpret_cast<CCode::LineRow*>(lines.data()),
                                     headerOnly ? 1 : kLineRows, headerOnly);
  std::fclose(f);
  Check(n >= 0 && n <= (headerOnly ? 1 : kLineRows));
  for (int i = 0; i < n; ++i) Check(strnlen(lines[i].data(), CCode::kLineRowSize) < CCode::kLineRowSize);

  f = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!f) return;
  const int m = code.DecodeReadBkpLines(f, reinterpret_cast<CCode::BkpRow*>(bkp.data()), kBkpRows);
  std::fclose(f);
  Check(m >= 0 && m <= kBkpRows);
  for (int i = 0; i < m; ++i) Check(strnlen(bkp[i].data(), CCode::kBkpRowSize) < CCode::kBkpRowSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks header-only decoding; the rest is the file, taken
  // as plain text to be scrambled when its low bit is set so that the
  // decoders see sensible lines too.
  const bool headerOnly = (data[0] & 2) != 0;
  const bool scramble = (data[0] & 1) != 0;
  ++data;
  --size;
  if (!scramble) {
    DecodeBoth(data, size, headerOnly);
    return 0;
  }
  std::vector<std::uint8_t> file;
  for (std::size_t j = 0; j < size; j += CCode::kBlockSize) {
    std::uint8_t block[CCode::kBlockSize] = {};
    std::memcpy(block, data + j, std::min<std::size_t>(CCode::kBlockSize, size - j));
    CCode::EncodeBlock(block);
    file.insert(file.end(), block, block + CCode::kBlockSize);
  }
  DecodeBoth(file.data(), file.size(), headerOnly);
  return 0;
}
