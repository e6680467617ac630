/*
 * Checks the conversion between CP932 and UTF-8. Cp932ToUtf8 turns each invalid or cut-off byte
 * sequence into U+FFFD (EF BF BD) and keeps embedded NUL bytes. Utf8ToCp932 writes "?" for broken
 * UTF-8 and for characters with no CP932 form.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/TextCodec.h"

TEST(TextCodec, Cp932ToUtf8) {
  struct Case {
    std::string cp932;
    std::string utf8;
  };
  const Case cases[] = {
      {"ABC-123", "ABC-123"},
      {"\x83\x65\x83\x58\x83\x67", "テスト"},            // katakana
      {"\x90\xA7\x8C\xE4", "制御"},                      // kanji
      {"\xB1\xB2", "ｱｲ"},                                // half-width katakana
      {"\x87\x40", "①"},                                 // vendor extension
      {"A\x80" "B", "A\xEF\xBF\xBD" "B"},                // invalid lead byte
      {"A\x83", "A\xEF\xBF\xBD"},                        // double-byte character cut off
      {"\xFF\xFF" "OK", "\xEF\xBF\xBD\xEF\xBF\xBD" "OK"},
      {std::string("A\0B", 3), std::string("A\0B", 3)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
}

TEST(TextCodec, Utf8ToCp932) {
  EXPECT_EQ(Utf8ToCp932("テスト"), "\x83\x65\x83\x58\x83\x67");
  EXPECT_EQ(Utf8ToCp932("A\xE2\x82" "B"), "A?B");       // broken sequence
  EXPECT_EQ(Utf8ToCp932("A\xF0\x9F\x98\x80" "B"), "A?B");  // no CP932 form
  // 5000 single-byte characters must come through whole, with no length limit on the way.
  const std::string long_text(5000, 'x');
  EXPECT_EQ(Cp932ToUtf8(long_text), long_text);
  // Japanese text must survive a round trip through CP932 unchanged.
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932("基本パラメータ")), "基本パラメータ");
}
