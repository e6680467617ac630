// The road from the main window to the maker setup: the "Password(&P)" item
// of the right-click menu (over the tab bar and every page) and of Alt+P,
// the access code, then the maker setup.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "operations/CDialogCnfComm.h"
#include "shell/CDlgDtl.h"
#include "shell/CDlgMain.h"
#include "shell/CDlgPwd.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

class MakerRoad : public ::testing::Test {
 protected:
  MakerRoad() {
    CDialogCom::ResetConnection();
    main_.Port().SetProgramFolder(folder_.Path());
    main_.InitTabs();
    main_.AddSystemMenu();
    main_.show();
  }
  ~MakerRoad() override { CDialogCom::ResetConnection(); }

  // Right-clicks `target` and returns the texts of the menu that pops up;
  // `choose` picks the item of that text (empty: the menu is dismissed).
  std::vector<QString> RightClick(QWidget* target, const QString& choose = {}) {
    std::vector<QString> items;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll.stop();
      for (QAction* action : menu->actions()) items.push_back(action->text());
      for (QAction* action : menu->actions())
        if (!choose.isEmpty() && action->text() == choose) {
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
      menu->close();
    });
    poll.start();
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return items;
  }

  TempProgramFolder folder_;
  CDlgMain main_;
};

TEST_F(MakerRoad, TheRightClickMenuOpensOverEveryPageAndTheTabBar) {
  auto* tabs = main_.ItemAs<QTabWidget>(CDlgMain::kIdTab);
  const std::vector<QString> menu{"Password(&P)"};
  EXPECT_EQ(RightClick(tabs->tabBar()), menu);
  EXPECT_EQ(RightClick(&main_.PageFunc()), menu);
  EXPECT_EQ(RightClick(main_.PageFunc().Item(CPageFunc::kIdBackup)), menu);
  for (int page = 1; page < 3; ++page) {
    tabs->setCurrentIndex(page);
    EXPECT_EQ(RightClick(tabs->currentWidget()), menu) << page;
  }
  EXPECT_EQ(RightClick(main_.PageComm()), menu);
  EXPECT_EQ(RightClick(&main_.PageHelp()), menu);
}

TEST_F(MakerRoad, TheItemOpensTheAccessCodeAndEscapeOpensNoMakerSetup) {
  bool asked = false;
  bool makerSetup = false;
  // Closes a maker setup, should one open, for the length of this test.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* other = qobject_cast<CDlgDtl*>(QApplication::activeModalWidget())) {
      makerSetup = true;
      other->close();
    }
  });
  watch.start(5);
  OnNextModal([&](QWidget* modal) {
    asked = qobject_cast<CDlgPwd*>(modal) != nullptr;
    QTest::keyClicks(qobject_cast<DialogBase*>(modal)->Item(CDlgPwd::kIdCode), "9959");
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  // The whole road runs inside the menu's choice.
  RightClick(main_.PageFunc().Item(CPageFunc::kIdBackup), "Password(&P)");
  EXPECT_TRUE(asked);
  EXPECT_FALSE(makerSetup);
}

TEST_F(MakerRoad, TheRightCodeOpensTheMakerSetupWhichReportsNoSvNumber) {
  main_.PageFunc().SetSvNo(300);
  ScriptedPrompt prompt;  // no message on the whole road
  std::string title;
  OnNextModal([&](QWidget* modal) {
    auto* password = qobject_cast<CDlgPwd*>(modal);
    ASSERT_NE(password, nullptr);
    OnNextModal(
        [&](QWidget* other) {
          title = qobject_cast<DialogBase*>(other)->GetWindowText();
          other->close();
        },
        modal);
    QTest::keyClicks(password->Item(CDlgPwd::kIdCode), "9959");
    QTest::keyClick(password->Item(CDlgPwd::kIdCode), Qt::Key_Return);
  });
  main_.OnSysCommand(CDlgMain::kCmdPassword);
  EXPECT_EQ(title, "MAKER SETUP");
  EXPECT_EQ(main_.PageFunc().GetSvNo(), 300);  // the maker setup's end touches nothing
}

TEST_F(MakerRoad, AltPOpensTheAccessCode) {
  ASSERT_EQ(main_.actions().size(), 1);
  QAction* item = main_.actions()[0];
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
  EXPECT_EQ(item->shortcutContext(), Qt::WindowShortcut);
  bool asked = false;
  OnNextModal([&](QWidget* modal) {
    asked = qobject_cast<CDlgPwd*>(modal) != nullptr;
    modal->close();
  });
  main_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  QTest::keyClick(&main_.PageFunc(), Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(asked);
}

}  // namespace
