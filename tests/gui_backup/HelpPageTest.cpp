// The Help page: its texts and version, the layout of its buttons, the SV
// number reading against the simulated controller and what it reports to the
// Function page, and its keys.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>

#include "shell/CDlgMain.h"
#include "shell/CPageHelp.h"
#include "tests/gui_backup/BackupFixture.h"

namespace {

constexpr int kSvRegister = 0x900C;

class HelpPageTest : public BackupFixture {
 protected:
  void SetUp() override {
    BackupFixture::SetUp();
    main_ = std::make_unique<CDlgMain>();  // routes the registered messages from here on
    main_->InitTabs();
  }
  void TearDown() override {
    // The dialog and its pages are destroyed before the base fixture tears down, the reverse of
    // the order SetUp built them in.
    main_.reset();
    BackupFixture::TearDown();
  }

  CPageHelp& Page() { return main_->PageHelp(); }
  int FunctionPageSvNo() { return main_->PageFunc().GetSvNo(); }

  // Read SV number, then waits until the reading has ended.
  bool Read() {
    Click(Page(), CPageHelp::kIdReadSvNo);
    return WaitUntil([&] { return !Page().GetModbus(); }, 5000);
  }

  std::unique_ptr<CDlgMain> main_;
};

// A page is built anew for each language, after the language is set, and the six texts are
// compared in the order of the ids listed.
TEST_F(HelpPageTest, TextsAndVersionComeFromTheStringTableInBothLanguages) {
  struct Case {
    Language language;
    std::vector<std::string> texts;  // 1062, 1063, 1064, 1033, 1065, 1036
  };
  const Case cases[] = {
      {Language::English,
       {"Software Version", "Referred data Ver.", "Controller SV number", "Read SV number", "Update the data file",
        "Update"}},
      {Language::Japanese,
       {"ソフトウェアバージョン", "参照データ Ver.", "コントローラ SV番号", "SV番号読出し", "データファイルの更新", "更新"}},
  };
  for (const Case& c : cases) {
    StringTable::SetLanguage(c.language);
    CPageHelp page;
    page.CreatePopup(nullptr);
    std::vector<std::string> shown;
    for (int id : {1062, 1063, 1064, 1033, 1065, 1036}) shown.push_back(page.GetItemText(id));
    EXPECT_EQ(shown, c.texts);
    EXPECT_EQ(page.GetItemText(CPageHelp::kIdVersion), "Ver.3.00");
    EXPECT_EQ(page.GetItemText(CPageHelp::kIdSvNo), "---");
    EXPECT_FALSE(page.IsItemShown(1063));  // outside the page's visible area
    EXPECT_FALSE(page.IsItemShown(1037));
  }
}

// The two buttons keep the template's 95 units, centred in their frames,
// whatever room the tab gives the page.
TEST_F(HelpPageTest, ButtonsKeepTheirWidthCentredInTheirFrames) {
  // The dialog is made larger than the template needs, so a button stretched with its frame would
  // fail the width check.
  main_->resize(900, 700);
  main_->show();
  // Selects the Help tab and calls the change handler itself, then waits until the page is
  // actually shown before measuring.
  main_->Tab().SelectTab(2);
  main_->OnTcnSelchangeTab(nullptr, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Page().isVisible(); }));
  const struct {
    int button;
    int frame;
  } pairs[] = {{CPageHelp::kIdReadSvNo, 1064}, {CPageHelp::kIdUpdate, 1065}};
  for (const auto& pair : pairs) {
    const QRect button = Page().Item(pair.button)->geometry();
    const QRect frame = Page().Item(pair.frame)->geometry();
    EXPECT_EQ(button.width(), 143) << pair.button;  // 95 dialog units
    // Up to 2 pixels off centre are allowed for rounding of the dialog-unit conversion.
    EXPECT_LE(std::abs(button.center().x() - frame.center().x()), 2) << pair.button;
    EXPECT_TRUE(frame.contains(button)) << pair.button;
  }
}

TEST_F(HelpPageTest, ReadingShowsTheSvNumberAndReportsItToTheFunctionPage) {
  struct Case {
    std::uint16_t reg;
    const char* text;
  };
  // The register holds hundredths: 0x012C is 300 and shows as "SV 3.00", 0x0078 is 120 and shows
  // as "SV 1.20", and 0xFFFF is 65535 and shows as "SV 655.35".
  const Case cases[] = {
      {0x0000, "SV 0.00"}, {0x012C, "SV 3.00"}, {0x0078, "SV 1.20"}, {0xFFFF, "SV 655.35"},
  };
  SimServer& sim = Connect();
  // The class is set before the readings so that the check after the loop shows a reading leaves
  // it as it was.
  CDialogCom::SetControllerClass(CDialogCom::kClassBackupOnly);
  for (const Case& c : cases) {
    sim.Controller().SetRegister(kSvRegister, c.reg);
    ASSERT_TRUE(Read()) << c.text;
    EXPECT_EQ(Page().GetItemText(CPageHelp::kIdSvNo), c.text);
    EXPECT_EQ(Page().GetSvNo(), c.reg);
    EXPECT_EQ(FunctionPageSvNo(), c.reg);
  }
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassBackupOnly);  // not re-evaluated
  const auto frames = sim.Received();
  // One request frame for each of the four cases; bytes 1 to 5 of the first are the function code
  // 0x03, the register's high and low bytes and a count of one.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ((std::vector<std::uint8_t>(frames[0].begin() + 1, frames[0].begin() + 6)),
            (std::vector<std::uint8_t>{0x03, 0x90, 0x0C, 0x00, 0x01}));
}

// No reply: the communication error, the text as it was, and the page's
// number (0xFFFF before a first good reading) still reported.
TEST_F(HelpPageTest, ReadingWithoutReplyKeepsTheTextAndReportsThePreviousNumber) {
  SimConfig config;
  config.faults = {SimFault{SimFaultKind::NoReply, {}}};
  SimServer& sim = Connect(config);
  // 123 is a value the page never reports, so whatever the reading sends to the Function page
  // shows up in place of it.
  main_->PageFunc().SetSvNo(123);
  prompt_.ExpectMessage(1202);
  ASSERT_TRUE(Read());
  EXPECT_EQ(Page().GetItemText(CPageHelp::kIdSvNo), "---");
  EXPECT_EQ(FunctionPageSvNo(), 0xFFFF);

  // With the faults cleared, the simulator answers with its own SV number, 300, which shows as "SV
  // 3.00".
  sim.SetFaults({});
  ASSERT_TRUE(Read());
  EXPECT_EQ(Page().GetItemText(CPageHelp::kIdSvNo), "SV 3.00");
  sim.SetFaults({SimFault{SimFaultKind::NoReply, {}}});
  // After a good reading the page keeps 300, so a failed reading reports 300 rather than 0xFFFF.
  main_->PageFunc().SetSvNo(123);
  prompt_.ExpectMessage(1202);
  ASSERT_TRUE(Read());
  EXPECT_EQ(Page().GetItemText(CPageHelp::kIdSvNo), "SV 3.00");
  EXPECT_EQ(FunctionPageSvNo(), 300);
}

// Connect is never called, so there is no open port; the click fails at once without starting an
// exchange.
TEST_F(HelpPageTest, ReadingWithoutAnOpenPortShowsThePortErrorAndSendsNothing) {
  main_->PageFunc().SetSvNo(123);
  prompt_.ExpectMessage(1101);
  Click(Page(), CPageHelp::kIdReadSvNo);
  EXPECT_EQ(Page().GetModbus(), nullptr);
  EXPECT_EQ(FunctionPageSvNo(), 123);  // nothing reported
  EXPECT_EQ(prompt_.ShownPrompts().back().message.icon, MbIcon::Error);
}

TEST_F(HelpPageTest, SecondClickWhileTheRequestIsOnTheLineDoesNothing) {
  SimServer& sim = Connect();
  Click(Page(), CPageHelp::kIdReadSvNo);
  Click(Page(), CPageHelp::kIdReadSvNo);
  ASSERT_TRUE(WaitUntil([&] { return !Page().GetModbus(); }));
  // Gives any second request time to reach the simulator before the frames are counted.
  Pump(150);
  EXPECT_EQ(sim.Received().size(), 1u);
  EXPECT_EQ(FunctionPageSvNo(), 300);
}

TEST_F(HelpPageTest, EscapeHidesThePageUntilHelpIsSelectedAgainAndEnterDoesNothing) {
  main_->show();
  auto* tabs = main_->ItemAs<QTabWidget>(CDlgMain::kIdTab);
  tabs->setCurrentIndex(2);
  ASSERT_TRUE(WaitUntil([&] { return Page().isVisible(); }));
  // Return on the SV number field must leave the page shown; Escape must hide only the page, and
  // selecting another tab and then Help again shows it once more.
  QTest::keyClick(Page().Item(CPageHelp::kIdSvNo), Qt::Key_Return);
  Pump(50);
  EXPECT_TRUE(Page().isVisible());
  QTest::keyClick(Page().Item(CPageHelp::kIdSvNo), Qt::Key_Escape);
  ASSERT_TRUE(WaitUntil([&] { return !Page().isVisible(); }));
  EXPECT_TRUE(main_->isVisible());
  tabs->setCurrentIndex(0);
  tabs->setCurrentIndex(2);
  EXPECT_TRUE(WaitUntil([&] { return Page().isVisible(); }));
}

}  // namespace
