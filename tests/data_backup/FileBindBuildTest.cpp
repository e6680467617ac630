/*
 * Tests how CFileBind turns value tables into the text lines of the two backup sections, and how
 * SetValues spreads a flat source table. The build tests fill values with AppendValues, call
 * BuildParameterSection and BuildStepSection, and collect lines with GetLine up to the first empty
 * one. The unit-name test also feeds the built lines back through ParseHeaderLine,
 * ParseParameterLine and GatherParamBytes. The SetValues tests cover the combined item at register
 * 0x94, a negative count and bounds on the source table.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "data/CFileBind.h"
#include "tests/data_backup/BackupTestSupport.h"

namespace {

// Parameter values all zero but the given (register, byte) items.
struct ItemValue {
  int reg;
  int byte;
  uint32_t value;
};

// All values are zero except the listed items, which are placed by FindParamRow from their
// (register, byte) pair.
std::vector<std::string> BuildParams(const std::vector<ItemValue>& items, int svNumber = 100) {
  std::vector<uint32_t> values(461, 0);
  for (const ItemValue& item : items) values[CFileBind::FindParamRow(item.reg, item.byte)] = item.value;
  CFileBind data;
  data.Clear();
  data.AppendValues(0, values.data(), 461);
  data.BuildParameterSection(svNumber);
  return SectionLines(data, 0);
}

// Index of the first line that begins with `prefix`, -1 when none.
int FindLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // compare(0, n, prefix) tests for the prefix; a line shorter than the prefix does not match.
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

TEST(FileBindBuild, SectionSizesAndFixedLines) {
  CFileBind data;
  BuildSections(&data, MakeValues(1), 100);
  const auto params = SectionLines(data, 0);
  const auto steps = SectionLines(data, 1);
  // There are 2 + 458 + 36 + 1 = 497 parameter lines: header and "Parameter", the template rows,
  // the filler lines and the repeated unit-name line. Steps take 2 + 64 × 16 = 1026 lines.
  EXPECT_EQ(params.size(), 497u);
  EXPECT_EQ(steps.size(), 1026u);
  // The index one past the last line reads as empty, which is where SectionLines stops.
  EXPECT_STREQ(data.GetLine(0, 497), "");
  EXPECT_STREQ(data.GetLine(1, 1026), "");
  EXPECT_EQ(params[1], "Parameter");
  EXPECT_EQ(steps[0], "\r\n");
  EXPECT_EQ(steps[1], "StepData");
  // The unit-name line stands as line 2 and after the lines of register 0x000D.
  EXPECT_EQ(params[2], std::string("D000e,Unit name=,") + kTestUnitName);
  EXPECT_EQ(params[21], params[2]);
  EXPECT_EQ(params[20].substr(0, 6), ",0013=");
  EXPECT_EQ(data.GetUnitName(), kTestUnitName);
  int fillers = 0;
  // There are 36 filler lines, one after each 4-byte value line.
  for (const auto& line : params) fillers += line == ",,--------------";
  EXPECT_EQ(fillers, 36);
  for (const auto& line : params) EXPECT_LE(line.size(), 49u);
}

TEST(FileBindBuild, HeaderLine) {
  struct Case {
    int sv;
    const char* text;
  };
  // The SV number appears as the number divided by 100 with two decimals; 205 gives "2.05" and 99
  // gives "0.99".
  for (const Case& c : {Case{100, "1.00"}, Case{205, "2.05"}, Case{99, "0.99"}, Case{300, "3.00"}}) {
    const auto lines = BuildParams({}, c.sv);
    const std::regex header(std::string("BackupDataV003,") + c.text +
                            R"(,3\.00,\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(lines[0], header)) << lines[0];
  }
}

TEST(FileBindBuild, ValueRendering) {
  struct Case {
    ItemValue item;
    const char* line;
  };
  // 4-byte items print as signed 32-bit, so 0xFFFFFFFF gives -1. Signed bytes print their low byte
  // as int8, so 0xFE gives -2. Items from 0x160 do too, so 0x0105 gives 5. The item at 0x94 prints
  // all 32 bits, so 0x12345678 gives 305419896.
  const Case cases[] = {
      {{0x0006, 0, 500}, "D0006,Max speed=,500"},
      {{0x0006, 0, 65535}, "D0006,Max speed=,65535"},
      {{0x000C, 1, 1}, ",Para protect=,1"},
      {{0x0002, 0, 5000}, "D0002,Stroke(+),5000"},
      {{0x0004, 0, static_cast<uint32_t>(-100)}, "D0004,Stroke(-),-100"},
      {{0x0008, 0, 0xFFFFFFFF}, "D0008,Def In position=,-1"},
      {{0x0100, 0, 0xFE}, "D0100,IN1 func(P1M0)=,-2"},
      {{0x0100, 1, 0x7F}, ",IN2 func(P1M0)=,127"},
      {{0x0108, 0, 0x80}, "D0108,OUT1 func(P1M0)=,-128"},
      {{0x0160, 0, 0x0105}, "D0160,0692=0,5"},
      {{0x017F, 0, 0xFFFF}, "D017f,0723=0,-1"},
      {{0x0094, 0, 0x12345678}, "D0094,Maker Setting 040,305419896"},
  };
  for (const Case& c : cases) {
    const auto lines = BuildParams({c.item});
    EXPECT_NE(FindLine(lines, c.line), -1) << c.line;
  }
  // A 4-byte number is followed by its filler line.
  const auto lines = BuildParams({{0x0002, 0, 5000}});
  const int at = FindLine(lines, "D0002,Stroke(+),5000");
  ASSERT_GE(at, 0);
  // A 4-byte value spans registers 0x0002 and 0x0003, so the filler line is followed directly by
  // register 0x0004.
  EXPECT_EQ(lines[at + 1], ",,--------------");
  EXPECT_EQ(lines[at + 2].substr(0, 5), "D0004");
}

struct UnitNameCase {
  uint32_t pieces[4];
  std::string text;     // as written
  std::string bytes;    // the 16 bytes read back
};

class UnitNameTest : public ::testing::TestWithParam<UnitNameCase> {};

TEST_P(UnitNameTest, WrittenAndReadBack) {
  const UnitNameCase& c = GetParam();
  std::vector<uint32_t> values(461, 0);
  // Layout rows 14 to 17 hold the four unit-name pieces.
  for (int i = 0; i < 4; ++i) values[14 + i] = c.pieces[i];
  CFileBind data;
  data.Clear();
  data.AppendValues(0, values.data(), 461);
  data.BuildParameterSection(100);
  EXPECT_EQ(std::string(data.GetLine(0, 2)), "D000e,Unit name=," + c.text);
  EXPECT_EQ(std::string(data.GetLine(0, 21)), "D000e,Unit name=," + c.text);

  CFileBind reader;
  reader.ParseHeaderLine(data.GetLine(0, 0));
  for (int i = 2; i < 497; ++i) reader.ParseParameterLine(data.GetLine(0, i), 0);
  reader.GatherParamBytes(499);
  // Register 0x0E starts at image byte 2 × 0x0E = 28, where the 16 name bytes are read back.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetParamBytes(28)), 16), c.bytes);
  EXPECT_EQ(reader.GetParsedUnitName(), c.text);
}

std::string UnitNameCaseName(const ::testing::TestParamInfo<UnitNameCase>& info) {
  const char* const names[] = {"AtoP",          "AllZero",         "LeadingZeroBytes", "AB12", "HighBytesAndComma",
                               "HyphensThenAB", "FourteenHyphens"};
  // Names are matched to cases by index, so their order must follow the order of the Values list.
  return names[info.index];
}

// Pieces are read with the top byte first, and zero bytes are left out of the written text. For
// example, {0x00004142, 0, 0, 0} writes "AB" and reads back as "AB" followed by 14 zeros.
INSTANTIATE_TEST_SUITE_P(
    UnitNames, UnitNameTest,
    ::testing::Values(
        UnitNameCase{{0x41424344, 0x45464748, 0x494A4B4C, 0x4D4E4F50}, "ABCDEFGHIJKLMNOP",
                     "ABCDEFGHIJKLMNOP"},
        UnitNameCase{{0, 0, 0, 0}, "", std::string(16, '\0')},
        UnitNameCase{{0x00004142, 0, 0, 0}, "AB", std::string("AB") + std::string(14, '\0')},
        UnitNameCase{{0x41423132, 0, 0, 0}, "AB12", std::string("AB12") + std::string(12, '\0')},
        UnitNameCase{{0x8CB48A8D, 0x80FF2C41, 0, 0}, "\x8C\xB4\x8A\x8D\x80\xFF,A",
                     std::string("\x8C\xB4\x8A\x8D\x80\xFF,A") + std::string(8, '\0')},
        // Names that begin like a filler line are names all the same.
        UnitNameCase{{0x2D2D2D2D, 0x2D2D2D2D, 0x2D2D2D2D, 0x2D2D4142}, "--------------AB", "--------------AB"},
        UnitNameCase{{0x2D2D2D2D, 0x2D2D2D2D, 0x2D2D2D2D, 0x2D2D0000}, "--------------",
                     std::string(14, '-') + std::string(2, '\0')}),
    UnitNameCaseName);

TEST(FileBindBuild, StepSection) {
  std::vector<uint32_t> steps(768);
  // Step values equal their index except entries 2 and 9. With 12 values per step, step 63 starts
  // at value 63 × 12 = 756.
  for (size_t i = 0; i < steps.size(); ++i) steps[i] = static_cast<uint32_t>(i);
  steps[2] = 1000;
  steps[9] = 0xFFFFFFFF;
  CFileBind data;
  data.Clear();
  data.AppendValues(1, steps.data(), 768);
  data.BuildStepSection();
  const auto lines = SectionLines(data, 1);
  ASSERT_EQ(lines.size(), 1026u);
  // Each step has offsets 0 to 15. The 4-byte values at offsets 2, 10, 12 and 14 are followed by
  // fillers at 3, 11, 13 and 15. Value 9, 0xFFFFFFFF, prints as -1.
  const std::vector<std::string> step0 = {
      "0,0,0", ",1,1", ",2,1000", ",3,--------------", ",4,3", ",5,4", ",6,5", ",7,6", ",8,7",
      ",9,8", ",10,-1", ",11,--------------", ",12,10", ",13,--------------", ",14,11",
      ",15,--------------"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 18), step0);
  EXPECT_EQ(lines[2 + 63 * 16], "63,0,756");
  EXPECT_EQ(lines[1025], ",15,--------------");
}

TEST(FileBindBuild, SecondBuildWithoutClearKeepsTheSection) {
  CFileBind data;
  BuildSections(&data, MakeValues(2), 250);
  const auto first = SectionLines(data, 0);
  // Building again without Clear must give the same lines, except the header.
  data.BuildParameterSection(250);
  const auto second = SectionLines(data, 0);
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(second.begin() + 1, second.end()),
            std::vector<std::string>(first.begin() + 1, first.end()));
  // The first 25 characters are "BackupDataV003,2.50,3.00,", which leaves out the time stamp.
  EXPECT_EQ(second[0].substr(0, 25), first[0].substr(0, 25));
}

TEST(FileBindBuild, AppendBeyondTheTablesIsNotStored) {
  std::vector<uint32_t> many(900, 7);
  CFileBind data;
  // 900 values fill the tables up to their last slots, 499 and 799.
  data.AppendValues(0, many.data(), 900);
  data.AppendValues(1, many.data(), 900);
  data.AppendValues(1, many.data(), -3);
  EXPECT_EQ(data.GetParamValues()[499], 7u);
  EXPECT_EQ(data.GetStepValues()[799], 7u);
}

TEST(FileBindSetValues, ParametersWithTheSplitItem) {
  // Source values at split and split + 1 combine into one: 0x1234 as the high half and the low 16
  // bits of 0xAB5678 as the low half give 0x12345678. Every later row takes the source value one
  // further on, so row 460 takes source 461.
  const int split = CFileBind::FindParamRow(0x0094, 0);
  std::vector<uint32_t> values(470);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint32_t>(1000 + i);
  values[split] = 0x1234;
  values[split + 1] = 0xAB5678;
  CFileBind data;
  data.SetValues(values.data(), 461, 0, static_cast<int>(values.size()));
  EXPECT_EQ(data.GetParamValues()[split], 0x12345678u);
  EXPECT_EQ(data.GetParamValues()[split - 1], values[split - 1]);
  EXPECT_EQ(data.GetParamValues()[split + 1], values[split + 2]);
  // Register 0x0C's second byte is 1 whatever the source holds there.
  EXPECT_EQ(data.GetParamValues()[CFileBind::FindParamRow(0x000C, 1)], 1u);
  EXPECT_EQ(data.GetParamValues()[0], 1000u);
  EXPECT_EQ(data.GetParamValues()[460], values[461]);
}

TEST(FileBindSetValues, NegativeCountSetsOnlyParaProtect) {
  const uint32_t values[1] = {9};
  CFileBind data;
  // With a negative count the source is ignored: register 0x0C's second byte becomes 1, and every
  // other parameter row stays 0.
  data.SetValues(values, -1, 0, 1);
  for (int r = 0; r < 500; ++r) {
    const uint32_t expected = r == CFileBind::FindParamRow(0x000C, 1) ? 1u : 0u;
    EXPECT_EQ(data.GetParamValues()[r], expected) << r;
  }
  // For steps, a negative count sets nothing.
  data.SetValues(values, -1, 1, 1);
  EXPECT_EQ(data.GetStepValues()[0], 0u);
}

// The reader's value tables hold 500 parameter and 800 step values, while its
// count in value mode reaches 800: nothing beyond the table handed in is read.
TEST(FileBindSetValues, NothingIsReadBeyondTheSourceTable) {
  constexpr uint32_t kBeyond = 0xDEADBEEF;
  // count is the length of the source table, and n is the count argument passed to SetValues.
  const struct { const char* what; int isStep; int count; int n; } cases[] = {
      {"parameters, count of a full file", 0, 500, 800},
      {"parameters, count just past the table", 0, 500, 500},
      {"parameters, short table", 0, 300, 461},
      {"steps, count past the table", 1, 800, 800},
      {"steps, short table", 1, 100, 799},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The table, then values that lie beyond it and must never be taken.
    std::vector<uint32_t> memory(static_cast<size_t>(c.count) + 64, kBeyond);
    for (int i = 0; i < c.count; ++i) memory[static_cast<size_t>(i)] = 7;
    CFileBind data;
    data.SetValues(memory.data(), c.n, c.isStep, c.count);
    if (c.isStep) {
      // Step slots past the source count stay 0.
      for (int k = 0; k < 800; ++k) EXPECT_EQ(data.GetStepValues()[k], k < c.count ? 7u : 0u) << k;
    } else {
      // No parameter value may carry the sentinel's low 16 bits.
      for (uint32_t v : data.GetParamValues()) EXPECT_NE(v & 0xFFFFu, kBeyond & 0xFFFFu);
    }
    // And exactly the table, under the sanitizers.
    std::vector<uint32_t> exact(static_cast<size_t>(c.count), 7);
    data.SetValues(exact.data(), c.n, c.isStep, c.count);
  }
}

TEST(FileBindSetValues, StepsInclusiveCount) {
  std::vector<uint32_t> values(900, 5);
  CFileBind data;
  // n is the last index to copy: n = 2 sets steps 0 to 2 and leaves step 3 at 0. n = 899 stops at
  // the table's last slot, 799.
  data.SetValues(values.data(), 2, 1, static_cast<int>(values.size()));
  EXPECT_EQ(data.GetStepValues()[2], 5u);
  EXPECT_EQ(data.GetStepValues()[3], 0u);
  data.SetValues(values.data(), 899, 1, static_cast<int>(values.size()));
  EXPECT_EQ(data.GetStepValues()[799], 5u);
}
