// Only a whole backup file is read: a file cut short, a line missing, twice
// or out of its place, a value the writer never gives, anything before or
// after the two parts is refused with message 1793 and nothing is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/CBackupFileRw.h"
#include "data/CCode.h"
#include "data/CFileBind.h"
#include "platform/StringTable.h"
#include "tests/data_backup/BackupTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using Lines = std::vector<std::string>;

// The SV number is used both to build the sample file and to read files back; 300 appears as
// "3.00" in the header.
constexpr int kSv = 300;

// The lines of a text, each ended by CR LF.
Lines SplitLines(const std::string& text) {
  // Text after the last CR LF is dropped, and a text with no CR LF gives no lines.
  Lines lines;
  size_t start = 0;
  // Each search starts two bytes past the previous terminator, so back-to-back CR LF pairs give an
  // empty line "".
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string JoinLines(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The text scrambled as one sequence.
std::string Scrambled(const std::string& text) {
  // EncodeWrite writes to a stdio stream, so the text is scrambled into a temporary file and read
  // back. An empty string means the temporary file could not be made.
  std::FILE* file = std::tmpfile();
  if (!file) return {};
  CCode().EncodeWrite(file, text.c_str(), static_cast<int>(text.size()));
  // The position after writing gives the scrambled length, which is how many bytes are read back.
  std::string bytes(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  // Shrinks the buffer to the count fread actually returned.
  bytes.resize(got);
  return bytes;
}

// A whole file as the writer makes it: its bytes, its lines and the length
// of its first part.
struct Whole {
  std::string bytes;
  Lines lines;
  // The first part's scrambled length, so the parts can be cut apart in the saved bytes.
  size_t part0 = 0;
};

// Index of the n-th line (from 0) that begins with `start`.
size_t Find(const Lines& lines, const std::string& start, int n = 0) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind(start, 0) == 0 is a prefix test, and n-- counts matches down; with n = 1 the first
    // match is skipped and the second returned.
    if (lines[i].rfind(start, 0) == 0 && n-- == 0) return i;
  }
  // After recording the failure, index 0 is returned, so the edit then acts on the header line.
  ADD_FAILURE() << "no line " << start;
  return 0;
}

// The step lines begin after "StepData".
size_t StepLine(const Lines& lines, int step, int offset) {
  // Each step takes 16 lines. Step s, offset o lies 1 + 16s + o lines after StepData; for example,
  // step 5, offset 3 is 84 lines after it.
  return Find(lines, "StepData") + 1 + static_cast<size_t>(16 * step + offset);
}

// `line` with the text after its last comma replaced.
std::string WithValue(const std::string& line, const std::string& value) {
  // Keeps everything up to and including the last comma. For example, "D0006,Max speed=,500" with
  // "abc" becomes "D0006,Max speed=,abc".
  return line.substr(0, line.rfind(',') + 1) + value;
}

using Edit = std::function<Lines(Lines)>;

// The position is found only when the edit runs, on the copy of the lines it is given.
Edit Erase(std::function<size_t(const Lines&)> at) {
  return [at](Lines l) {
    l.erase(l.begin() + static_cast<long>(at(l)));
    return l;
  };
}

Edit Twice(std::function<size_t(const Lines&)> at) {
  return [at](Lines l) {
    const size_t i = at(l);
    // Inserts a copy of line i in front of it, so the same line appears twice in a row.
    l.insert(l.begin() + static_cast<long>(i), l[i]);
    return l;
  };
}

Edit Insert(std::function<size_t(const Lines&)> at, std::string text) {
  return [at, text](Lines l) {
    l.insert(l.begin() + static_cast<long>(at(l)), text);
    return l;
  };
}

// The new line is made from the old one, so a case can keep part of it.
Edit Replace(std::function<size_t(const Lines&)> at, std::function<std::string(const std::string&)> with) {
  return [at, with](Lines l) {
    const size_t i = at(l);
    l[i] = with(l[i]);
    return l;
  };
}

// Only the text after the last comma changes; the label and register stay as written.
Edit SetValue(std::function<size_t(const Lines&)> at, std::string value) {
  return Replace(at, [value](const std::string& line) { return WithValue(line, value); });
}

// Builds a locator that finds the n-th line starting with `start` in whatever lines it is given.
std::function<size_t(const Lines&)> Line(std::string start, int n = 0) {
  return [start, n](const Lines& l) { return Find(l, start, n); };
}

// Builds a locator for the line at a step and offset, counted from the StepData line.
std::function<size_t(const Lines&)> Step(int step, int offset) {
  return [step, offset](const Lines& l) { return StepLine(l, step, offset); };
}

class BackupWholeFileTest : public ::testing::Test {
 protected:
  // Builds one valid file from MakeValues(31). Its bytes, its lines and the length of its first
  // part are the material each test damages.
  void SetUp() override {
    // The English table gives the exact message text that ExpectRefused compares.
    StringTable::SetLanguage(Language::English);
    CFileBind data;
    BuildSections(&data, MakeValues(31), kSv);
    const std::string path = m_dir.File("whole.bkp");
    ASSERT_TRUE(CBackupFileRw().SaveFile(path, data));
    m_whole.bytes = ReadAll(path);
    // The lines come from the two parts' plain text, not from decoding the file, so each edit
    // starts from the writer's own lines.
    m_whole.lines = SplitLines(CBackupFileRw::PartText(data, 0) + CBackupFileRw::PartText(data, 1));
    // The first part's length is rounded up to a whole 16-byte block; for example, 100 bytes gives
    // 112.
    m_whole.part0 = (CBackupFileRw::PartText(data, 0).size() + 15) / 16 * 16;
  }

  // The file is refused with 1793 naming it, for every content and
  // controller, and nothing of it reaches the data set.
  void ExpectRefused(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    const std::string path = m_dir.File("damaged.bkp");
    WriteAll(path, bytes);
    // Both values of force must refuse the file in the same way.
    for (int force : {0, 1}) {
      ScriptedPrompt prompt;
      // Exactly one message, 1793, is expected; VerifyNoneLeft then checks that it was shown.
      prompt.ExpectMessage(1793);
      CFileBind read;
      // ReadFile returns 0 when it refuses a file.
      EXPECT_EQ(CBackupFileRw().ReadFile(path, &read, kSv, force), 0);
      prompt.VerifyNoneLeft();
      const auto shown = prompt.ShownPrompts();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].message.text, "The file \"" + path + "\" is not a complete backup file.");
      EXPECT_EQ(shown[0].message.icon, MbIcon::Error);
      // Nothing reaches the data set: the SV code, the SV text, the 768 parameter bytes and the
      // 2048 step bytes all stay zero. One 2048-byte zero buffer serves both comparisons.
      EXPECT_EQ(read.GetSvCode(), 0);
      EXPECT_EQ(read.GetSvText(), "");
      const std::vector<uint8_t> zeros(2048, 0);
      EXPECT_EQ(std::memcmp(read.GetParamBytes(0), zeros.data(), 768), 0);
      EXPECT_EQ(std::memcmp(read.GetStepBytes(0), zeros.data(), 2048), 0);
    }
  }

  TempDir m_dir;
  Whole m_whole;
};

TEST_F(BackupWholeFileTest, FilesCutShortAreRefused) {
  const std::string& b = m_whole.bytes;
  const size_t p0 = m_whole.part0;
  // Cuts fall on and between 16-byte blocks. "In the middle" takes p0 / 32 * 16, half of p0
  // rounded down to a block; for example, p0 = 1600 gives 800.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"first block only", b.substr(0, 16)},
      {"cut at 4096 bytes", b.substr(0, 4096)},
      {"cut in the middle of the parameter part", b.substr(0, p0 / 32 * 16)},
      {"parameter part alone", b.substr(0, p0)},
      {"cut one block into the step part", b.substr(0, p0 + 16)},
      {"cut at 12288 bytes", b.substr(0, 12288)},
      {"last block cut off", b.substr(0, b.size() - 16)},
      {"last byte cut off", b.substr(0, b.size() - 1)},
      {"a few bytes after the last block", b + "abc"},
      {"a block of text after the last block", b + Scrambled("junk\r\n")},
      {"a step part alone", b.substr(p0)},
      {"the parts the other way round", b.substr(p0) + b.substr(0, p0)},
      {"the text not scrambled", JoinLines(m_whole.lines)},
      {"plain text", "BackupDataV003,3.00,3.0.0.0,2026/12/06 09:48:42\r\nParameter\r\n"},
      {"other text, scrambled", Scrambled("Hello\r\nworld\r\n")},
      {"a referred data file", Scrambled("[\x8C\x5E\x8E\xAE]M1,M2\r\n[N]a:2=1,2\r\n")},
  };
  // Each damaged content is written, read with force 0 and 1, and must give message 1793 both
  // times.
  for (const auto& c : cases) ExpectRefused(c.name, c.bytes);
}

TEST_F(BackupWholeFileTest, FilesWithALineMissingTwiceOrOutOfPlaceAreRefused) {
  // Each edit changes only the writer's lines, which are then joined and scrambled again. A
  // refusal can therefore come only from the line structure, not from the scrambling.
  const struct {
    const char* name;
    Edit edit;
  } cases[] = {
      {"cut just before the StepData line",
       [](Lines l) { return Lines(l.begin(), l.begin() + static_cast<long>(Find(l, "StepData"))); }},
      {"cut after the StepData line",
       [](Lines l) { return Lines(l.begin(), l.begin() + static_cast<long>(Find(l, "StepData") + 1)); }},
      {"cut after step 32", [](Lines l) { return Lines(l.begin(), l.begin() + static_cast<long>(StepLine(l, 32, 0))); }},
      {"header missing", Erase([](const Lines&) { return size_t{0}; })},
      {"header of another file", Replace([](const Lines&) { return size_t{0}; }, [](auto&) { return "Hello"; })},
      {"header with an SV text that is no number",
       Replace([](const Lines&) { return size_t{0}; },
               [](auto&) { return "BackupDataV003,x.yz,3.0.0.0,2026/12/06 09:48:42"; })},
      {"header without the program version and date",
       Replace([](const Lines&) { return size_t{0}; }, [](auto&) { return "BackupDataV003,3.00"; })},
      {"\"Parameter\" line missing", Erase(Line("Parameter"))},
      {"a parameter line missing", Erase(Line("D0006,"))},
      {"the first parameter line missing", Erase(Line("D0000,"))},
      {"the last parameter line missing", Erase(Line("D017f,"))},
      {"a second item's line missing", Erase(Line(",Para protect="))},
      {"a filler line of the parameters missing", Erase([](const Lines& l) { return Find(l, "D0002,") + 1; })},
      {"the unit name's line among the registers missing", Erase(Line("D000e,", 1))},
      {"the unit name's first line missing", Erase(Line("D000e,", 0))},
      {"the StepData line missing", Erase(Line("StepData"))},
      {"an empty line before StepData missing", Erase([](const Lines& l) { return Find(l, "StepData") - 1; })},
      {"a step line missing", Erase(Step(5, 1))},
      {"a step record's first line missing", Erase(Step(5, 0))},
      {"a step filler line missing", Erase(Step(5, 3))},
      {"the last step line missing", Erase(Step(63, 15))},
      {"a parameter line twice", Twice(Line("D0006,"))},
      {"a filler line twice", Twice([](const Lines& l) { return Find(l, "D0002,") + 1; })},
      {"a step line twice", Twice(Step(7, 2))},
      {"the last step line twice", Twice(Step(63, 15))},
      {"two parameter lines swapped",
       [](Lines l) {
         // Swaps two lines of adjacent registers, so the line count stays the same.
         std::swap(l[Find(l, "D0006,")], l[Find(l, "D0007,")]);
         return l;
       }},
      {"two items of one register swapped",
       [](Lines l) {
         // Swaps register 0x0C's first line with its second-byte line, so the same lines stand in
         // the wrong order.
         std::swap(l[Find(l, "D000c,")], l[Find(l, ",Para protect=")]);
         return l;
       }},
      {"two step lines swapped",
       [](Lines l) {
         // Swaps offsets 4 and 5 within step 9.
         std::swap(l[StepLine(l, 9, 4)], l[StepLine(l, 9, 5)]);
         return l;
       }},
      {"two step records swapped",
       [](Lines l) {
         // swap_ranges exchanges the 16 lines of step 3 with the 16 lines of step 4.
         std::swap_ranges(l.begin() + static_cast<long>(StepLine(l, 3, 0)),
                          l.begin() + static_cast<long>(StepLine(l, 4, 0)),
                          l.begin() + static_cast<long>(StepLine(l, 4, 0)));
         return l;
       }},
      {"the step section before the parameters",
       [](Lines l) {
         // Rotating at two lines before StepData moves every line from there to the end ahead of
         // the header.
         const auto mid = l.begin() + static_cast<long>(Find(l, "StepData") - 2);
         std::rotate(l.begin(), mid, l.end());
         return l;
       }},
      {"a line of another tool among the parameters", Insert(Line("D0006,"), "odd line of another tool")},
      {"an empty line among the parameters", Insert(Line("D0006,"), "")},
      {"an empty line among the steps", Insert(Step(0, 0), "")},
      {"a section title among the parameters", Insert(Line("D0016,"), "[<<<JOG>>>]")},
      {"an empty line after the last step", [](Lines l) {
         // Even one trailing empty line after the last step is refused.
         l.push_back("");
         return l;
       }},
      {"a line after the last step", [](Lines l) {
         // "64,0,1" is shaped like the first line of step 64, one past the last step, 63.
         l.push_back("64,0,1");
         return l;
       }},
      {"a label changed", Replace(Line("D0006,"), [](const std::string& s) { return "D0006,Max Speed=," + s.substr(s.rfind(',') + 1); })},
      {"a register changed", Replace(Line("D0006,"), [](const std::string& s) { return "D0007" + s.substr(5); })},
      {"a step number changed", Replace(Step(6, 0), [](const std::string& s) { return "7" + s.substr(1); })},
      {"a register offset changed", Replace(Step(6, 4), [](const std::string& s) { return ",5" + s.substr(2); })},
      {"a filler line changed", Replace(Step(6, 3), [](const std::string&) { return ",3,-------------"; })},
      {"unit-name lines that differ", Replace(Line("D000e,", 1), [](const std::string& s) { return s + "X"; })},
      {"a unit name of 17 characters",
       [](Lines l) {
         // Both unit-name lines get the same name, so they agree, but it is 17 characters long.
         for (int n : {0, 1}) l[Find(l, "D000e,", n)] = "D000e,Unit name=,ABCDEFGHIJKLMNOPQ";
         return l;
       }},
  };
  // Each edited line list is joined with CR LF and scrambled as one sequence before it is read.
  for (const auto& c : cases) ExpectRefused(c.name, Scrambled(JoinLines(c.edit(m_whole.lines))));
}

TEST_F(BackupWholeFileTest, ValuesTheWriterNeverGivesAreRefused) {
  // Only the writer's own form is read back: plain decimal, an optional minus sign, no leading
  // zero, no blanks, within the item's range. The ranges are 0..255 for a 1-byte item, 0..65535
  // for a 2-byte item, -128..127 for a signed byte, and -2147483648..2147483647 for a 4-byte item.
  const struct {
    const char* name;
    Edit edit;
  } cases[] = {
      {"not a number", SetValue(Line("D0006,"), "abc")},
      {"no value", SetValue(Line("D0006,"), "")},
      {"a fraction", SetValue(Line("D0006,"), "500.5")},
      {"an exponent", SetValue(Line("D0006,"), "5e2")},
      {"a plus sign", SetValue(Line("D0006,"), "+500")},
      {"a leading zero", SetValue(Line("D0006,"), "0500")},
      {"minus zero", SetValue(Line("D0006,"), "-0")},
      {"a blank before", SetValue(Line("D0006,"), " 500")},
      {"a blank after", SetValue(Line("D0006,"), "500 ")},
      {"a CR after", SetValue(Line("D0006,"), "500\r")},
      {"hexadecimal", SetValue(Line("D0006,"), "0x1F")},
      {"1-byte item 256", SetValue(Line("D0000,"), "256")},
      {"1-byte item -1", SetValue(Line("D0000,"), "-1")},
      {"second 1-byte item 256", SetValue(Line(",Para protect="), "256")},
      {"2-byte item 65536", SetValue(Line("D0006,"), "65536")},
      {"2-byte item -1", SetValue(Line("D0006,"), "-1")},
      {"4-byte item 2147483648", SetValue(Line("D0002,"), "2147483648")},
      {"4-byte item -2147483649", SetValue(Line("D0002,"), "-2147483649")},
      {"4-byte item of twenty digits", SetValue(Line("D0002,"), "99999999999999999999")},
      {"signed byte 128", SetValue(Line("D0100,"), "128")},
      {"signed byte -129", SetValue(Line("D0100,"), "-129")},
      {"2-byte signed-byte item 255", SetValue(Line("D0160,"), "255")},
      {"step 2-byte column 65536", SetValue(Step(10, 0), "65536")},
      {"step 2-byte column -1", SetValue(Step(10, 1), "-1")},
      {"step 4-byte column 4294967295", SetValue(Step(10, 2), "4294967295")},
      {"step value not a number", SetValue(Step(10, 14), "x")},
  };
  // Every case is joined, scrambled and read exactly like the structural cases.
  for (const auto& c : cases) ExpectRefused(c.name, Scrambled(JoinLines(c.edit(m_whole.lines))));
}

// What the writer makes still reads: as saved, as one scrambled sequence (a
// decoded file encoded again), and with every value at an end of its range.
TEST_F(BackupWholeFileTest, WholeFilesRead) {
  // No message is expected here; VerifyNoneLeft runs after every read.
  ScriptedPrompt prompt;
  const BackupValues values = MakeValues(31);
  const std::string path = m_dir.File("read.bkp");
  // The saved file and the joined text scrambled as one sequence must both read back to the same
  // images.
  for (const std::string& bytes : {m_whole.bytes, Scrambled(JoinLines(m_whole.lines))}) {
    WriteAll(path, bytes);
    CFileBind read;
    // ReadFile returns 1 when the whole file has been read.
    ASSERT_EQ(CBackupFileRw().ReadFile(path, &read, kSv, 0), 1);
    // The read bytes are compared with the images built by register address from the same values.
    EXPECT_EQ(std::memcmp(read.GetParamBytes(0), ExpectedParamImage(values).data(), 768), 0);
    EXPECT_EQ(std::memcmp(read.GetStepBytes(0), ExpectedStepImage(values).data(), 2048), 0);
  }
  // Every value at the low or the high end of its item's range; unit names
  // of sixteen characters, none, and bytes of 0x80 and above with a comma.
  const char* const names[] = {"ABCDEFGHIJKLMNOP", "", "A,\x81\x40\xFF"};
  // end 0 puts every value at its low end. end 1 puts every value at its high end. end 2 is like
  // end 1, but with -1 in every 4-byte item and a name holding a comma.
  for (int end = 0; end < 3; ++end) {
    SCOPED_TRACE(end);
    BackupValues v = MakeValues(1);
    std::string name = names[end];
    // Pads the name with zero bytes to 16, the four 4-byte pieces the layout holds.
    name.resize(16, '\0');
    int piece = 0;
    for (int r = 0; r < CBackupFile::kLayoutRowsInUse; ++r) {
      const BackupLayoutRow& row = CBackupFile::GetLayoutRow(r);
      const bool high = end != 0;
      // A 4-byte item is handled apart because 1u << 32 is undefined. The high ends are 255, 65535
      // and 0x7FFFFFFF; the low ends are 0, 0 and 0x80000000.
      uint32_t value = row.size == 4 ? (high ? 0x7FFFFFFFu : 0x80000000u) : high ? (1u << (8 * row.size)) - 1 : 0u;
      // For signed bytes, 0x7F is 127 and 0x80 is -128.
      if (row.type == kBackupSignedByte) value = high ? 0x7F : 0x80;
      if (end == 2 && row.size == 4) value = 0xFFFFFFFFu;  // -1
      if (row.type == kBackupUnitNamePart || row.type == kBackupUnitNameEnd) {
        value = 0;
        // Packs four name bytes with the first in the top byte; "ABCD" gives 0x41424344.
        for (int b = 0; b < 4; ++b) value = value << 8 | static_cast<uint8_t>(name[4 * piece + b]);
        ++piece;
      }
      v.params[static_cast<size_t>(r)] = value;
    }
    for (size_t i = 0; i < v.steps.size(); ++i) {
      const bool wide = CBackupFile::GetStepLayoutRow(static_cast<int>(i % 12)).size == 4;
      // 4-byte step columns get 0x80000000 or 0x7FFFFFFF, and 2-byte columns get 0 or 0xFFFF; end
      // 2 uses the high values.
      v.steps[i] = wide ? (end == 0 ? 0x80000000u : 0x7FFFFFFFu) : (end == 0 ? 0u : 0xFFFFu);
    }
    CFileBind written;
    BuildSections(&written, v, kSv);
    ASSERT_TRUE(CBackupFileRw().SaveFile(path, written));
    CFileBind read;
    ASSERT_EQ(CBackupFileRw().ReadFile(path, &read, kSv, 0), 1);
    EXPECT_EQ(std::memcmp(read.GetParamBytes(0), ExpectedParamImage(v).data(), 768), 0);
    EXPECT_EQ(std::memcmp(read.GetStepBytes(0), ExpectedStepImage(v).data(), 2048), 0);
    // The parsed name is compared with the name before its zero padding.
    EXPECT_EQ(read.GetParsedUnitName(), std::string(names[end]));
  }
  prompt.VerifyNoneLeft();
}

// A file that cannot be opened keeps its own message.
TEST_F(BackupWholeFileTest, AFileThatCannotBeOpenedKeeps1791) {
  // A missing file and the folder itself both fail to open, and must show 1791 rather than 1793.
  for (const std::string& path : {m_dir.File("missing.bkp"), m_dir.Path()}) {
    ScriptedPrompt prompt;
    prompt.ExpectMessage(1791);
    CFileBind read;
    EXPECT_EQ(CBackupFileRw().ReadFile(path, &read, kSv, 1), 0);
    prompt.VerifyNoneLeft();
  }
}

}  // namespace
