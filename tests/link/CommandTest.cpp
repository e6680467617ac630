/*
 * Checks the Modbus link's frame building and decoding against fixed expectations. It covers the
 * CRC-16 over a few byte strings, the PDU each request group and index builds from a parameter
 * image, the request table's shape and its out-of-range answers, and how read replies starting at
 * a register split into item values. Each table-driven test uses its own CCommand or the CModbus
 * statics, so the cases share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/CCommand.h"
#include "link/CModbus.h"
#include "link/ParamImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct CrcCase {
  std::string input;  // raw bytes
  std::uint16_t crc;
};

TEST(Crc16, KnownVectors) {
  const CrcCase cases[] = {
      {"123456789", 0x4B37},
      {std::string("\x01\x03\x00\x00\x00\x01", 6), 0x0A84},
      {std::string("\x01\x03\x00\x00\x00\x0A", 6), 0xCDC5},
      {std::string("\x11\x03\x00\x6B\x00\x03", 6), 0x8776},
      {"", 0xFFFF},
  };
  for (const CrcCase& c : cases) {
    EXPECT_EQ(CModbus::Crc16(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()), c.crc)
        << c.input;
  }
}

// One request's expected PDU: dataFrom picks the image byte where write data start, and head is
// compared only over its own length.
struct PduCase {
  const char* what;
  std::uint32_t group;
  std::uint32_t index;
  std::int32_t offset;
  std::size_t dataFrom;  // image byte the data start at
  Bytes head;            // expected first bytes
  std::size_t length;
};

TEST(CCommand, Pdus) {
  ParamImage image;
  // Each image byte holds its own index, so data copied into a PDU shows which image bytes it came
  // from.
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i);
  // A write is five header bytes plus its data. For "step 64 write", offset 63 * 16 = 0x3F0
  // registers lands on 0x0400 + 0x3F0 = 0x07F0, 0x10 registers make 0x20 bytes, and 5 + 32 = 37.
  const PduCase cases[] = {
      {"echo", 1, 0, 0, 0, {0x00, 0x00, 0x12, 0x34}, 4},
      {"register 0x000C read", 2, 0, 0, 0, {0x00, 0x0C, 0x00, 0x01}, 4},
      {"register 0x000C write", 2, 1, 0, 0, {0x00, 0x0C, 0x00, 0x01, 0x02, 0x00, 0x01}, 7},
      {"SV number", 4, 0, 0, 0, {0x90, 0x0C, 0x00, 0x01}, 4},
      {"encoder clear, second", 5, 1, 0, 0, {0x92, 0x0B, 0x00, 0x02, 0x04, 0x00, 0x01, 0x02, 0x03}, 9},
      {"parameter read, sixth", 6, 5, 0, 0, {0x00, 0x50, 0x00, 0x08}, 4},
      {"parameter write, sixth", 7, 5, 0, 160, {0x00, 0x50, 0x00, 0x08, 0x10, 160, 161}, 21},
      {"step 64 read", 8, 0, 63 * 16, 0, {0x07, 0xF0, 0x00, 0x10}, 4},
      {"step 64 write", 9, 0, 63 * 16, 0, {0x07, 0xF0, 0x00, 0x10, 0x20}, 37},
      {"date code", 10, 0, 0, 0, {0x00, 0xEF, 0x00, 0x01, 0x02}, 7},
      {"APL number", 11, 1, 0, 0, {0x00, 0xEE, 0x00, 0x01}, 4},
  };
  const CCommand command;
  for (const PduCase& c : cases) {
    std::uint8_t pdu[CCommand::kMaxPdu] = {};
    const std::size_t n = command.BuildPdu(c.group, c.index, pdu, c.offset, image.data() + c.dataFrom);
    EXPECT_EQ(n, c.length) << c.what;
    EXPECT_EQ(Bytes(pdu, pdu + c.head.size()), c.head) << c.what;
  }
  // Group 7's sixth block carries exactly the image bytes of its registers.
  std::uint8_t pdu[CCommand::kMaxPdu] = {};
  // Register 0x0050 times two bytes is image byte 160, so the 16 data bytes after the five-byte
  // header are image bytes 160 to 175.
  ASSERT_EQ(command.BuildPdu(7, 5, pdu, 0, image.data() + 160), 21u);
  EXPECT_EQ(Bytes(pdu + 5, pdu + 21), Bytes(image.bytes.begin() + 160, image.bytes.begin() + 176));
}

TEST(CCommand, TableShape) {
  const CCommand command;
  // One count for each group from 0 to kGroupCount; group 0 holds no requests.
  const std::uint32_t counts[] = {0, 1, 2, 2, 1, 2, 25, 25, 1, 1, 1, 2};
  for (std::uint32_t g = 0; g <= CCommand::kGroupCount; ++g) EXPECT_EQ(command.GetRequestCount(g), counts[g]) << g;
  EXPECT_EQ(command.GetRequestFunctionCode(1, 0), 0x08u);
  EXPECT_EQ(command.GetRequestFunctionCode(6, 0), 0x03u);
  EXPECT_EQ(command.GetRequestFunctionCode(7, 0), 0x10u);
  EXPECT_EQ(command.GetRequestFunctionCode(8, 0), 0x03u);
  EXPECT_EQ(command.GetRequestFunctionCode(9, 0), 0x10u);
  EXPECT_EQ(command.GetRequestFunctionCode(5, 1), 0x10u);
  EXPECT_EQ(command.GetByteCount(9, 0), 32u);
  EXPECT_EQ(command.GetFunctionCode(4), 0u);
}

TEST(CCommand, OutsideTheTableOrWithoutDataBuildsNothing) {
  const CCommand command;
  std::uint8_t pdu[CCommand::kMaxPdu] = {};
  // Group 12 lies past the table, group 4 has only index 0, and index 25 is one past group 6's
  // last block; each yields 0.
  EXPECT_EQ(command.GetRequestCount(12), 0u);
  EXPECT_EQ(command.BuildPdu(12, 0, pdu, 0, nullptr), 0u);
  EXPECT_EQ(command.BuildPdu(4, 1, pdu, 0, nullptr), 0u);
  EXPECT_EQ(command.BuildPdu(7, 0, pdu, 0, nullptr), 0u);  // a write without data
  EXPECT_EQ(command.GetAddress(6, 25), 0u);
}

struct DecodeCase {
  const char* what;
  std::uint32_t start;
  Bytes data;
  bool ok;
  std::vector<std::uint32_t> values;
};

TEST(DecodeReadData, Cases) {
  Bytes step(32);
  for (std::size_t i = 0; i < step.size(); ++i) step[i] = static_cast<std::uint8_t>(i + 1);
  // Values follow the register map's items. Register 0x000C holds two 1-byte items and gives two
  // values, and the 2-byte APL item 0x4E83 gives 20099. A start inside a 4-byte item fails, as
  // does 0x0180, past the parameter area, or fewer bytes than the item needs.
  const DecodeCase cases[] = {
      {"SV number", 0x900C, {0x01, 0x2C}, true, {1, 44}},
      {"register 0x000C", 0x000C, {0x12, 0xC8}, true, {0x12, 0xC8}},
      {"APL number", 0x00EE, {0x4E, 0x83}, true, {20099}},
      {"4-byte item", 0x0002, {0x01, 0x02, 0x03, 0x04}, true, {0x01020304}},
      {"step record", 0x0400, step, true,
       {0x0102, 0x0304, 0x05060708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10, 0x1112, 0x1314, 0x15161718, 0x191A1B1C,
        0x1D1E1F20}},
      {"second register of a 4-byte item", 0x0003, {0x00, 0x01}, false, {}},
      {"unmapped register", 0x0180, {0x00, 0x01}, false, {}},
      {"item beyond the byte count", 0x0002, {0x00, 0x01}, false, {}},
  };
  for (const DecodeCase& c : cases) {
    SendStatus status;
    const bool ok = CModbus::DecodeReadData(status, c.start, c.data.data(), static_cast<std::uint32_t>(c.data.size()));
    EXPECT_EQ(ok, c.ok) << c.what;
    if (!ok) continue;
    EXPECT_EQ(std::vector<std::uint32_t>(status.values, status.values + status.valueCount), c.values) << c.what;
    // The value list is also zero-terminated just past its last entry.
    EXPECT_EQ(status.values[status.valueCount], 0u) << c.what;
  }
}

}  // namespace
