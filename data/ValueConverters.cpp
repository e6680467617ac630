/*
 * Turns one field's text into big-endian bytes: type N parses a decimal, type A copies the text's
 * bytes, and type C reduces a branch or parenthesised expression to decimal text before passing it
 * to the N converter.
 */
#include "data/ValueConverters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/CBparamRw.h"
#include "data/CEvalExp.h"
#include "data/MbText.h"
#include "data/TextNumber.h"

const ValueConverter kValueConverters[3] = {NumberTextToBytes, TextToBytes, ExpressionTextToBytes};

int NumberTextToBytes(const char* text, std::uint8_t* destination, int digits, std::size_t room,
                      std::string*) {
  const std::int64_t v = TextNumber::ToInt64(text ? text : "");
  const int bytes = digits > 0 ? digits / 2 : 0;
  // digits counts hex digits, two per byte: digits 4 gives 2 bytes and a largest value of 65535,
  // so "70000" writes FF FF, "300" writes 01 2C and "-1" writes FF FF from its 32-bit low part.
  const double largest = std::pow(16.0, digits > 0 ? digits : 0) - 1.0;
  const bool full = static_cast<double>(v) > largest;
  const auto low = static_cast<std::uint32_t>(v);
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(bytes), room);
  for (std::size_t i = 0; i < end; ++i) {
    // Only the four least significant bytes carry the 32-bit value.
    const std::size_t fromRight = static_cast<std::size_t>(bytes) - 1 - i;
    destination[i] = full ? 0xFF : fromRight < 4 ? static_cast<std::uint8_t>(low >> (8 * fromRight)) : 0;
  }
  if (static_cast<std::size_t>(bytes) < room) destination[bytes] = 0;
  return digits;
}

int TextToBytes(const char* text, std::uint8_t* destination, int count, std::size_t room, std::string*) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t length = text ? std::strlen(text) : 0;
  const std::size_t end = std::min(n, room);
  for (std::size_t i = 0; i < end; ++i)
    destination[i] = i < length ? static_cast<std::uint8_t>(text[i]) : 0;
  if (n < room) destination[n] = 0;
  return count;
}

int ExpressionTextToBytes(const char* text, std::uint8_t* destination, int digits, std::size_t room,
                          std::string* reason) {
  const std::string field = text ? text : "";
  const std::size_t colon = MbText::Find(field, ':');
  // A ':' at position 1 or later marks a branch, which EvalBranch resolves to the chosen value
  // text; a leading ':' leaves the field as it is.
  const char* chosen = colon != std::string::npos && colon >= 1 ? CBparamRw::EvalBranch(field.c_str()) : field.c_str();
  if (!chosen) {
    // A cut value would convert to a wrong number: no value rather than that.
    if (reason) *reason = "branch value longer than 51 characters\n";
    return -1;
  }
  const std::string e = chosen;

  char rendered[24];
  // Rendering the parsed value back as unsigned tells a plain number from other text: "12" comes
  // back the same and skips evaluation, "(1+2)" parses as 0 and goes to EvalParen, and "-5"
  // differs but, lacking parentheses, passes to the N converter as written.
  std::snprintf(rendered, sizeof rendered, "%u", static_cast<std::uint32_t>(TextNumber::ToInt64(e)));
  std::string r = rendered;
  if (r != e && !e.empty() && e.front() == '(' && e.back() == ')') {
    std::string work = e;
    std::int32_t value = 0;
    CEvalExp eval;
    if (!eval.EvalParen(work, value)) {
      if (reason) *reason = eval.GetError();
      return -1;
    }
    // Signed rendering lets a negative result reach the N converter, which stores its two's
    // complement.
    std::snprintf(rendered, sizeof rendered, "%d", value);
    r = rendered;
  }
  return NumberTextToBytes(r.c_str(), destination, digits, room);
}
