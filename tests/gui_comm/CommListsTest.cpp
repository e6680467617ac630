/*
 * Checks the list rules of CCommLists and the pair order of CCommScan against a FakeComboList,
 * with no window involved. Each list test fills a fresh fake, then reads back its items and the
 * edit text that the selection left there. A value that is missing from a list therefore shows up
 * as the first item being shown. The scan test uses plain TEST and does not go through the
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/CCommLists.h"
#include "operations/CCommScan.h"
#include "platform/StringTable.h"
#include "tests/gui_comm/FakeComboList.h"

namespace {

class CommListsTest : public ::testing::Test {
 protected:
  // A test that switches to Japanese leaves that language set, so resetting it here keeps the
  // English texts expected by every test independent of test order.
  void SetUp() override { StringTable::SetLanguage(Language::English); }
};

TEST_F(CommListsTest, BaudListHoldsTheSixRatesAndSelectsTheGivenOneElseTheFirst) {
  // Neither 1200 nor 0 is among the six rates, so both fall back to the first rate, 9600.
  struct Case {
    int baud;
    std::string shown;
  } cases[] = {{38400, "38400"}, {230400, "230400"}, {1200, "9600"}, {0, "9600"}};
  for (const Case& c : cases) {
    FakeComboList list;
    // This leftover item shows that FillBaud empties the list first, because the expected items
    // below do not contain "stale".
    list.AddString("stale");
    CCommLists::FillBaud(list, c.baud);
    EXPECT_EQ(list.items, (std::vector<std::string>{"9600", "19200", "38400", "57600", "115200", "230400"}));
    EXPECT_EQ(list.GetWindowText(), c.shown) << c.baud;
  }
}

TEST_F(CommListsTest, IdListRunsFromFirstToLastAndSelectsTheGivenIdElseTheFirst) {
  // An ID of 0 lies below the range 1 to 32 and 40 lies above it, so both fall back to "1".
  struct Case {
    int id;
    std::string shown;
  } cases[] = {{1, "1"}, {32, "32"}, {0, "1"}, {40, "1"}};
  for (const Case& c : cases) {
    FakeComboList list;
    CCommLists::FillIds(list, c.id, 1, 32);
    ASSERT_EQ(list.GetCount(), 32);
    EXPECT_EQ(list.items.front(), "1");
    EXPECT_EQ(list.items.back(), "32");
    EXPECT_EQ(list.GetWindowText(), c.shown) << c.id;
  }
  FakeComboList none;
  // A first ID of 5 above a last ID of 4 gives an empty range, so no items are added.
  CCommLists::FillIds(none, 1, 5, 4);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(CommListsTest, PortListKeepsTheMapOrderAndShowsNotAvailableWhenEmpty) {
  FakeComboList list;
  // The ports keep the order they are given in, and port 3 selects the item "COM3".
  CCommLists::FillPorts(list, {"COM1", "COM3", "COM12"}, 3);
  EXPECT_EQ(list.items, (std::vector<std::string>{"COM1", "COM3", "COM12"}));
  EXPECT_EQ(list.GetWindowText(), "COM3");
  // Port 7 is not in this list, so the first port is selected.
  CCommLists::FillPorts(list, {"COM1", "COM3"}, 7);
  EXPECT_EQ(list.GetWindowText(), "COM1");
  // An empty map yields the single "Not Available" item, which is selected at index 0.
  CCommLists::FillPorts(list, {}, 3);
  EXPECT_EQ(list.items, (std::vector<std::string>{"Not Available"}));
  EXPECT_EQ(list.GetCurSel(), 0);
}

TEST_F(CommListsTest, TypedTextSelectsTheEqualItemElseTheFirst) {
  // The texts "12345" and "" match no rate and fall back to 9600, even though 57600 was selected
  // before the typing.
  struct Case {
    std::string typed;
    std::string shown;
  } cases[] = {{"38400", "38400"}, {"12345", "9600"}, {"", "9600"}, {"9600", "9600"}};
  for (const Case& c : cases) {
    FakeComboList list;
    CCommLists::FillBaud(list, 57600);
    list.typed = c.typed;
    CCommLists::SelectText(list);
    EXPECT_EQ(list.GetWindowText(), c.shown) << c.typed;
  }
}

TEST_F(CommListsTest, PortNumberComesFromTheTextAfterComWithoutReadingPastShortTexts) {
  // Texts shorter than "COM", or with no digits after it, give 0. A number too large for int gives
  // 2147483647, the largest int.
  struct Case {
    std::string text;
    int port;
  } cases[] = {{"COM7", 7},       {"COM12", 12}, {"Not Available", 0}, {"", 0},
               {"CO", 0},         {"COM", 0},    {"comX", 0},          {"COM99999999999999", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(CCommLists::PortNumberOf(c.text), c.port) << c.text;
}

TEST_F(CommListsTest, NotAvailableIsRecognisedInJapaneseToo) {
  // The Japanese text of the empty-map item must also give port 0.
  StringTable::SetLanguage(Language::Japanese);
  FakeComboList list;
  CCommLists::FillPorts(list, {}, 3);
  EXPECT_EQ(CCommLists::PortNumberOf(list.GetWindowText()), 0);
}

TEST(CommScanTest, ScanVariesTheBaudRateFastestAndEndsAfterTheLastPair) {
  CCommScan scan;
  // The starting pair (0, 0) is recorded before the loop, because each Next that returns 0 has
  // already moved on; 32 IDs times 6 rates makes 192 pairs.
  std::vector<std::pair<int, int>> seen{{0, 0}};
  while (scan.Next(32, 6) == 0) seen.emplace_back(scan.IdIndex(), scan.BaudIndex());
  ASSERT_EQ(seen.size(), 192u);
  EXPECT_EQ(seen[1], std::make_pair(0, 1));
  EXPECT_EQ(seen[5], std::make_pair(0, 5));
  // After baud index 5, the baud index wraps to 0 and the ID index steps to 1.
  EXPECT_EQ(seen[6], std::make_pair(1, 0));
  EXPECT_EQ(seen.back(), std::make_pair(31, 5));
  // Position counts from 1: ID index 31 times 6, plus baud index 5, plus 1, gives 192, and after
  // Reset the pair (0, 0) gives 1.
  EXPECT_EQ(scan.Position(6), 192);
  EXPECT_EQ(scan.Next(32, 6), 1);  // stays at the last pair
  EXPECT_EQ(scan.Position(6), 192);
  scan.Reset();
  EXPECT_EQ(scan.Position(6), 1);
}

}  // namespace
