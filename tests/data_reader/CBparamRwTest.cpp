#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CBparamRw.h"
#include "tests/data_reader/ReaderFixture.h"

namespace {

const std::string kTag = "[\x8C\x5E\x8E\xAE]";  // "[型式]" in CP932

class CBparamRwTest : public ReaderFixture {
protected:
  std::vector<std::uint8_t> Image(int set, int count) {
    const std::uint8_t* p = m_reader.GetImage(set, 0);
    return std::vector<std::uint8_t>(p, p + count);
  }
  std::vector<std::uint32_t> Values(int set, int count) {
    const std::uint32_t* p = m_reader.GetValues(set, 0);
    return std::vector<std::uint32_t>(p, p + count);
  }
  CBparamRw m_reader;
};

TEST_F(CBparamRwTest, HeaderSearch) {
  const std::string trail = "A\x83[" "\x8C\x5E\x8E\xAE]";  // a "[" as trail byte, then 型式]
  const struct { std::string header; std::string model; int column; } cases[] = {
      {kTag + "M1,M2,M3", "M2", 1},
      {kTag + "M1,M2,M3", "M1", 0},
      {kTag + "M1,M2,M3", "M3", 2},
      {kTag + "M1,M2,M3", "M4", -1},
      {kTag + "M1,M2,M3", "m2", -1},
      {kTag, "", 0},
      {kTag + ",M1,M2", "M1", -1},
      {kTag + ",M1,M2", ",M1,M2", 0},
      {kTag + "M1,,M3", "", 1},
      {"M1," + kTag + "M2", "M2", 1},
      {kTag + "M1," + trail, trail, 1},
      {kTag + "\x83\x5B" "X,Y", "\x83\x5B" "X", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    const std::string path = Scrambled("h.vmp", c.header + "\r\n[N]a:2=1,2,3\r\n");
    EXPECT_EQ(c.column, CBparamRw::FindModelColumn(path, c.model)) << c.header << " / " << c.model;
  }
}

TEST_F(CBparamRwTest, HeaderSearchWithoutAFile) {
  EXPECT_EQ(-1, CBparamRw::FindModelColumn(Path("missing.vmp"), "M1"));
  EXPECT_EQ(-1, CBparamRw::FindModelColumn(Scrambled("empty.vmp", ""), ""));
}

// A header line longer than a line holds is cut; nothing is searched in it,
// so a model cut out of a longer one never matches, and no model of a file
// that cannot be read is found.
TEST_F(CBparamRwTest, HeaderCutAtTheLineLimitMatchesNothing) {
  constexpr std::size_t kLimit = 32766;
  // A list that fills the line up to `length` characters (tag included) and ends in `last`.
  auto header = [](std::size_t length, const std::string& last) {
    std::string line = kTag + "ABCD,";
    while (line.size() + 11 + last.size() <= length) line += "QAVT16RAXX,";
    line += std::string(length - line.size() - last.size(), 'Z') + last;
    return line;
  };
  const struct { const char* what; std::string header; std::string model; int column; } cases[] = {
      {"cut inside a longer name", header(kLimit, "QAVT16RA") + "X,M2", "QAVT16RA", -1},
      {"cut right after a whole name", header(kLimit, "QAVT16RA") + ",M2", "QAVT16RA", -1},
      {"model before the cut", header(kLimit, "Q") + "X,M2", "ABCD", -1},
      {"longest whole line", header(kLimit, "QAVT16RA"), "QAVT16RA", 2978},
      {"longest whole line, first model", header(kLimit, "QAVT16RA"), "ABCD", 0},
  };
  for (const auto& c : cases) {
    const std::string path = Scrambled("cut.vmp", c.header + "\r\n[N]a:2=1,2,3\r\n");
    EXPECT_EQ(c.column, CBparamRw::FindModelColumn(path, c.model)) << c.what;
  }
}

TEST_F(CBparamRwTest, ReadsOneColumnInBothModes) {
  const std::string path = Scrambled("p.vmp", kTag + "M1,M2,M3\r\n"
                                     "[N]speed:2=100,200,300\r\n"
                                     "[A]unit:4=U1,UNIT-[STROKE],U3\r\n"
                                     "[C]calc:1=1,(100+[STROKE]),3\r\n"
                                     "[Q]odd:2=1,-5,3\r\n");
  m_reader.SetModel("M2", 50);
  EXPECT_EQ(9, m_reader.ReadFile(path, 1, 0, 0));
  EXPECT_EQ((std::vector<std::uint8_t>{0x00, 0xC8, 'U', 'N', 'I', 'T', 150, 0xFF, 0xFB, 0x00}), Image(0, 10));

  EXPECT_EQ(6, m_reader.ReadFile(path, 1, 1, 1));
  EXPECT_EQ((std::vector<std::uint32_t>{200, 0x554E4954, 0x2D353000, 0, 0, 150, 0xFFFB}), Values(1, 7));
  EXPECT_EQ(7, m_reader.GetLastCount());

  m_reader.SetModel("M2", 0);  // "-[STROKE]" goes away in type A fields
  EXPECT_EQ(6, m_reader.ReadFile(path, 1, 1, 1));
  EXPECT_EQ(0x554E4954u, *m_reader.GetValues(1, 1));
  EXPECT_EQ(0u, *m_reader.GetValues(1, 2));
  EXPECT_EQ(100u, *m_reader.GetValues(1, 5));
}

TEST_F(CBparamRwTest, ReadResults) {
  const struct { std::string text; int column; int mode0; int mode1; } cases[] = {
      {kTag + "M\r\n[N]a:2=1\r\n[N]b:2=2\r\n[N]c:1=3\r\n", 0, 5, 5},
      {kTag + "M\r\n", 0, 0, 2},
      {"\r\n[N]a:2=1\r\n", 0, 0, 1},
      {"", 0, 0, 1},
      {kTag + "M\r\n[N]a:2=1\r\n", -1, -1, 0},
      {kTag + "M\r\n[N]a=1\r\n[N]b:x=2\r\n[N]c:-3=4\r\n", 0, 0, 5},  // sizes 0 and negative
  };
  for (const auto& c : cases) {
    const std::string path = Scrambled("r.vmp", c.text);
    EXPECT_EQ(c.mode0, m_reader.ReadFile(path, c.column, 0, 0)) << c.text;
    EXPECT_EQ(c.mode1, m_reader.ReadFile(path, c.column, 0, 1)) << c.text;
  }
  EXPECT_EQ(-1, m_reader.ReadFile(Path("missing.vmp"), 0, 0, 0));
  EXPECT_EQ(0, m_reader.ReadFile(Path("missing.vmp"), 0, 0, 1));
}

TEST_F(CBparamRwTest, AtMost799DataLinesAreRead) {
  std::string text = kTag + "M\r\n";
  for (int i = 1; i <= 800; ++i) text += "[N]v" + std::to_string(i) + ":1=" + std::to_string(i % 200) + "\r\n";
  const std::string path = Scrambled("long.vms", text);
  EXPECT_EQ(800, m_reader.ReadFile(path, 0, 1, 1));
  EXPECT_EQ(799, m_reader.GetLastCount());
  EXPECT_EQ(799u % 200u, *m_reader.GetValues(1, 798));
  EXPECT_EQ(799, m_reader.ReadFile(path, 0, 1, 0));
}

TEST_F(CBparamRwTest, OverlongLineFailsTheRead) {
  // The lines after an over-long one would never be read: no partial column.
  const std::string path = Scrambled("over.vmp", kTag + "M1\r\n[N]a:2=1\r\n[N]b:2=" +
                                                     std::string(40000, '7') + "\r\n[N]c:2=3\r\n");
  m_reader.SetModel("M1", 0);
  EXPECT_EQ(-1, m_reader.ReadFile(path, 0, 0, 0));
  EXPECT_EQ(0, m_reader.ReadFile(path, 0, 0, 1));
  EXPECT_NE(std::string::npos, m_reader.GetLastError().find("32,766"));
}

TEST_F(CBparamRwTest, ShorterFileAfterALongerOne) {
  EXPECT_EQ(5, m_reader.ReadFile(Scrambled("a.vmp", kTag + "M\r\n[N]a:1=1\r\n[N]b:1=2\r\n[N]c:1=3\r\n"), 0, 0, 1));
  // No CR LF after the last line: the rows of the longer file must not count.
  EXPECT_EQ(3, m_reader.ReadFile(Scrambled("b.vmp", kTag + "M\r\n[N]a:1=9"), 0, 0, 1));
  EXPECT_EQ(1, m_reader.GetLastCount());
}

// A longer file, then a shorter one into the same image or value table, on
// both sides and in both modes: past the shorter file's data everything is
// zero again, nothing of the longer file stays. So too after a read that fails.
TEST_F(CBparamRwTest, AReadLeavesNothingOfAnEarlierFile) {
  const auto file = [this](const std::string& name, int lines, int first) {
    std::string text = kTag + "M0,M1\r\n";
    for (int k = 0; k < lines; ++k)
      text += "[N]v" + std::to_string(k) + ":2=" + std::to_string(first + k) + "," + std::to_string(first + 2 * k) + "\r\n";
    return Scrambled(name, text);
  };
  const std::string longer = file("long.vmp", 40, 1000);   // 80 bytes, 40 values
  const std::string shorter = file("short.vmp", 10, 3000);  // 20 bytes, 10 values
  const struct { const char* what; int set; int mode; int size; int count; } cases[] = {
      {"parameter image", 0, 0, CBparamRw::kParamImageSize, 20},
      {"step image", 1, 0, CBparamRw::kStepImageSize, 20},
      {"parameter values", 0, 1, CBparamRw::kParamValueCount, 10},
      {"step values", 1, 1, CBparamRw::kStepValueCount, 10},
  };
  const auto entry = [this](int set, int mode, int i) -> std::uint32_t {
    return mode == 0 ? *m_reader.GetImage(set, i) : *m_reader.GetValues(set, i);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& then : {shorter, Path("missing.vmp")}) {
      ASSERT_GT(m_reader.ReadFile(longer, 1, c.set, c.mode), 0);
      ASSERT_NE(entry(c.set, c.mode, c.count), 0u);
      m_reader.ReadFile(then, 1, c.set, c.mode);
      const int kept = then == shorter ? c.count : 0;
      if (kept > 0) {
        EXPECT_EQ(c.mode == 0 ? 0xB8u : 3000u, entry(c.set, c.mode, c.mode == 0 ? 1 : 0));
      }
      for (int i = kept; i < c.size; ++i) ASSERT_EQ(0u, entry(c.set, c.mode, i)) << then << " entry " << i;
    }
  }
  // A negative column reads nothing and leaves nothing either.
  ASSERT_GT(m_reader.ReadFile(longer, 0, 0, 0), 0);
  EXPECT_EQ(-1, m_reader.ReadFile(longer, -1, 0, 0));
  for (int i = 0; i < CBparamRw::kParamImageSize; ++i) ASSERT_EQ(0u, *m_reader.GetImage(0, i)) << i;
}

TEST_F(CBparamRwTest, MalformedExpressionFailsTheRead) {
  const std::string path = Scrambled("bad.vmp", kTag + "M1,M2\r\n[N]a:2=1,2\r\n[C]b:2=5,(1+(2)\r\n");
  EXPECT_EQ(-1, m_reader.ReadFile(path, 1, 0, 0));
  EXPECT_EQ("式の構文エラー、カッコの位置が不正です\n", m_reader.GetLastError());
  EXPECT_EQ(0, m_reader.ReadFile(path, 1, 0, 1));
  EXPECT_EQ(4, m_reader.ReadFile(path, 0, 0, 1));
  EXPECT_TRUE(m_reader.GetLastError().empty());
}

// A branch value longer than its 51-character record fails the read like a
// malformed expression: its cut text would give a wrong value.
TEST_F(CBparamRwTest, OverlongBranchValueFailsTheRead) {
  auto ones = [](int count) {  // "(1+1+...+1)", 2 * count + 1 characters
    std::string sum = "(1";
    for (int i = 1; i < count; ++i) sum += "+1";
    return sum + ")";
  };
  const struct { const char* what; std::string field; int value; } cases[] = {
      {"51 characters in a branch", "(1<2:" + ones(25) + "?7)", 25},
      {"53 characters in a branch", "(1<2:" + ones(26) + "?7)", -1},
      {"53 characters outside a branch", ones(26), 26},
      {"a long value that is not chosen", "(1>2:" + ones(26) + "?7)", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Scrambled("b.vmp", kTag + "M1\r\n[N]x:1=9\r\n[C]a:2=" + c.field + "\r\n");
    m_reader.SetModel("M1", 0);
    if (c.value < 0) {
      EXPECT_EQ(-1, m_reader.ReadFile(path, 0, 0, 0));
      EXPECT_EQ(0, m_reader.ReadFile(path, 0, 0, 1));
      EXPECT_NE(std::string::npos, m_reader.GetLastError().find("51"));
    } else {
      EXPECT_EQ(3, m_reader.ReadFile(path, 0, 0, 0));
      EXPECT_EQ((std::vector<std::uint8_t>{9, 0, static_cast<std::uint8_t>(c.value)}), Image(0, 3));
    }
  }
}

TEST_F(CBparamRwTest, LineParts) {
  const struct { const char* line; int type; int size; const char* field1; } cases[] = {
      {"[N]speed:2=100,200,300", 0, 2, "200"},
      {"[A]name:4=a,b", 1, 4, "b"},
      {"[C]x: 4 =1,2", 2, 4, "2"},
      {"[Q]x:2=1,2", 0, 2, "2"},
      {"[a]x:2=1,2", 0, 2, "2"},
      {"A]x:2=1,2", 1, 2, "2"},          // no "[": the type runs from the line's start
      {"]A[x:2=1,2", 0, 2, "2"},          // "]" before "["
      {"\x83[C]x:2=1,2", 0, 2, "2"},      // that "[" is a trail byte: no "[" at all
      {"[N]x:2=1", 0, 2, ""},             // fewer fields than the column
      {"[N]x:2", 0, 0, ""},               // no "="
      {"[N]x:2=1,\x83[,3", 0, 2, "\x83["},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type, CBparamRw::GetLineType(c.line)) << c.line;
    EXPECT_EQ(c.size, CBparamRw::GetLineSize(c.line)) << c.line;
    EXPECT_STREQ(c.field1, m_reader.GetColumnField(1, c.line)) << c.line;
  }
}

TEST_F(CBparamRwTest, StrokePlaceholder) {
  const struct { int stroke; int type; const char* text; const char* expanded; } cases[] = {
      {50, 1, "UNIT-[STROKE]", "UNIT-50"},
      {0, 1, "UNIT-[STROKE]", "UNIT"},
      {0, 0, "UNIT-[STROKE]", "UNIT-0"},
      {50, 0, "[STROKE]", "50"},
      {-7, 2, "([STROKE]<0:[STROKE]?1)", "(-7<0:-7?1)"},
      {50, 0, "\x83[STROKE]", "\x83[STROKE]"},  // "[" as trail byte
  };
  for (const auto& c : cases) {
    m_reader.SetModel("M", c.stroke);
    EXPECT_STREQ(c.expanded, m_reader.ExpandStroke(c.type, c.text)) << c.text;
  }
}

TEST_F(CBparamRwTest, BytesToValue) {
  const std::uint8_t bytes[] = {0x01, 0x2C, 0xFF, 0xFB, 0x80};
  EXPECT_EQ(300u, CBparamRw::BytesToValue(bytes, 2));
  EXPECT_EQ(65531u, CBparamRw::BytesToValue(bytes + 2, 2));
  EXPECT_EQ(0x012CFFFBu, CBparamRw::BytesToValue(bytes, 4));
  EXPECT_EQ(0x80u, CBparamRw::BytesToValue(bytes + 4, 1));
  EXPECT_EQ(0u, CBparamRw::BytesToValue(bytes, 0));
}

TEST_F(CBparamRwTest, StorageBoundsHold) {
  // Sizes that add up past both images and a text wider than the scratch
  // buffer: everything inside the storage, nothing beyond it.
  std::string text = kTag + "M\r\n";
  for (int i = 0; i < 5; ++i) text += "[A]wide:2000=" + std::string(1200, 'w') + "\r\n";
  for (int i = 0; i < 700; ++i) text += "[A]v:4=abcd\r\n";
  const std::string path = Scrambled("wide.vmp", text);
  EXPECT_EQ(5 * 2000 + 700 * 4, m_reader.ReadFile(path, 0, 0, 0));
  EXPECT_EQ(CBparamRw::kParamImageSize, m_reader.GetLastCount());
  EXPECT_EQ('w', *m_reader.GetImage(0, CBparamRw::kParamImageSize - 1));
  EXPECT_EQ(nullptr, m_reader.GetImage(0, CBparamRw::kParamImageSize));
  EXPECT_EQ(707, m_reader.ReadFile(path, 0, 1, 1));
  EXPECT_EQ(CBparamRw::kStepValueCount, m_reader.GetLastCount());
  EXPECT_EQ(0x77777777u, *m_reader.GetValues(1, 0));
  EXPECT_EQ(0x61626364u, *m_reader.GetValues(1, CBparamRw::kStepValueCount - 4));
  EXPECT_EQ(nullptr, m_reader.GetValues(1, CBparamRw::kStepValueCount));
}

}  // namespace
