/*
 * Checks the register map tables that turn Modbus register addresses into sized items. The
 * parameter table covers 768 bytes without gaps, and the step table describes one 32-byte record
 * repeated from 0x0400. Find and RowsFrom resolve addresses into rows of the three tables. The
 * last test ties the map to CCommand: each group-6 read block must start on an item and end on an
 * item boundary.
 */
#include <gtest/gtest.h>

#include <map>

#include "link/CCommand.h"
#include "link/CEepromMap.h"

namespace {

TEST(EepromMap, TableSizesAndItemCounts) {
  std::map<std::uint32_t, int> bySize;
  std::uint32_t bytes = 0;
  for (const RegisterItem& item : CEepromMap::ParamTable()) {
    ++bySize[item.size];
    bytes += item.size;
  }
  // 234 * 1 + 187 * 2 + 40 * 4 = 768 bytes, which is 0x180 registers.
  EXPECT_EQ(CEepromMap::ParamTable().size(), 461u);
  EXPECT_EQ(bySize[1], 234);
  EXPECT_EQ(bySize[2], 187);
  EXPECT_EQ(bySize[4], 40);
  EXPECT_EQ(bytes, 768u);
  EXPECT_EQ(CEepromMap::StepTable().size(), 12u);
  EXPECT_EQ(CEepromMap::SpecialTable().size(), 4u);
}

TEST(EepromMap, ParamTableRowsFollowTheRegistersWithoutGaps) {
  std::uint32_t nextByte = 0;  // byte offset of the next item in the area
  for (const RegisterItem& item : CEepromMap::ParamTable()) {
    // An address is its byte offset / 2, so two 1-byte items share one register, as at 0x000C
    // below.
    EXPECT_EQ(item.address, nextByte / 2) << "byte " << nextByte;
    nextByte += item.size;
  }
  EXPECT_EQ(nextByte, 768u);
}

TEST(EepromMap, StepRecordIsThirtyTwoBytes) {
  std::uint32_t nextByte = 0;
  for (const RegisterItem& item : CEepromMap::StepTable()) {
    EXPECT_EQ(item.address, 0x400 + nextByte / 2);
    nextByte += item.size;
  }
  EXPECT_EQ(nextByte, 32u);
}

struct FindCase {
  std::uint32_t reg;
  const RegisterItem* expected;
};

TEST(EepromMap, FindCases) {
  const CEepromMap map;
  const auto param = CEepromMap::ParamTable();
  const auto step = CEepromMap::StepTable();
  const auto special = CEepromMap::SpecialTable();
  // Step records are 16 registers each, so 0x0410 starts the second record and 0x0800 = 0x0400 +
  // 64 * 16 lies past the 64th. 0x0403 is the second register of the record's 4-byte item at bytes
  // 4 to 7.
  const FindCase cases[] = {
      {0x0000, &param[0]},
      {0x0003, nullptr},  // second register of a 4-byte item
      {0x0410, &step[0]},
      {0x07F0, &step[0]},
      {0x07FE, &step[11]},
      {0x0800, nullptr},
      {0x0403, nullptr},
      {0x900C, &special[0]},
      {0x9208, &special[2]},
      {0x920B, &special[3]},
      {0x920C, nullptr},
      {0x0180, nullptr},
  };
  for (const FindCase& c : cases) EXPECT_EQ(map.Find(c.reg), c.expected) << std::hex << c.reg;
  const RegisterItem* reg0c = map.Find(0x000C);
  ASSERT_NE(reg0c, nullptr);
  EXPECT_EQ(reg0c->size, 1u);
  EXPECT_EQ(reg0c[1].address, 0x000Cu);
  EXPECT_EQ(reg0c[1].size, 1u);
  const RegisterItem* apl = map.Find(0x00EE);
  ASSERT_NE(apl, nullptr);
  EXPECT_EQ(apl->size, 2u);
}

TEST(EepromMap, RowsFromEndsAtItsTable) {
  const CEepromMap map;
  EXPECT_EQ(map.RowsFrom(map.Find(0x0400)).size(), 12u);
  EXPECT_EQ(map.RowsFrom(map.Find(0x900C)).size(), 4u);
  // 0x017F is the parameter table's last row, so only that row remains.
  EXPECT_EQ(map.RowsFrom(map.Find(0x017F)).size(), 1u);
  EXPECT_TRUE(map.RowsFrom(nullptr).empty());
  const RegisterItem stray{0, 2};
  EXPECT_TRUE(map.RowsFrom(&stray).empty());
}

TEST(EepromMap, EveryParameterBlockStartsAndEndsOnAnItem) {
  const CEepromMap map;
  const CCommand command;
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < command.GetRequestCount(6); ++i) {
    const std::uint32_t start = command.GetAddress(6, i);
    const std::uint32_t bytes = command.GetByteCount(6, i);
    EXPECT_EQ(start, next);
    const RegisterItem* item = map.Find(start);
    ASSERT_NE(item, nullptr) << "block " << i;
    std::uint32_t used = 0;
    for (const RegisterItem& row : map.RowsFrom(item)) {
      // Stops once the block's bytes are used; an item straddling the block's end leaves used
      // above bytes.
      if (used >= bytes) break;
      used += row.size;
    }
    EXPECT_EQ(used, bytes) << "block " << i;
    next = start + bytes / 2;
  }
  EXPECT_EQ(next, 0x180u);
}

}  // namespace
