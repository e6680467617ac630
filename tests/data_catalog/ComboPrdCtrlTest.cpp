/*
 * Tests the linked product lists of CComboPrdCtrl. A visible series box sits beside hidden boxes
 * that each hold a kind's full list and are tied by Init to a visible PlainComboList, with kinds 1
 * to 4 for size, mounting, lead and stroke. Each refresh copies the operator's choice into the
 * hidden box, then refills the partner from the current series and size texts. A choice the new
 * pair lacks falls back to the first entry, otherwise it is kept by text and position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlainComboList.h"
#include "platform/StringTable.h"
#include "shell/CComboPrdCtrl.h"

namespace {

// The product part of the actuator selection: the series list, four visible
// partner lists and their hidden linked lists.
class LinkedLists : public ::testing::Test {
 protected:
  void SetUp() override {
    StringTable::SetLanguage(Language::English);
    series.Init(nullptr, 0);
    hiddenStroke.Init(&stroke, 4);
    hiddenLead.Init(&lead, 3);
    hiddenMounting.Init(&mounting, 2);
    hiddenSize.Init(&size, 1);
    Refresh();
  }

  void Refresh() {
    // Size is refilled first, so the later lists read the size text as it stands after refilling.
    for (CComboPrdCtrl* hidden : {&hiddenSize, &hiddenLead, &hiddenMounting, &hiddenStroke}) {
      // Takes the partner's current choice into the hidden box before the partner is refilled.
      hidden->SyncToPartner();
      hidden->RefillPartner(series.GetWindowText(), size.GetWindowText());
    }
  }

  // The operator picks an entry by its text.
  void Choose(IComboList& list, const std::string& text) {
    // A start of -1 searches the whole list.
    const int index = list.FindStringExact(-1, text);
    ASSERT_GE(index, 0) << text;
    list.SetCurSel(index);
    Refresh();
  }

  CComboPrdCtrl series, hiddenSize, hiddenMounting, hiddenLead, hiddenStroke;
  PlainComboList size, mounting, lead, stroke;
};

TEST_F(LinkedLists, InitListsEveryLabelOfTheKindInTableOrder) {
  EXPECT_EQ(series.GetCount(), 20);
  EXPECT_EQ(series.GetWindowText(), "QAVM");
  EXPECT_EQ(hiddenLead.GetCount(), 28);
  EXPECT_EQ(hiddenLead.GetLBText(19), "K");
  EXPECT_EQ(hiddenLead.GetLBText(21), "K");
  EXPECT_EQ(hiddenStroke.GetCount(), 57);
  EXPECT_EQ(size.Entries(), (std::vector<std::string>{"16", "25", "32"}));
  EXPECT_EQ(lead.Entries(), (std::vector<std::string>{"Unknown", "T(48)"}));
  EXPECT_EQ(mounting.Entries(), (std::vector<std::string>{"Unknown", "-"}));
}

// "A(12)" is not listed for QAVT(W)/32, so the lead falls back to index 0, "Unknown", in both
// boxes.
TEST_F(LinkedLists, AChoiceThatTheNewPairLacksFallsBackToUnknown) {
  Choose(series, "QAVT(W)");
  Choose(size, "25");
  Choose(lead, "A(12)");
  EXPECT_EQ(hiddenLead.GetWindowText(), "A(12)");
  Choose(size, "32");
  EXPECT_EQ(lead.Entries(), (std::vector<std::string>{"Unknown", "H(24)", "A(16)", "B(8)"}));
  EXPECT_EQ(lead.GetCurSel(), 0);
  EXPECT_EQ(hiddenLead.GetWindowText(), "Unknown");
}

// The same label is kept across series although its index moves from 3 to 1.
TEST_F(LinkedLists, AChoiceKeptByTextMovesToItsNewPosition) {
  Choose(series, "QAO");
  Choose(size, "16");
  Choose(mounting, "L(Left)");
  EXPECT_EQ(mounting.GetCurSel(), 3);
  Choose(series, "QAT");
  EXPECT_EQ(size.GetWindowText(), "16");
  EXPECT_EQ(mounting.GetWindowText(), "L(Left)");
  EXPECT_EQ(mounting.GetCurSel(), 1);
}

// Sizes have no "Unknown", so a size the new series lacks ("20" under QAIT) falls back to the
// first size, "6".
TEST_F(LinkedLists, SizesFollowTheSeries) {
  const struct {
    const char* size;
    const char* after;
  } cases[] = {{"10", "10"}, {"20", "6"}};
  for (const auto& c : cases) {
    Choose(series, "QAKR");
    EXPECT_EQ(size.Entries(), (std::vector<std::string>{"10", "10L", "20", "20L", "32", "40"}));
    Choose(size, c.size);
    Choose(series, "QAIT");
    EXPECT_EQ(size.Entries(), (std::vector<std::string>{"6", "10", "10L"}));
    EXPECT_EQ(size.GetWindowText(), c.after) << c.size;
    EXPECT_EQ(hiddenSize.GetWindowText(), c.after) << c.size;
  }
}

// Two lead items share the label "K" at hidden indexes 19 and 21. The choice follows the item by
// position, not by its first match.
TEST_F(LinkedLists, EqualLabelsAreToldApartByPosition) {
  Choose(series, "QAKD");
  Choose(size, "10");
  EXPECT_EQ(lead.Entries(), (std::vector<std::string>{"Unknown", "K"}));  // the "K" coded K2
  Choose(lead, "K");
  Choose(series, "QAKR");
  EXPECT_EQ(lead.Entries(), (std::vector<std::string>{"Unknown", "K"}));  // the "K" coded K3
  EXPECT_EQ(lead.GetCurSel(), 1);
}

// With no partner, syncing and refilling leave the box's choice alone. It still holds kind 1's 14
// entries.
TEST(ComboPrdCtrl, WithoutPartnerNothingIsRefilled) {
  StringTable::SetLanguage(Language::English);
  CComboPrdCtrl box;
  box.Init(nullptr, 1);
  box.SetCurSel(3);
  box.SyncToPartner();
  box.RefillPartner("QAVM", "16");
  EXPECT_EQ(box.GetCurSel(), 3);
  EXPECT_EQ(box.GetCount(), 14);
}

}  // namespace
