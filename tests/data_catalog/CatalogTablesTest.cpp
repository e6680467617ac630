/*
 * Checks CDfnSeries's static catalogue tables. There are five item kinds, each with a count, items
 * carrying codes and a position, and a list slot. Labels come from StringTable in the current
 * language. Series and size pairs select which items of kinds 2 to 4 apply. Find functions look
 * entries up by label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CDfnSeries.h"
#include "platform/StringTable.h"

namespace {

class CatalogTables : public ::testing::Test {
 protected:
  // Labels depend on the language, so each test starts from English. The Japanese test switches
  // and restores it.
  void SetUp() override { StringTable::SetLanguage(Language::English); }
};

// Copies the first count entries of a list into a vector so lists compare as wholes.
std::vector<uint32_t> Items(const CatalogItemList& list) { return {list.items, list.items + list.count}; }

TEST_F(CatalogTables, KindsHaveTheirCountsAndLists) {
  struct Case {
    int kind;
    uint32_t items;
    int list;
    const char* firstLabel;
  } cases[] = {
      {0, 20, CatalogKind::kNoList, "QAVM"},      {1, 14, CatalogKind::kNoList, "6"},
      {2, 13, CatalogKind::kMountingList, "Unknown"}, {3, 28, CatalogKind::kLeadList, "Unknown"},
      {4, 57, CatalogKind::kStrokeList, "Unknown"},
  };
  uint32_t total = 0;
  for (const Case& c : cases) {
    const CatalogKind kind = CDfnSeries::GetKindInfo(c.kind);
    EXPECT_EQ(kind.itemCount, c.items) << c.kind;
    EXPECT_EQ(kind.listPosition, c.list) << c.kind;
    EXPECT_EQ(CDfnSeries::GetItemLabel(c.kind, 0), c.firstLabel) << c.kind;
    total += kind.itemCount;
  }
  // 20 + 14 + 13 + 28 + 57 = 132 items over the five kinds.
  EXPECT_EQ(total, 132u);
  // A kind past the five has no items, and an index past a kind's count has an empty label.
  EXPECT_EQ(CDfnSeries::GetKindInfo(5).itemCount, 0u);
  EXPECT_EQ(CDfnSeries::GetItemLabel(1, 14), "");
}

TEST_F(CatalogTables, EveryLabelIsInTheStringTable) {
  for (int kind = 0; kind < 5; ++kind) {
    const CatalogKind info = CDfnSeries::GetKindInfo(kind);
    for (uint32_t k = 0; k < info.itemCount; ++k) {
      EXPECT_FALSE(CDfnSeries::GetItemLabel(kind, static_cast<int>(k)).empty()) << kind << "/" << k;
      // Each item carries one to five codes.
      EXPECT_GE(info.firstItem[k].codeCount, 1u);
      EXPECT_LE(info.firstItem[k].codeCount, 5u);
    }
  }
}

// A code can be the empty string, as for "310 Degree". Positions differ within one kind, e.g. 1
// for mounting "Unknown" but 4 for "Symmetry".
TEST_F(CatalogTables, ItemsCarryLabelsCodesAndPositions) {
  struct Case {
    int kind, index;
    const char* label;
    std::vector<std::string> codes;
    uint32_t position;
  } cases[] = {
      {0, 1, "QAVT(W)", {"QAVT", "QAVTW"}, 0},
      {0, 15, "QAB(W)", {"QAB", "QABW"}, 0},
      {0, 16, "QAT", {"QAT"}, 0},
      {1, 13, "50", {"50"}, 0},
      {2, 9, "Symmetry", {"-X3"}, 4},
      {2, 10, "Unknown", {"M", "L"}, 1},
      {2, 12, "D(Straight)", {"MD", "LD"}, 1},
      {3, 21, "K", {"K3"}, 2},
      {3, 24, "K(7.5)", {"K"}, 2},
      {3, 27, "T(48)", {"LT", "MT"}, 2},
      {4, 21, "100", {"-100"}, 3},
      {4, 52, "2000", {"-2000"}, 3},
      {4, 55, "310 Degree", {""}, 3},
      {4, 56, "360 Degree", {"-1"}, 3},
  };
  for (const Case& c : cases) {
    const CatalogItem& item = CDfnSeries::GetKindInfo(c.kind).firstItem[c.index];
    EXPECT_EQ(CDfnSeries::GetItemLabel(c.kind, c.index), c.label);
    ASSERT_EQ(item.codeCount, c.codes.size()) << c.label;
    for (size_t k = 0; k < c.codes.size(); ++k) EXPECT_EQ(item.codes[k], c.codes[k]) << c.label;
    EXPECT_EQ(item.position, c.position) << c.label;
  }
}

TEST_F(CatalogTables, CombinationsCoverEveryPairOnce) {
  int rows = 0;
  // The 20 series own 77 series and size rows in all. A series index of 20 has none.
  for (int series = 0; series < 20; ++series) rows += static_cast<int>(CDfnSeries::GetSizesOfSeries(series).count);
  EXPECT_EQ(rows, 77);
  EXPECT_EQ(CDfnSeries::GetSizesOfSeries(20).count, 0u);
  EXPECT_EQ(Items(CDfnSeries::GetSizesOfSeries(6)), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 11, 12}));
}

// Kind 1's list ignores the size text ("anything"), and list order follows the table rather than
// item numbers (0, 56, 55, 54, 53). An unknown pair, or kind 0 with no list, gives an empty list.
TEST_F(CatalogTables, ListsMatchTheCatalogue) {
  struct Case {
    int kind;
    const char* series;
    const char* size;
    std::vector<uint32_t> items;
  } cases[] = {
      {2, "QAOC", "25", {10, 11, 12}},
      {1, "QAKR", "anything", {2, 3, 6, 7, 11, 12}},
      {3, "QAVT(W)", "32", {0, 13, 3, 7}},
      {4, "QAVT(W)", "40", {0, 17, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 42, 44}},
      {4, "QADWX", "32", {0, 17, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 36, 38, 40, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52}},
      {4, "QAB(W)", "50", {0, 56, 55, 54, 53}},
      {3, "QAB(W)", "50", {0, 17, 24}},
      {2, "QAO", "40", {0, 5, 3, 2, 4}},
      {4, "QAKP", "40", {0, 13}},
      {2, "QAKD", "16", {}},
      {0, "QAVM", "16", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Items(CDfnSeries::GetItemList(c.kind, c.series, c.size)), c.items) << c.kind << " " << c.series << " " << c.size;
}

TEST_F(CatalogTables, FindsByLabel) {
  // A miss returns the count: 20 series, so "QAVT" gives 20. FindCombination instead returns 0 for
  // a missing pair, the same as the first pair QAVM/16.
  EXPECT_EQ(CDfnSeries::FindSeries("QAVM"), 0);
  EXPECT_EQ(CDfnSeries::FindSeries("QAT"), 16);
  EXPECT_EQ(CDfnSeries::FindSeries("QAOC"), 19);
  EXPECT_EQ(CDfnSeries::FindSeries("QAVT"), 20);  // a code, not a label
  EXPECT_EQ(CDfnSeries::FindSize("10L"), 3);
  EXPECT_EQ(CDfnSeries::FindSize("12"), 14);
  EXPECT_EQ(CDfnSeries::FindCombination("QAVM", "16"), 0);
  EXPECT_EQ(CDfnSeries::FindCombination("QAG", "25"), 45);
  EXPECT_EQ(CDfnSeries::FindCombination("QAOC", "40"), 76);
  EXPECT_EQ(CDfnSeries::FindCombination("QAKD", "16"), 0);  // no such pair
}

// A family comes from a series label or code alike, "QATW" keeps its own family, and an unknown
// series gives "". FindFamily matches case-sensitively, so a miss returns 9, the family count.
// Only controller index 0 exists, and GetCtrlCode needs the pattern text exactly.
TEST_F(CatalogTables, FamiliesAndControllers) {
  const struct {
    const char* series;
    const char* family;
  } cases[] = {{"QAVT(W)", "QAV"}, {"QAVT", "QAV"}, {"QAVTW", "QAV"}, {"QAOC", "QAO"}, {"QATW", "QATW"},
               {"QABW", "QAB"},   {"QADWX", "QAD"}, {"QAX", ""},      {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(CDfnSeries::GetFamilyOfSeries(c.series), c.family) << c.series;
  EXPECT_EQ(CDfnSeries::FindFamily("QAV"), 0);
  EXPECT_EQ(CDfnSeries::FindFamily("QAO"), 8);
  EXPECT_EQ(CDfnSeries::FindFamily("qav"), 9);
  EXPECT_EQ(CDfnSeries::GetFamilyName(7), "QATW");
  EXPECT_EQ(CDfnSeries::GetFamilyName(9), "");
  EXPECT_EQ(CDfnSeries::GetFamilyName(-1), "");
  EXPECT_EQ(CDfnSeries::GetCtrlPattern(0), "VMQ*1*");
  EXPECT_EQ(CDfnSeries::GetCtrlPattern(1), "");
  EXPECT_EQ(CDfnSeries::GetCtrlCodeAt(0), "VMQ9");
  EXPECT_EQ(CDfnSeries::GetCtrlCodeAt(1), "");
  EXPECT_EQ(CDfnSeries::GetCtrlCode("VMQ*1*"), "VMQ9");
  EXPECT_EQ(CDfnSeries::GetCtrlCode("VMQ213"), "");  // the stars are plain text
}

// Lists are built by comparing labels in the current language, so Japanese still yields the right
// items. FindSize("25") gives 8 in either language.
TEST_F(CatalogTables, LabelsCompareInTheUserLanguage) {
  StringTable::SetLanguage(Language::Japanese);
  EXPECT_EQ(CDfnSeries::GetItemLabel(2, 0), "不明");
  EXPECT_EQ(Items(CDfnSeries::GetItemList(3, "QAVT(W)", "25")), (std::vector<uint32_t>{0, 12, 2, 6}));
  EXPECT_EQ(CDfnSeries::FindSize("25"), 8);
  StringTable::SetLanguage(Language::English);
}

// Add refuses a 32nd entry and leaves the count at 31.
TEST(CatalogItemList, HoldsAtMost31Entries) {
  CatalogItemList list;
  for (uint32_t k = 0; k < 31; ++k) EXPECT_TRUE(list.Add(k));
  EXPECT_FALSE(list.Add(31));
  EXPECT_EQ(list.count, 31u);
  EXPECT_EQ(list.items[30], 30u);
}

}  // namespace
