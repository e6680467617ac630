/*
 * Tests for the two expression forms read from field text. CBparamRw::EvalBranch and CBrunchAnal
 * pick a value from "(condition:value?condition:value...)", and CBrunchAnal also keeps a record
 * per branch. CEvalExp::EvalParen computes the first parenthesised arithmetic expression and
 * writes its result back into the text. Failures report a message through GetError.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/CBparamRw.h"
#include "data/CBrunchAnal.h"
#include "data/CEvalExp.h"

namespace {

// Without the outer parentheses, or with no branch holding, the result is empty. A condition of
// "DUMMY" or nothing holds, so 7 is chosen. "<=" does not act as less-or-equal, so 20 is chosen. A
// value keeps any colons after the first.
TEST(BranchExpression, ExampleTable) {
  const struct { const char* text; const char* chosen; } cases[] = {
      {"(50<100:10?20)", "10"},
      {"(50>100:10?20)", "20"},
      {"(150<100:10?150<200:20?30)", "20"},
      {"(250<100:10?250<200:20)", ""},
      {"( 50 < 100 : 10 ? 20 )", "10"},
      {"(50=50:7)", "7"},
      {"(DUMMY:7?8)", "7"},
      {"(:7?8)", "7"},
      {"(-5<0:1?2)", "1"},
      {"(50<=100:10?20)", "20"},
      {"(1<2:a:b)", "a:b"},
      {"50<100:10?20", ""},
      {"(?5)", ""},
      {"()", ""},
      {"", ""},
      {"(10>5=3:x?y)", "x"},                        // ">" is searched before "="
      {"(\x81\x40" "5\x81\x40<1 0:a b?c)", "ab"},   // full-width and ASCII spaces go
      {"(5:x?y)", "y"},                             // a condition without operator never holds
  };
  for (const auto& c : cases) EXPECT_STREQ(c.chosen, CBparamRw::EvalBranch(c.text)) << c.text;
}

TEST(BranchExpression, OnlyTenBranchesCount) {
  // Ten branches that fail, an eleventh and twelfth that would hold.
  std::string text = "(";
  // Each of the ten branches compares 1>2 and fails; the eleventh branch, 1<2, is never examined.
  for (int i = 0; i < 10; ++i) text += "1>2:" + std::to_string(i) + "?";
  text += "1<2:eleven?twelve)";
  EXPECT_STREQ("", CBparamRw::EvalBranch(text.c_str()));
}

// Branch 0 fails, and branch 1 matches with a less-than comparison of 150 and 200, whose value
// "20" is returned.
TEST(BranchExpression, RecordsShowTheChoice) {
  CBrunchAnal analyzer;
  EXPECT_STREQ("20", analyzer.Analyze("(150<100:10?150<200:20?30)"));
  EXPECT_EQ(0u, analyzer.Record(0).matched);
  EXPECT_EQ(1u, analyzer.Record(1).matched);
  EXPECT_EQ(BranchRecord::kLess, analyzer.Record(1).op);
  EXPECT_EQ(150, analyzer.Record(1).left);
  EXPECT_EQ(200, analyzer.Record(1).right);
}

// A record holds 51 characters of a value; a longer chosen value is marked
// cut and gives no text at all, so that no part of it is ever used.
TEST(BranchExpression, LongValueIsCutToItsRecord) {
  // The case with 51 characters is marked "51" and checked against 51 'v' characters. A long value
  // that is not chosen sets no cut mark.
  const struct { std::string text; bool cut; const char* chosen; } cases[] = {
      {"(:" + std::string(80, 'v') + ")", true, nullptr},
      {"(:" + std::string(52, 'v') + ")", true, nullptr},
      {"(:" + std::string(51, 'v') + ")", false, "51"},
      {"(1>2:" + std::string(80, 'v') + "?7)", false, "7"},  // a long value not chosen
      {"(1<2:7?" + std::string(80, 'v') + ")", false, "7"},
  };
  for (const auto& c : cases) {
    CBrunchAnal analyzer;
    const std::string chosen = analyzer.Analyze(c.text.c_str());
    EXPECT_EQ(c.cut, analyzer.ChoiceCut()) << c.text;
    EXPECT_LE(chosen.size(), 51u);
    const char* text = CBparamRw::EvalBranch(c.text.c_str());
    if (!c.chosen) {
      EXPECT_EQ(nullptr, text) << c.text;
    } else {
      ASSERT_NE(nullptr, text) << c.text;
      EXPECT_EQ(std::string(c.chosen) == "51" ? std::string(51, 'v') : std::string(c.chosen), text);
    }
  }
  // Even when cut, the record keeps the first 51 characters of the value.
  CBrunchAnal analyzer;
  analyzer.Analyze(("(:" + std::string(80, 'v') + ")").c_str());
  EXPECT_EQ(std::string(51, 'v'), analyzer.Record(0).value);
}

// Operators of one level group from the right: 1-2-3 gives 1-(2-3)=2, and 8/2/2 gives 8. Division
// truncates, so 7/2 is 3. Negative results are written back as "(-n)". Only the first
// parenthesised group is replaced. Sums wrap at 32 bits, and an overlong literal saturates to
// 2147483647.
TEST(ArithmeticExpression, ExampleTable) {
  const struct { const char* text; std::int32_t value; const char* after; } cases[] = {
      {"(2*3+4)", 14, "14"},
      {"(2+3*4)", 14, "14"},
      {"(1-2-3)", 2, "2"},
      {"(8/2/2)", 8, "8"},
      {"(50-50-50)", 50, "50"},
      {"(10-(2*3))", 4, "4"},
      {"((0-7)/2)", -3, "(-3)"},
      {"(0-5)", -5, "(-5)"},
      {"(-5+3)", -8, "(-8)"},
      {"(5*-3)", 2, "2"},
      {"(7)", 7, "7"},
      {"( 7 )", 7, "7"},
      {"(42)", 42, "42"},
      {"(1+2)(3)", 3, "3(3)"},
      {"(2147483647+1)", -2147483647 - 1, "(-2147483648)"},
      {"(7/2)", 3, "3"},
      {"(99999999999+0)", 2147483647, "2147483647"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::int32_t value = 0;
    CEvalExp eval;
    ASSERT_TRUE(eval.EvalParen(text, value)) << c.text << ": " << eval.GetError();
    EXPECT_EQ(c.value, value) << c.text;
    EXPECT_EQ(c.after, text) << c.text;
  }
}

TEST(ArithmeticExpression, MalformedTextsFailWithTheirMessage) {
  // Unbalanced or empty parentheses, or no parentheses at all, give this message; a missing or
  // non-numeric right operand gives the second.
  const std::string paren = "式の構文エラー、カッコの位置が不正です\n";
  const std::string right = "式の構文エラー\n右辺の値が取得できませんでした\n";
  const struct { const char* text; std::string message; } cases[] = {
      {"(1/0)", "0による除算が行われました\n"},
      {"(1+(2)", paren},
      {"()", paren},
      {"(1+2", paren},
      {"7", paren},
      {"(5+)", right},
      {"(5*x)", right},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::int32_t value = 0;
    CEvalExp eval;
    EXPECT_FALSE(eval.EvalParen(text, value)) << c.text;
    EXPECT_EQ(c.message, eval.GetError()) << c.text;
  }
}

TEST(ArithmeticExpression, TextNeverReaches256Characters) {
  // "0-5" becomes "(-5)": one character more than a text of 255 may take.
  std::string text = "(0-5)" + std::string(250, ' ');
  std::int32_t value = 0;
  CEvalExp eval;
  EXPECT_FALSE(eval.EvalParen(text, value));
  EXPECT_EQ("置換後の文字数が多すぎます\n", eval.GetError());
  EXPECT_EQ(255u, text.size());
  // At 254 characters the same expression succeeds with -5.
  text.pop_back();
  EXPECT_TRUE(eval.EvalParen(text, value));
  EXPECT_EQ(-5, value);
}

TEST(ArithmeticExpression, OverlongTextIsCut) {
  // A 405-character text is still evaluated, and it ends with 251 characters: "3" followed by 250
  // spaces.
  std::string text = "(1+2)" + std::string(400, ' ');
  std::int32_t value = 0;
  CEvalExp eval;
  ASSERT_TRUE(eval.EvalParen(text, value));
  EXPECT_EQ(3, value);
  EXPECT_EQ(1u + 250u, text.size());
}

}  // namespace
