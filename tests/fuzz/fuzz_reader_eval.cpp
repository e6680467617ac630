// Arithmetic expressions: every text ends, with a value or a reason, and the
// text never reaches 256 characters.
#include <cstdint>
#include <string>

#include "data/CEvalExp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = "(" + text.substr(0, text.find('\0'));
  std::int32_t value = 0;
  CEvalExp eval;
  const bool ok = eval.EvalParen(text, value);
  if (text.size() > CEvalExp::kMaxLength || ok == !eval.GetError().empty()) __builtin_trap();
  return 0;
}
