// Branch expressions: the chosen text always fits its record.
#include <cstdint>
#include <cstring>
#include <string>

#include "data/CBrunchAnal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  CBrunchAnal analyzer;
  const char* chosen = analyzer.Analyze(text.c_str());
  if (std::strlen(chosen) >= BranchRecord::kValueSize) __builtin_trap();
  return 0;
}
