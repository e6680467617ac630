/*
 * Tests for CCode, which scrambles text in 16-byte blocks and reads it back as lines. Encoding is
 * checked against fixed vectors and against its three steps, which run in the reverse order to
 * decode. Written files are checked to be padded to whole blocks. The two line readers are checked
 * to split the decoded bytes at CR LF into fixed-size rows. Test files come from
 * ReaderFixture::Scrambled, which encodes each given text as its own sequence, so some tests can
 * check how a second sequence joins the NUL padding of the first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/CCode.h"
#include "tests/data_reader/ReaderFixture.h"

namespace {

using BkpTable = std::vector<std::array<char, CCode::kBkpRowSize>>;
using LineTable = std::vector<std::array<char, CCode::kLineRowSize>>;

// Fixture that decodes a file into a table of backup rows. It keeps the number of rows filled and
// the first byte of the row after them, so tests can see where the reader stopped and what it left
// there.
class CCodeTest : public ReaderFixture {
protected:
  // Decodes path into a backup table pre-filled with 'x'; returns the lines.
  std::vector<std::string> BkpLines(const std::string& path, int rows = 40) {
    BkpTable table(rows);
    // Every byte starts as 'x', so a row the reader never touched can be told apart from one it
    // cleared to NUL.
    for (auto& r : table) r.fill('x');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    CCode code;
    // The vector of char arrays is handed over as CCode::BkpRow rows; the return value is how many
    // rows hold lines.
    m_filled = code.DecodeReadBkpLines(f, reinterpret_cast<CCode::BkpRow*>(table.data()), rows);
    std::fclose(f);
    std::vector<std::string> out;
    // Each filled row is read up to its first NUL.
    for (int i = 0; i < m_filled; ++i) out.emplace_back(table[i].data());
    // '-' marks that every row was filled and no following row exists to inspect.
    m_next = m_filled < rows ? table[m_filled][0] : '-';
    return out;
  }
  int m_filled = 0;
  char m_next = 0;
};

// Encoding one block must give this fixed vector, and decoding must restore the text.
TEST_F(CCodeTest, OneBlockMatchesTheFixedVector) {
  std::uint8_t block[16];
  std::memcpy(block, "0123456789ABCDEF", 16);
  CCode::EncodeBlock(block);
  const std::uint8_t expected[16] = {0xc5, 0xf5, 0x08, 0x29, 0x0d, 0x10, 0x0b, 0x70,
                                     0xcd, 0xa4, 0x23, 0xce, 0xd0, 0xbd, 0x20, 0xa1};
  EXPECT_EQ(0, std::memcmp(block, expected, 16));
  CCode::DecodeBlock(block);
  EXPECT_EQ(0, std::memcmp(block, "0123456789ABCDEF", 16));
}

// Four bytes of text become exactly one 16-byte block, the rest padded with NUL; asking fread for
// 17 bytes proves the file holds no more than 16.
TEST_F(CCodeTest, ShortTextIsPaddedWithNul) {
  const std::string path = Scrambled("a.bkp", "AB\r\n");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::uint8_t block[17] = {};
  ASSERT_EQ(16u, std::fread(block, 1, 17, f));
  std::fclose(f);
  const std::uint8_t expected[16] = {0x2b, 0x92, 0xfa, 0x4b, 0xcb, 0xf8, 0x61, 0x16,
                                     0x09, 0x3c, 0x81, 0xdf, 0x18, 0xd5, 0xa8, 0x2b};
  EXPECT_EQ(0, std::memcmp(block, expected, 16));
}

// The bytes run 0x3A, 0x4B, 0x5C and so on, so each nibble swap is visible.
TEST_F(CCodeTest, StepsUndoThemselves) {
  std::uint8_t block[16];
  for (int i = 0; i < 16; ++i) block[i] = static_cast<std::uint8_t>(0x3A + 17 * i);
  std::uint8_t copy[16];
  std::memcpy(copy, block, 16);
  CCode::SwapNibbles(block);
  // 0x3A becomes 0xA3, while 0x4B at position 1 stays as it was.
  EXPECT_EQ(0xA3, block[0]);  // position 0 is swapped
  EXPECT_EQ(copy[1], block[1]);  // position 1 is not
  CCode::SwapNibbles(block);
  EXPECT_EQ(0, std::memcmp(block, copy, 16));
  // Rotating forward and then back must also restore the block.
  CCode::RotateWords(block, true);
  CCode::RotateWords(block, false);
  EXPECT_EQ(0, std::memcmp(block, copy, 16));
}

// For 200 pseudo-random blocks, EncodeBlock must equal SwapNibbles, XorKey and a forward
// RotateWords in that order. DecodeBlock must equal the same steps reversed. XorKey is applied
// once on each path, so it undoes itself.
TEST_F(CCodeTest, BlockTransformIsItsSteps) {
  std::uint32_t seed = 12345;
  for (int n = 0; n < 200; ++n) {
    std::uint8_t block[16];
    // Linear congruential step; bits 16 to 23 of each new seed become the byte.
    for (auto& b : block) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    std::uint8_t steps[16];
    std::memcpy(steps, block, 16);
    CCode::SwapNibbles(steps);
    CCode::XorKey(steps);
    CCode::RotateWords(steps, true);
    std::uint8_t encoded[16];
    std::memcpy(encoded, block, 16);
    CCode::EncodeBlock(encoded);
    EXPECT_EQ(0, std::memcmp(steps, encoded, 16));
    CCode::RotateWords(steps, false);
    CCode::XorKey(steps);
    CCode::SwapNibbles(steps);
    CCode::DecodeBlock(encoded);
    EXPECT_EQ(0, std::memcmp(block, steps, 16));
    EXPECT_EQ(0, std::memcmp(block, encoded, 16));
  }
}

TEST_F(CCodeTest, FileSizeIsWholeBlocks) {
  // Size is the length rounded up to a multiple of 16: 1 and 15 give 16, 17 gives 32, 33 gives 48,
  // and an empty text gives an empty file.
  const struct { int length; std::uintmax_t size; } cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
  for (const auto& c : cases) {
    const std::string path = Scrambled("s.bkp", std::string(static_cast<std::size_t>(c.length), 'a'));
    EXPECT_EQ(c.size, std::filesystem::file_size(path)) << c.length;
  }
}

TEST_F(CCodeTest, RoundTripAroundBlockBoundaries) {
  // Lines of varying length so that CR LF pairs fall on every position,
  // the split pair (CR at 15, LF at 0 of the next block) included.
  for (int length = 1; length <= 70; ++length) {
    std::string text;
    std::vector<std::string> lines;
    std::string line;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
      // A CR LF goes at every seventh character slot, from slot 5, but only when both bytes still
      // fit, so the text ends exactly at the given length.
      if (i % 7 == 5 && static_cast<int>(text.size()) + 2 <= length) {
        text += "\r\n";
        lines.push_back(line);
        line.clear();
      } else {
        const char c = static_cast<char>('a' + i % 26);
        text += c;
        line += c;
      }
    }
    lines.push_back(line);  // the text after the last CR LF, possibly empty
    const std::string path = Scrambled("r.bkp", text);
    EXPECT_EQ(lines, BkpLines(path)) << length;
    // After the last line the reader writes NUL into the next row, replacing the 'x' fill.
    EXPECT_EQ('\0', m_next) << "row after the last line is cleared, length " << length;
  }
}

// Fifteen characters put the first CR at offset 15 and its LF at offset 0 of the second block. The
// final CR LF yields a trailing empty line.
TEST_F(CCodeTest, CrLfSplitOverTwoBlocks) {
  const std::string first(15, 'a');
  const std::string path = Scrambled("split.bkp", first + "\r\nbcd\r\n");
  EXPECT_EQ((std::vector<std::string>{first, "bcd", ""}), BkpLines(path));
}

TEST_F(CCodeTest, LoneCrStaysInTheLine) {
  // A CR without an LF is kept as text, and so is a final CR with nothing after it.
  const std::string path = Scrambled("cr.bkp", "a\rb\r\r\nc\r");
  EXPECT_EQ((std::vector<std::string>{"a\rb\r", "c\r"}), BkpLines(path));
}

TEST_F(CCodeTest, SecondSequenceFallsIntoTheFirstsLastLine) {
  // The first sequence's last block is NUL-filled: the second sequence's
  // bytes up to its first CR LF join that empty line and are dropped.
  const std::string path = Scrambled("two.bkp", {"A1\r\nA2\r\n", "\r\nB1\r\nB2\r\n"});
  EXPECT_EQ((std::vector<std::string>{"A1", "A2", "", "B1", "B2", ""}), BkpLines(path));
  // "gone" lands in the NUL-filled line of the first block and is lost, so an empty line stands in
  // its place.
  const std::string lost = Scrambled("lost.bkp", {"A1\r\n", "gone\r\nB1\r\n"});
  EXPECT_EQ((std::vector<std::string>{"A1", "", "B1", ""}), BkpLines(lost));
}

TEST_F(CCodeTest, SequenceEndingOnABlockBoundaryContinuesPlainly) {
  // Fourteen characters plus CR LF fill exactly one block, leaving no padding for the second
  // sequence to fall into.
  const std::string first = std::string(14, 'a') + "\r\n";
  const std::string path = Scrambled("exact.bkp", {first, "B1\r\n"});
  EXPECT_EQ((std::vector<std::string>{std::string(14, 'a'), "B1", ""}), BkpLines(path));
}

TEST_F(CCodeTest, BackupRowsKeepTheirBounds) {
  // With only two rows, the 60-character line keeps 49 characters and reading stops before
  // "third".
  const std::string path = Scrambled("long.bkp", std::string(60, 'z') + "\r\nshort\r\nthird\r\n");
  const auto lines = BkpLines(path, 2);
  EXPECT_EQ((std::vector<std::string>{std::string(49, 'z'), "short"}), lines);
  EXPECT_EQ(2, m_filled);
}

TEST_F(CCodeTest, HeaderOnlyFillsRowZero) {
  const std::string path = Scrambled("h.vmp", "[head]A,B\r\nline1\r\nline2\r\n");
  std::vector<char> row(CCode::kLineRowSize, 'x');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  CCode code;
  // With the last argument true, only the first line is read into row 0 and the count is 1.
  EXPECT_EQ(1, code.DecodeReadLines(f, reinterpret_cast<CCode::LineRow*>(row.data()), 1, true));
  std::fclose(f);
  EXPECT_STREQ("[head]A,B", row.data());
}

TEST_F(CCodeTest, OverlongDataLineStopsTheReading) {
  // A 40000-character line keeps 32766 characters and ends the reading. The row after it is
  // cleared, and the one after that is untouched.
  const std::string path = Scrambled("big.vmp", "h\r\n" + std::string(40000, 'q') + "\r\nafter\r\n");
  LineTable table(4);
  for (auto& r : table) r.fill('x');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  CCode code;
  EXPECT_EQ(2, code.DecodeReadLines(f, reinterpret_cast<CCode::LineRow*>(table.data()), 4, false));
  std::fclose(f);
  EXPECT_STREQ("h", table[0].data());
  EXPECT_EQ(std::string(32766, 'q'), std::string(table[1].data()));
  EXPECT_EQ('\0', table[2][0]);
  EXPECT_EQ('x', table[3][0]);
}

// An empty file yields no lines and, unlike a non-empty one, leaves the first row untouched.
TEST_F(CCodeTest, EmptyFileGivesNoLine) {
  const std::string path = Scrambled("empty.vmp", "");
  LineTable table(2);
  table[0].fill('x');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  CCode code;
  EXPECT_EQ(0, code.DecodeReadLines(f, reinterpret_cast<CCode::LineRow*>(table.data()), 2, false));
  std::fclose(f);
  EXPECT_EQ('x', table[0][0]);
}

}  // namespace
