// The progress window: percentages, its texts and its keys.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "operations/CDlgPrgress.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// percent is the value expected both from Percentage and on the window.
struct PercentCase {
  int total;
  int index;
  int attempt;
  int percent;
};

TEST(ProgressTest, PercentagesByTable) {
  // For example, 12 of 25 gives 48, and one item at attempts 0, 1, 2 gives 0, 33, 67; a total of 0
  // or below gives 0, and an index past the total gives 100.
  const PercentCase cases[] = {
      {25, 12, 0, 48}, {25, 24, 2, 99}, {25, 25, 0, 100}, {1, 0, 0, 0},  {1, 0, 1, 33},
      {1, 0, 2, 67},   {64, 63, 2, 99}, {0, 0, 0, 0},     {-5, 1, 1, 0}, {2, 9, 0, 100},
  };
  CDlgPrgress window;
  window.CreatePopup(nullptr);
  // One window is reused for every case, so the label and the bar must follow each new total and
  // index rather than the first.
  for (const PercentCase& c : cases) {
    EXPECT_EQ(CDlgPrgress::Percentage(c.index, c.attempt, c.total), c.percent)
        << c.index << "/" << c.attempt << " of " << c.total;
    window.SetTotal(c.total);
    window.SetProgress(c.index, c.attempt);
    EXPECT_EQ(window.GetItemText(CDlgPrgress::kIdPercent), std::to_string(c.percent) + "%");
    EXPECT_EQ(window.ItemAs<QProgressBar>(CDlgPrgress::kIdBar)->value(), c.percent);
  }
}

TEST(ProgressTest, TextsAndKeys) {
  StringTable::SetLanguage(Language::Japanese);
  CDlgPrgress window;
  window.CreatePopup(nullptr);
  // The Japanese texts are compared with the string table's entries, not with literals.
  EXPECT_EQ(window.GetItemText(CDlgPrgress::kIdCancel), StringTable::Load(610, Language::Japanese));
  EXPECT_EQ(window.GetWindowText(), StringTable::Load(611, Language::Japanese));
  StringTable::SetLanguage(Language::English);
  // A second window, made after the switch back to English, shows its caption from the English
  // table.
  CDlgPrgress english;
  english.CreatePopup(nullptr);
  EXPECT_EQ(english.GetWindowText(), "Progress");
  window.SetText("Verifying.");
  EXPECT_EQ(window.GetItemText(CDlgPrgress::kIdText), "Verifying.");
  window.show();
  QTest::keyClick(window.ItemAs<QPushButton>(CDlgPrgress::kIdCancel), Qt::Key_Escape);
  QTest::keyClick(window.ItemAs<QPushButton>(CDlgPrgress::kIdCancel), Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());  // neither key closes or cancels
}

}  // namespace
