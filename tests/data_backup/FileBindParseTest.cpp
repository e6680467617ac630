/*
 * Tests CFileBind's parsing of backup text. GetCsvField picks a field out of a comma-separated
 * line, FindParamRow maps a register and byte number to a parameter row, and ParseHeaderLine reads
 * the SV number. ParseParameterLine and ParseStepLine store values as big-endian bytes in two byte
 * images. Shown use is a header line first, then lines with a running byte offset, then
 * GatherParamBytes before GetParamBytes reads the parameter image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CFileBind.h"

// Fields count from 1. A k of 0 or past the end gives the last field, and a trailing comma adds no
// empty field: "a,b," gives "b" for both 0 and 5.
TEST(FileBindParse, CsvFields) {
  struct Case {
    const char* line;
    int k;
    const char* field;
  };
  const Case cases[] = {
      {"D0006,Max speed=,500", 0, "500"},   {"D0006,Max speed=,500", 1, "D0006"},
      {"D0006,Max speed=,500", 2, "Max speed="}, {"D0006,Max speed=,500", 3, "500"},
      {"D0006,Max speed=,500", 7, "500"},   {"no comma", 0, "no comma"},
      {"no comma", 2, "no comma"},          {",,--------------", 0, "--------------"},
      {",,--------------", 1, ""},          {",,--------------", 2, ""},
      {"a,b,", 0, "b"},                     {"a,b,", 1, "a"},
      {"a,b,", 5, "b"},                     {"BackupDataV003,2.05,3.00,2026/12/06 09:48:42", 2, "2.05"},
      {"", 0, ""},                          {"", 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFileBind::GetCsvField(c.line, c.k), c.field) << c.line << " k=" << c.k;
  }
}

// A register with no row, a byte number its row lacks, and anything past 0x017F all give -1.
// Register 0x0000 gives one row per byte, 0x000C gives row 11 for both bytes 1 and 5, and 0x000E
// has a row only for byte 0.
TEST(FileBindParse, FindParamRow) {
  struct Case {
    int reg;
    int byte;
    int row;
  };
  const Case cases[] = {{0x0000, 0, 0}, {0x0000, 1, 1},  {0x000C, 1, 11}, {0x000C, 5, 11},
                        {0x000E, 0, 14}, {0x000E, 1, -1}, {0x0003, 0, -1}, {0x0010, 0, -1},
                        {0x0016, 0, 18}, {0x017F, 0, 460}, {0x0180, 0, -1}, {-1, 1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CFileBind::FindParamRow(c.reg, c.byte), c.row) << std::hex << c.reg << " " << c.byte;
  }
}

// The SV code is the second field times 100 as an int, e.g. "2.05" gives 205. Unreadable text
// gives 0, and 1e30, too large for an int, is expected as INT32_MIN.
TEST(FileBindParse, HeaderSvNumber) {
  struct Case {
    const char* line;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {"BackupDataV003,1.00,3.00,2026/12/06 09:48:42", "1.00", 100},
      {"BackupDataV003,2.05,3.00,2026/12/06 09:48:42", "2.05", 205},
      {"BackupDataV003,0.99,,2026/12/06 09:48:42", "0.99", 99},
      {"BackupDataV003,3.00,1.03,x", "3.00", 300},
      {"BackupDataV003,abc,1.03,x", "abc", 0},
      {"", "", 0},
      {"BackupDataV003,1e30,1.03,x", "1e30", INT32_MIN},
  };
  for (const Case& c : cases) {
    CFileBind data;
    // ParseHeaderLine returns 2 for each of these lines, the empty one included.
    EXPECT_EQ(data.ParseHeaderLine(c.line), 2);
    EXPECT_EQ(data.GetSvText(), c.text);
    EXPECT_EQ(data.GetSvCode(), c.code) << c.line;
  }
}

namespace {

// Parses the parameter lines into a fresh data set; the image bytes at `offset`.
std::vector<uint8_t> ParseParams(const std::vector<const char*>& lines, int offset, int count) {
  CFileBind data;
  // A header line comes first, as in every test that parses lines.
  data.ParseHeaderLine("BackupDataV003,1.00,3.00,x");
  int bytes = 0;
  // Each call returns the bytes it stored, and their sum is the offset passed to the next line.
  for (const char* line : lines) bytes += data.ParseParameterLine(line, bytes);
  // Only after gathering are the parsed values read from the parameter image.
  data.GatherParamBytes(499);
  const uint8_t* p = data.GetParamBytes(offset);
  return std::vector<uint8_t>(p, p + count);
}

}  // namespace

// A parameter sits at twice its register number in the image, with its own width. Register 0x0006
// is 2 bytes at 12, 0x0008 is 4 bytes at 16, and 0x0100 is 1 byte at 0x200.
TEST(FileBindParse, ParameterValues) {
  struct Case {
    std::vector<const char*> lines;
    int offset;
    std::vector<uint8_t> bytes;
  };
  // Negative values are stored as two's complement (-5 in two bytes is FF FB), and 12.9 is cut to
  // 12. Text that is not a number stores 0. 99999999999 stores 00 00 in two bytes but 80 00 00 00
  // in four.
  const std::vector<Case> cases = {
      {{"D0008,Def In position=,-1"}, 16, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{"D0006,Max speed=,65535"}, 12, {0xFF, 0xFF}},
      {{"D0006,Max speed=,-5"}, 12, {0xFF, 0xFB}},
      {{"D0006,Max speed=,12.9"}, 12, {0x00, 0x0C}},
      {{"D0006,Max speed=,abc"}, 12, {0x00, 0x00}},
      {{"D0006,Max speed=,99999999999"}, 12, {0x00, 0x00}},
      {{"D0008,Def In position=,99999999999"}, 16, {0x80, 0x00, 0x00, 0x00}},
      {{"D0160,0692=0,5"}, 0x160 * 2, {0x00, 0x05}},
      {{"D0100,IN1 func(P1M0)=,-2"}, 0x200, {0xFE}},
      // A second item takes the register of the last line that named one ...
      {{"D000c,Max force=,3", ",Para protect=,1"}, 24, {0x03, 0x01}},
      // ... and filler lines change nothing.
      {{"D000c,Max force=,3", ",,--------------", ",Para protect=,7"}, 24, {0x03, 0x07}},
      // A first comma as the second character counts as a second item too.
      {{"D000c,Max force=,3", "x,Para protect=,9"}, 24, {0x03, 0x09}},
      // No register named yet: the line matches nothing.
      {{",Para protect=,1"}, 24, {0x00, 0x00}},
      // A register text without hex digits matches nothing, and is remembered as none.
      {{"D000c,Max force=,3", "Dzz,Max force=,4", ",Para protect=,5"}, 24, {0x03, 0x00}},
      // A row met twice keeps the later bytes.
      {{"D0006,Max speed=,1", "D0006,Max speed=,2"}, 12, {0x00, 0x02}},
      // Lines that are no parameter lines at all.
      {{"", "\n", "Parameter", "D0003,x,5", "D1234,x,5"}, 0, std::vector<uint8_t>(16, 0)},
  };
  // Only as many bytes as the case lists are compared, starting at its offset.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseParams(c.lines, c.offset, static_cast<int>(c.bytes.size())), c.bytes)
        << c.lines.back();
  }
}

// A line returns its row's width: 4 for register 0x0002, 16 for the unit name at 0x000E, and 1 for
// 0x0000. A filler line or register 0x0010, which has no row, returns 0. An empty header line is
// enough to start a data set.
TEST(FileBindParse, ParseResultIsTheByteCount) {
  CFileBind data;
  data.ParseHeaderLine("");
  EXPECT_EQ(data.ParseParameterLine("D0002,Stroke(+),1", 0), 4);
  EXPECT_EQ(data.ParseParameterLine(",,--------------", 0), 0);
  EXPECT_EQ(data.ParseParameterLine("D000e,Unit name=,AB", 0), 16);
  EXPECT_EQ(data.ParseParameterLine("D0000,Controller ID=,1", 0), 1);
  EXPECT_EQ(data.ParseParameterLine("D0010,x,1", 0), 0);
}

TEST(FileBindParse, UnitNameTextIsCutAtSixteenBytes) {
  CFileBind data;
  data.ParseHeaderLine("");
  data.ParseParameterLine("D000e,Unit name=,ABCDEFGHIJKLMNOPQRSTUV", 0);
  data.GatherParamBytes(499);
  EXPECT_EQ(data.GetParsedUnitName(), "ABCDEFGHIJKLMNOP");
  // The unit name lives at 0x000E * 2 = 28 and keeps only its first 16 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.GetParamBytes(28)), 16),
            "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(data.GetParamBytes(44)[0], 0u);  // register 0x0016 untouched
  // A unit-name line alone leaves the packed text empty.
  EXPECT_EQ(data.GetPackedText(), "");
}

// In the step image, columns 0, 1 and 5 take 2 bytes and column 2 takes 4. Filler, empty and
// newline-only lines store nothing.
TEST(FileBindParse, StepLines) {
  CFileBind data;
  data.ParseHeaderLine("");
  const char* const lines[] = {"0,0,1", ",1,-5", ",2,1000", ",3,--------------", "", "\n",
                               "5,0,7", ",5,70000"};
  int offset = 0;
  std::vector<int> sizes;
  for (const char* line : lines) {
    const int n = data.ParseStepLine(line, offset);
    sizes.push_back(n);
    offset += n;
  }
  EXPECT_EQ(sizes, (std::vector<int>{2, 2, 4, 0, 0, 0, 2, 2}));
  const uint8_t* p = data.GetStepBytes(0);
  // 70000 does not fit two bytes and keeps its low 16 bits: 70000 - 65536 = 4464 = 0x1170. The
  // last two bytes stay zero.
  EXPECT_EQ(std::vector<uint8_t>(p, p + 14),
            (std::vector<uint8_t>{0, 1, 0xFF, 0xFB, 0, 0, 0x03, 0xE8, 0, 7, 0x11, 0x70, 0, 0}));
  // Out of the image's room: nothing stored.
  EXPECT_EQ(data.ParseStepLine("1,2,3", CFileBind::kStepImageSize - 1), 0);
  // A negative offset stores nothing either.
  EXPECT_EQ(data.ParseStepLine("1,2,3", -4), 0);
  // Asking for a pointer at the image's size gives nullptr rather than an address past the end.
  EXPECT_EQ(data.GetStepBytes(CFileBind::kStepImageSize), nullptr);
}

// A filler line is "," and an offset (none in the parameter section), ","
// and fourteen hyphens, nothing more; any other line carries a value.
TEST(FileBindParse, FillerLinesByTheirWholeForm) {
  const struct { const char* line; bool filler; } cases[] = {
      {",,--------------", true},
      {",3,--------------", true},
      {",15,--------------", true},
      {"D000e,Unit name=,--------------AB", false},
      {"D000e,Unit name=,--------------", false},
      {",,---------------", false},
      {",,--------------x", false},
      {",3,-------------- ", false},
      {"--------------", false},
      {"x,3,--------------", false},
  };
  for (const auto& c : cases) {
    CFileBind params;
    params.ParseHeaderLine("");
    // Naming register 0x000C first gives lines with an empty first field a row to fall into, so
    // only a true filler returns 0.
    params.ParseParameterLine("D000c,Max force=,3", 0);
    // A value line stores its bytes (the unit name's 16, or "Para protect"'s 1).
    EXPECT_EQ(params.ParseParameterLine(c.line, 0) == 0, c.filler) << c.line;
    CFileBind steps;
    steps.ParseHeaderLine("");
    // The step parser applies the same whole-line test, on a fresh set with no column named yet.
    EXPECT_EQ(steps.ParseStepLine(c.line, 0) == 0, c.filler) << c.line;
  }
}

// Each ParseHeaderLine resets the step columns, so the second run again sizes columns 0, 1 and 2
// as 2, 2 and 4 bytes.
TEST(FileBindParse, ANewHeaderStartsTheStepColumnsAgain) {
  CFileBind data;
  data.ParseHeaderLine("");
  EXPECT_EQ(data.ParseStepLine("0,0,1", 0), 2);
  EXPECT_EQ(data.ParseStepLine(",1,1", 2), 2);
  data.ParseHeaderLine("");
  EXPECT_EQ(data.ParseStepLine("0,0,1", 0), 2);
  EXPECT_EQ(data.ParseStepLine(",1,1", 2), 2);
  EXPECT_EQ(data.ParseStepLine(",2,1", 4), 4);
}
