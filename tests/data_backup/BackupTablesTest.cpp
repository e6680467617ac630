/*
 * Checks CBackupFile's constant text tables and its parameter layout against the register map. One
 * test pins the row counts, the width limit and chosen rows of the five numbered tables. A second
 * walks the layout rows alongside CEepromMap::ParamTable and tallies the (type, size) pairs. A
 * third pairs, in order, each layout row that is not a unit-name part with a row of table 3. The
 * last finds label rows by their text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "data/CBackupFile.h"
#include "link/CEepromMap.h"

TEST(BackupTables, RowCountsAndWidths) {
  const CBackupFile tables;
  // Tables are numbered from 1, so counts[t - 1] holds the row count of table t; for example,
  // table 3 has 458 rows.
  const int counts[] = {3, 16, 458, 2, 12};
  for (int t = 1; t <= 5; ++t) {
    EXPECT_EQ(tables.GetRowCount(t), counts[t - 1]) << "table " << t;
    for (int r = 0; r < tables.GetRowCount(t); ++r) {
      EXPECT_LE(std::strlen(tables.GetRow(t, r)), 44u) << "table " << t << " row " << r;
    }
  }
  // Table numbers outside 1..5 report zero rows.
  EXPECT_EQ(tables.GetRowCount(0), 0);
  EXPECT_EQ(tables.GetRowCount(6), 0);
  // Table 3 has rows 0..457, so row 458 is one past its end, and it reads as an empty string.
  EXPECT_STREQ(tables.GetRow(3, 458), "");
  EXPECT_STREQ(tables.GetRow(1, 0), "BackupDataV[BKVER],[SVNO],[APLNO],[BKDATE]");
  EXPECT_STREQ(tables.GetRow(1, 2), "D000e,Unit name=,%s");
  EXPECT_STREQ(tables.GetRow(4, 0), "\r\n");
  EXPECT_STREQ(tables.GetRow(4, 1), "StepData");
  EXPECT_STREQ(tables.GetRow(2, 0), "[<<<基本パラメータ>>>]");
  EXPECT_STREQ(tables.GetRow(2, 8), "[<<<BK領域 基本パラメータ>>>]");
  for (int c = 0; c < 12; ++c) EXPECT_STREQ(tables.GetRow(5, c), "%.0f");
}

// The layout is the register map's parameter table with the value types.
TEST(BackupTables, LayoutFollowsTheRegisterMap) {
  const auto items = CEepromMap::ParamTable();
  // There are 461 register items; the loop expects every layout row from index 461 on to have size
  // 0.
  ASSERT_EQ(items.size(), 461u);
  std::map<std::pair<uint32_t, uint32_t>, int> counts;  // (type, size) -> rows
  uint32_t total = 0;
  uint32_t lastRegister = 0xFFFFFFFF;
  for (int r = 0; r < CBackupFile::kLayoutRows; ++r) {
    const BackupLayoutRow& row = CBackupFile::GetLayoutRow(r);
    if (r >= 461) {
      EXPECT_EQ(row.size, 0u) << r;
      continue;
    }
    const RegisterItem& item = items[r];
    EXPECT_EQ(row.size, item.size) << r;
    // Items at addresses 0x0E through 0x14 carry the unit name. Only the item at 0x0E keeps its
    // register in the layout row; the others hold register 0.
    const bool unitName = item.address >= 0x0E && item.address <= 0x14;
    const uint32_t wantedRegister = unitName && item.address != 0x0E ? 0 : item.address;
    EXPECT_EQ(static_cast<uint32_t>(row.reg), wantedRegister) << r;
    // An item at the same address as the one before it is that register's second byte, so it is
    // marked byte 1. For example, two items in a row at 0x0C give byte 0, then byte 1.
    EXPECT_EQ(row.byte, item.address == lastRegister ? 1u : 0u) << r;
    lastRegister = item.address;
    ++counts[{row.type, row.size}];
    total += row.size;
  }
  // The item sizes add up to 768 bytes, the length of the parameter image compared in the other
  // tests.
  EXPECT_EQ(total, 768u);
  // The counts add up to 42+155+36+192+32+3+1 = 461 rows. Their bytes add up to
  // 42+310+144+192+64+12+4 = 768.
  const std::map<std::pair<uint32_t, uint32_t>, int> expected = {
      {{0, 1}, 42}, {{0, 2}, 155}, {{0, 4}, 36}, {{1, 1}, 192}, {{1, 2}, 32}, {{2, 4}, 3}, {{3, 4}, 1}};
  EXPECT_EQ(counts, expected);
}

// Layout rows of type 0, 1 and 3 meet the template rows one to one, and each
// template row names the register (or the empty field of a second byte).
TEST(BackupTables, TemplateRowsMatchTheLayout) {
  const CBackupFile tables;
  // r walks the layout and t walks table 3. t moves on only for rows that are not unit-name parts,
  // so 461 layout rows meet 458 template rows.
  int t = 0;
  for (int r = 0; r < 461; ++r) {
    const BackupLayoutRow& row = CBackupFile::GetLayoutRow(r);
    if (row.type == kBackupUnitNamePart) continue;
    ASSERT_LT(t, 458);
    const std::string text = tables.GetRow(3, t++);
    char field[8];
    // The field is "D" followed by the register as four lowercase hex digits. The unit name's end
    // row is named by 0x0E, so it gives "D000e", which fits the 8-byte buffer with its terminator.
    std::snprintf(field, sizeof(field), "D%04x", row.type == kBackupUnitNameEnd ? 0x0E : row.reg);
    // A second-byte row starts with an empty field, as in ",Para protect=,%.0f".
    const std::string wanted = row.byte ? std::string() : std::string(field);
    EXPECT_EQ(text.substr(0, text.find(',')), wanted) << text;
    // The unit-name text is formatted with %s; every other value uses %.0f.
    const char* format = row.type == kBackupUnitNameEnd ? ",%s" : ",%.0f";
    EXPECT_EQ(text.substr(text.rfind(',')), format) << text;
  }
  EXPECT_EQ(t, 458);
  EXPECT_EQ(CBackupFile::GetStepLayoutRow(11).size, 4u);
  EXPECT_EQ(CBackupFile::GetStepColumnOffset(9), 10);
}

// Labels at the turning points of the table.
TEST(BackupTables, Labels) {
  const CBackupFile tables;
  std::map<std::string, int> rowOf;
  // Maps each row's text to its index; if a text appears twice, the map keeps the later index.
  for (int t = 0; t < 458; ++t) rowOf[tables.GetRow(3, t)] = t;
  const char* const rows[] = {
      "D0000,Controller ID=,%.0f", ",IO patern=,%.0f", "D0002,Stroke(+),%.0f",
      "D0004,Stroke(-),%.0f", ",Para protect=,%.0f", ",0013=,%.0f", "D000e,Unit name=,%s",
      "D001f,Undefined parameter 12=,%.0f", ",0058=,%.0f", "D0028,0061=,%.0f", "D002f,0068=,%.0f",
      "D003b,Maker Setting 301=,%.0f", "D003f,Maker Setting 305=,%.0f", ",0156=,%.0f",
      "D0044,Maker Setting 001=,%.0f", "D0051,Maker Setting 011=,%.0f", ",Silent INT=,%.0f",
      "D0057,0179=,%.0f", "D005f,Posi Force Def=,%.0f", "D0066,Data RST PARA3=,%.0f",
      ",TB setting=,%.0f", "D006a,0215=,%.0f", "D006f,0220=,%.0f", "D0075,Maker Setting 018=,%.0f",
      "D0076,Maker Setting 019=,%.0f", ",0258=,%.0f", "D007f,0265=,%.0f",
      ",Maker Setting 025=,%.0f", "D008b,Maker Setting 035=,%.0f", "D008e,Unit No.,%.0f",
      "D0094,Maker Setting 040,%.0f", "D009d,Maker Setting 049=,%.0f",
      "D00a0,Maker Setting 050=,%.0f", "D00be,Maker Setting 065=,%.0f",
      "D00c5,Maker Setting 317=,%.0f", "D00c6,0353=,%.0f", "D00ff,0410=,%.0f",
      "D0100,IN1 func(P1M0)=,%.0f", ",IN2 func(P1M0)=,%.0f", "D0108,OUT1 func(P1M0)=,%.0f",
      "D0110,IN1 func(P1M1)=,%.0f", "D015f,OUT15 func(P3M1)=,%.0f", ",OUT16 func(P3M1)=,%.0f",
      "D0160,0692=0,%.0f", "D017f,0723=0,%.0f"};
  for (const char* row : rows) EXPECT_TRUE(rowOf.count(row)) << row;
  // The unit-name row stands at index 14 of table 3.
  EXPECT_EQ(rowOf["D000e,Unit name=,%s"], 14);
  // The rows from register 0x100 on are the last 224 of 458, so the first of them is row 234.
  EXPECT_EQ(rowOf["D0100,IN1 func(P1M0)=,%.0f"], 458 - 224);
  EXPECT_STREQ(tables.GetRow(3, 457), "D017f,0723=0,%.0f");
}
