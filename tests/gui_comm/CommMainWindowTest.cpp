// The communication screens inside the real main window.
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "operations/CDlgComm.h"
#include "shell/CDlgMain.h"
#include "tests/gui_comm/CommFixture.h"

namespace {

using C = CDialogCnfComm;

class CommMainWindowTest : public CommFixture {
 protected:
  void SetUp() override {
    CommFixture::SetUp();
    dispatcher_.SetHandler({});  // the main window routes the messages itself
  }
};

TEST_F(CommMainWindowTest, SwitchingToTheCommsTabReloadsTheSavedSettings) {
  LinkPort(3, "/dev/null");
  LinkPort(8, "/dev/zero");
  WriteSettings({"COM_PORT=3", "COM_SELECT=0", "COM_BITRATE=19200", "COM_CONNECTION_ID=2"});
  CDlgMain main;
  main.Port().SetProgramFolder(folder_.Path());
  main.InitTabs();
  auto* tabs = main.ItemAs<QTabWidget>(CDlgMain::kIdTab);
  tabs->setCurrentIndex(1);
  DialogBase& page = *main.PageComm();
  EXPECT_EQ(page.GetItemText(C::kIdBaud), "19200");
  page.ItemAs<QComboBox>(C::kIdBaud)->setCurrentIndex(5);  // an edit that no check confirmed
  tabs->setCurrentIndex(0);
  WriteSettings({"COM_PORT=8", "COM_SELECT=1", "COM_BITRATE=115200", "COM_CONNECTION_ID=30"});
  tabs->setCurrentIndex(1);
  EXPECT_EQ(ShownSettings(page), (Shown{"COM8", "115200", "30"}));
  EXPECT_TRUE(page.GetCheck(C::kIdAuto));
}

TEST_F(CommMainWindowTest, BackupOnlyControllerFoundOnTheCommsPageSendsTheOperatorBackToTheTop) {
  StartController(1, 38400, 300, 10099);
  WriteSettings({"COM_PORT=3", "COM_SELECT=0", "COM_BITRATE=38400", "COM_CONNECTION_ID=1", "ENC_CLR=1"});
  CDlgMain main;
  main.Port().SetProgramFolder(folder_.Path());
  main.InitTabs();
  main.show();
  main.ItemAs<QTabWidget>(CDlgMain::kIdTab)->setCurrentIndex(1);
  prompt_.ExpectMessage(1104).ExpectMessage(1900);

  // The communication dialog that the main window runs again: Next is
  // enabled at once, and the main window is hidden meanwhile.
  bool rerun = false;
  bool nextEnabled = false;
  bool mainHidden = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* comm = qobject_cast<CDlgComm*>(w);
      if (!comm || !comm->isVisible() || rerun) continue;
      rerun = true;
      nextEnabled = comm->IsItemEnabled(C::kIdNext);
      mainHidden = !main.isVisible();
      QTest::mouseClick(comm->ItemAs<QPushButton>(C::kIdNext), Qt::LeftButton);
    }
  });
  poll.start(20);
  QTest::mouseClick(main.PageComm()->ItemAs<QPushButton>(C::kIdCheck), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rerun && main.isVisible(); }, 20000));
  EXPECT_TRUE(nextEnabled);
  EXPECT_TRUE(mainHidden);
  EXPECT_EQ(main.Tab().GetCurrentTab(), 0);
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassBackupOnly);
}

TEST_F(CommMainWindowTest, TabsAndTheMainWindowStayWhileACheckOnTheCommsPageRuns) {
  // Saved Manual; the operator picks Auto; the controller answers at ID 2 and 9600.
  StartController(2, 9600);
  WriteSettings({"COM_PORT=3", "COM_SELECT=0", "COM_BITRATE=38400", "COM_CONNECTION_ID=1", "ENC_CLR=1"});
  CDlgMain main;
  main.Port().SetProgramFolder(folder_.Path());
  main.InitTabs();
  main.show();
  auto* tabs = main.ItemAs<QTabWidget>(CDlgMain::kIdTab);
  tabs->setCurrentIndex(1);
  CDialogCnfComm& page = *main.PageComm();
  Click(page, C::kIdAuto);
  prompt_.ExpectMessage(1104);
  Click(page, C::kIdCheck);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.Scan().BaudIndex() >= 2; }, 5000));

  // The operator tries every tab, by mouse and by key, while the scan runs.
  for (int tab : {0, 2, 1, 0}) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(main.Tab().GetCurrentTab(), 1);
    EXPECT_TRUE(page.isVisible());
  }
  EXPECT_TRUE(page.GetCheck(C::kIdAuto));  // no reload in the middle of the scan
  // Nor does the main window close under the page's progress window.
  QTest::keyClick(tabs->tabBar(), Qt::Key_Escape);
  main.close();
  QTest::qWait(50);
  EXPECT_TRUE(main.isVisible());
  EXPECT_NE(page.GetModbus(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompt_.Pending() == 0 && !page.GetModbus(); }, 30000));
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.text, CommOkText(3, 2, 9600));

  // With the check over, the tabs change pages again.
  tabs->setCurrentIndex(0);
  EXPECT_EQ(main.Tab().GetCurrentTab(), 0);
}

}  // namespace
