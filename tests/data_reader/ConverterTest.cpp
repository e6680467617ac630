/*
 * Tests for the value converters, which turn field text into big-endian bytes followed by a zero
 * byte. Number conversion saturates or wraps into the field size. Expression conversion first
 * evaluates branch or arithmetic text. Text conversion copies bytes. Each converter is also
 * checked to stay within the room it is given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CBparamRw.h"
#include "data/ValueConverters.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a converter into a buffer filled with 0xEE and returns what it wrote
// up to and including its zero byte.
Bytes Convert(ValueConverter convert, const char* text, int size, int written) {
  // Writes are checked against a 0xEE fill, and the byte after the closing zero must still hold
  // 0xEE.
  std::uint8_t buffer[64];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  // The converter's size argument is twice the field size, and its return must not be negative.
  EXPECT_GE(convert(text, buffer, 2 * size, sizeof buffer, nullptr), 0);
  EXPECT_EQ(0xEE, buffer[written + 1]) << text;
  return Bytes(buffer, buffer + written + 1);
}

// Too large values saturate, so 65536 in two bytes and 256 in one both give all 0xFF. Negatives
// take two's complement at 1, 2 and 4 bytes. Only leading digits count, so "12abc" gives 12 and
// "abc" gives 0. A 6-byte field holds the value in its last four bytes.
TEST(NumberTextToBytes, Table) {
  const struct { const char* text; int size; Bytes bytes; } cases[] = {
      {"300", 2, {0x01, 0x2C}},
      {"65536", 2, {0xFF, 0xFF}},
      {"-5", 1, {0xFB}},
      {"-5", 2, {0xFF, 0xFB}},
      {"-5", 4, {0xFF, 0xFF, 0xFF, 0xFB}},
      {"4294967296", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"12abc", 2, {0x00, 0x0C}},
      {"abc", 2, {0x00, 0x00}},
      {"", 2, {0x00, 0x00}},
      {"255", 1, {0xFF}},
      {"256", 1, {0xFF}},
      {"65535", 2, {0xFF, 0xFF}},
      {"-1", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"4294967295", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"  +12", 2, {0x00, 0x0C}},
      {"305419896", 6, {0x00, 0x00, 0x12, 0x34, 0x56, 0x78}},
      {"99999999999999999999999", 2, {0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    Bytes expected = c.bytes;
    expected.push_back(0);
    EXPECT_EQ(expected, Convert(NumberTextToBytes, c.text, c.size, c.size)) << c.text << " size " << c.size;
  }
}

TEST(TextToBytes, WritesTwiceTheSize) {
  // Size 12 means 24 bytes: "HELLO", then zeros up to the closing zero at index 24.
  Bytes expected(25, 0);
  std::copy_n("HELLO", 5, expected.begin());
  EXPECT_EQ(expected, Convert(TextToBytes, "HELLO", 12, 24));
  // A double-byte character keeps both bytes; a longer text runs into the
  // bytes after the field.
  EXPECT_EQ((Bytes{0x83, 0x5B, 'A', 'B', 0}), Convert(TextToBytes, "\x83\x5B" "ABCDEF", 2, 4));
}

// Expression text is evaluated before conversion. An unparenthesised "-5" gives FF FF in a 2-byte
// field but FF FF FF FB in a 4-byte one. A chosen branch value is itself computed further.
TEST(ExpressionTextToBytes, Table) {
  const struct { const char* text; int size; Bytes bytes; } cases[] = {
      {"300", 2, {0x01, 0x2C}},
      {"007", 2, {0x00, 0x07}},
      {"(100+50)", 2, {0x00, 0x96}},
      {"(0-5)", 2, {0xFF, 0xFB}},
      {"-5", 2, {0xFF, 0xFF}},
      {"-5", 4, {0xFF, 0xFF, 0xFF, 0xFB}},
      {"(50<100:10?20)", 2, {0x00, 0x0A}},
      {"(50>100:10?20)", 2, {0x00, 0x14}},
      {"(42)", 2, {0x00, 0x2A}},
      {":5", 2, {0x00, 0x00}},                  // ":" first: not a branch expression
      {"(250<100:10?250<200:20)", 2, {0x00, 0x00}},  // no branch holds
      {"(50<100:(2*3+4)?1)", 2, {0x00, 0x0E}},  // the chosen value is computed further
  };
  for (const auto& c : cases) {
    Bytes expected = c.bytes;
    expected.push_back(0);
    EXPECT_EQ(expected, Convert(ExpressionTextToBytes, c.text, c.size, c.size)) << c.text;
  }
}

// Division by zero returns -1 and writes the evaluator's message into the reason string.
TEST(ExpressionTextToBytes, MalformedExpressionFailsWithItsReason) {
  std::uint8_t buffer[8] = {};
  std::string reason;
  EXPECT_EQ(-1, ExpressionTextToBytes("(1/0)", buffer, 4, sizeof buffer, &reason));
  EXPECT_EQ("0による除算が行われました\n", reason);
}

// Even with a size argument of 200, every converter stops before byte 3 when its room is 3.
TEST(Converters, NeverWritePastTheirRoom) {
  std::uint8_t buffer[6];
  for (ValueConverter convert : kValueConverters) {
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    convert("123456", buffer, 2 * 100, 3, nullptr);
    EXPECT_EQ(0xEE, buffer[3]);
  }
}

}  // namespace
