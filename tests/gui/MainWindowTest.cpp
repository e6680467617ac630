// The main window from start-up to shutdown, against the simulated controller
// linked as COM3 (the default port of a new settings file).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "operations/CDialogCnfComm.h"
#include "operations/RegisteredMessages.h"
#include "shell/CDlgAgree.h"
#include "shell/CDlgMain.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// The show ("S") and hide ("H") events of a window, in order.
class ShowHideLog : public QObject {
 public:
  // Records each Show as 'S' and each Hide as 'H', and returns false so the window still gets
  // every event; the log only watches.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) events += 'S';
    if (event->type() == QEvent::Hide) events += 'H';
    return false;
  }
  // One letter per event, in order: "SHS" reads as shown, hidden, shown again.
  std::string events;
};

// Each test gets its own program folder, and the simulator is linked into that folder's port map,
// so a test never reaches a real port.
class MainWindowTest : public ::testing::Test {
 protected:
  // Controller class 0 is set so that a class left over from an earlier test cannot change which
  // Function buttons show; the table test calls this again for each case.
  void SetUp() override { CDialogCom::ResetConnection(); CDialogCom::SetControllerClass(0); }
  void TearDown() override { CDialogCom::ResetConnection(); }

  // The simulated controller as COM3 of the program folder's port map.
  void LinkSimulator(const SimConfig& config) {
    std::string error;
    sim_ = SimServer::CreatePty(config, &error);
    // An ASSERT in a void helper returns only from the helper; the test body goes on, so later
    // steps must not assume the simulator exists.
    ASSERT_TRUE(sim_) << error;
    sim_->Start();
    // create_symlink fails if COM3 already exists, which is why the table test removes the link
    // before each case; opening the port map's COM3 then reaches the pseudo-terminal.
    std::filesystem::create_symlink(sim_->Path(), folder_.Path() / "System" / "ports" / "COM3");
  }

  // Agree, check the communication, Next; then `inMain` once the main window
  // shows, which ends by closing it. Returns the main dialog's result.
  int RunStartUp(CDlgMain& main, const std::function<void()>& inMain) {
    // Set before DoModal, so the port code looks up COM3 in the temporary folder rather than the
    // program's own.
    main.Port().SetProgramFolder(folder_.Path());
    // Each watcher is registered inside the one before it, so the watcher for the communication
    // dialog starts only once the terms dialog is up; it is registered before Agree is clicked so
    // that it is already polling when that dialog opens.
    OnNextModal([&](QWidget* agree) {
      OnNextModal(
          [&](QWidget* comm) {
            auto* dialog = qobject_cast<DialogBase*>(comm);
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->ItemAs<QPushButton>(CDialogCnfComm::kIdCheck), Qt::LeftButton);
            // Next turns on only once the check has finished, so this polls with events running
            // for up to 10 s.
            ASSERT_TRUE(WaitUntil([&] { return dialog->IsItemEnabled(CDialogCnfComm::kIdNext); }, 10000));
            QTest::mouseClick(dialog->ItemAs<QPushButton>(CDialogCnfComm::kIdNext), Qt::LeftButton);
            // This watcher has no previous window, so it runs inMain on the next visible modal
            // widget after Next, which the test takes to be the main window.
            OnNextModal([&](QWidget*) { inMain(); });
          },
          agree);
      QTest::mouseClick(qobject_cast<DialogBase*>(agree)->ItemAs<QPushButton>(CDlgAgree::kIdAgree), Qt::LeftButton);
    });
    // DoModal blocks in its own event loop, and the watchers' timers fire from inside it, so every
    // scripted click happens during this call.
    return main.DoModal();
  }

  TempProgramFolder folder_;
  std::unique_ptr<SimServer> sim_;
};

TEST_F(MainWindowTest, DisagreeEndsTheProgramWithNoPortOpened) {
  CDlgMain main;
  main.Port().SetProgramFolder(folder_.Path());
  OnNextModal([](QWidget* agree) {
    QTest::mouseClick(qobject_cast<DialogBase*>(agree)->ItemAs<QPushButton>(CDlgAgree::kIdDisagree), Qt::LeftButton);
  });
  // Disagree ends the run with 0 before any port is opened and before the main window is shown.
  EXPECT_EQ(main.DoModal(), 0);
  EXPECT_EQ(main.GetPortHandle(), nullptr);
  EXPECT_EQ(main.Port().Handle(), nullptr);
  EXPECT_FALSE(main.isVisible());
}

// messages lists, in order, the prompts expected after the check; shown and enabled follow the
// order WriteBySelAct, WriteBySelFile, Backup.
struct ButtonsCase {
  const char* what;
  int sv;
  int apl;
  bool answers;
  std::vector<int> messages;  // after the check
  int cls;
  bool shown[3];
  bool enabled[3];
};

TEST_F(MainWindowTest, FunctionButtonsByControllerClassAfterTheStartUpCheck) {
  const ButtonsCase cases[] = {
      {"class 0", 300, 20099, true, {1104}, 0, {true, true, true}, {true, true, true}},
      {"class 1", 300, 1, true, {1104, 1900}, 1, {false, false, true}, {true, true, true}},
      {"class 0x100", 99, 20099, true, {1104, 1904}, 0x100, {false, false, false}, {true, true, true}},
      {"no SV number", 300, 20099, false, {1109}, 0xF0F, {true, true, true}, {false, false, false}},
  };
  for (const ButtonsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Called by hand so that each case starts with the connection reset and controller class 0.
    SetUp();
    SimConfig config;
    config.sv = c.sv;
    config.apl = c.apl;
    // With answers false the simulator gets a NoReply fault, and the page's SV number is then
    // expected to be 0xFFFF.
    if (!c.answers) config.faults = {SimFault{SimFaultKind::NoReply, {}}};
    std::filesystem::remove(folder_.Path() / "System" / "ports" / "COM3");
    // Without the settings file each case starts from a new one, whose default port is COM3.
    std::filesystem::remove(folder_.Path() / "System" / "CommunicationSetting.ini");
    LinkSimulator(config);
    ScriptedPrompt prompt;
    for (int id : c.messages) prompt.ExpectMessage(id);
    CDlgMain main;
    bool checked = false;
    const int result = RunStartUp(main, [&] {
      EXPECT_EQ(main.Tab().GetCurSel(), 0);
      EXPECT_EQ(CDialogCom::GetControllerClass(), c.cls);
      const int ids[] = {CPageFunc::kIdWriteBySelAct, CPageFunc::kIdWriteBySelFile, CPageFunc::kIdBackup};
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(main.PageFunc().IsItemShown(ids[i]), c.shown[i]) << ids[i];
        EXPECT_EQ(main.PageFunc().IsItemEnabled(ids[i]), c.enabled[i]) << ids[i];
      }
      EXPECT_EQ(main.PageFunc().GetSvNo(), c.answers ? c.sv : 0xFFFF);
      checked = true;
      main.close();
    });
    EXPECT_TRUE(checked);
    // main.close() inside inMain ends the run with 2, and the port is closed once DoModal has
    // returned.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(main.GetPortHandle(), nullptr);  // closed on the way out
    prompt.VerifyNoneLeft();
    // The simulator is stopped for each case; the next LinkSimulator replaces sim_.
    sim_->Stop();
  }
}

TEST_F(MainWindowTest, EscapeEndsTheProgramAndEnterDoesNothing) {
  LinkSimulator(SimConfig{});
  ScriptedPrompt prompt;
  prompt.ExpectMessage(1104);
  CDlgMain main;
  const int result = RunStartUp(main, [&] {
    QWidget* tabs = main.Item(CDlgMain::kIdTab);
    // Return on the tab widget must not close the window; Pump lets any close it might queue take
    // effect before the check.
    QTest::keyClick(tabs, Qt::Key_Return);
    Pump(50);
    EXPECT_TRUE(main.isVisible());
    // Escape on the Function page stays there; on the window it closes it.
    QTest::keyClick(main.PageFunc().Item(CPageFunc::kIdBackup), Qt::Key_Escape);
    Pump(50);
    EXPECT_TRUE(main.isVisible());
    QTest::keyClick(tabs, Qt::Key_Escape);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(main.GetPortHandle(), nullptr);
}

// The first run ends at the communication dialog's End button, so the main window never shows; its
// block destroys that window before the second run starts.
TEST_F(MainWindowTest, EndAtStartUpAndEscapeOnTheCommsPageEndTheProgram) {
  LinkSimulator(SimConfig{});
  ScriptedPrompt prompt;
  {
    CDlgMain main;
    main.Port().SetProgramFolder(folder_.Path());
    OnNextModal([&](QWidget* agree) {
      OnNextModal(
          [&](QWidget* comm) {
            QTest::mouseClick(qobject_cast<DialogBase*>(comm)->ItemAs<QPushButton>(CDialogCnfComm::kIdEnd),
                              Qt::LeftButton);
          },
          agree);
      QTest::mouseClick(qobject_cast<DialogBase*>(agree)->ItemAs<QPushButton>(CDlgAgree::kIdAgree), Qt::LeftButton);
    });
    EXPECT_EQ(main.DoModal(), 2);
    EXPECT_FALSE(main.isVisible());
  }
  // The message is expected only now, because the first run never reaches the check.
  prompt.ExpectMessage(1104);
  CDlgMain main;
  const int result = RunStartUp(main, [&] {
    // Index 1 is the Comms Setting tab, so the Escape goes to a control of that page.
    main.ItemAs<QTabWidget>(CDlgMain::kIdTab)->setCurrentIndex(1);
    QTest::keyClick(main.PageComm()->Item(CDialogCnfComm::kIdPort), Qt::Key_Escape);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(main.GetPortHandle(), nullptr);
}

TEST_F(MainWindowTest, BackToTheTopRerunsTheCommunicationDialogAndTheMainWindowRunsOn) {
  LinkSimulator(SimConfig{});
  ScriptedPrompt prompt;
  prompt.ExpectMessage(1104);
  CDlgMain main;
  ShowHideLog log;
  main.installEventFilter(&log);
  std::string atStart;
  bool rerun = false;
  bool hiddenMeanwhile = false;
  bool nextAtOnce = false;
  const int result = RunStartUp(main, [&] {
    // Shown once: never shown, hidden and shown again in one go, which a
    // window manager can turn into a window that never appears.
    atStart = log.events;
    // The test moves off tab 0 first, so that finding tab 0 selected afterwards shows the rerun
    // reset the tab.
    main.Tab().SelectTab(2);
    OnNextModal(
        [&](QWidget* comm) {
          auto* dialog = qobject_cast<DialogBase*>(comm);
          hiddenMeanwhile = !main.isVisible();
          // Next being enabled at once shows the rerun needs no new check before going on.
          nextAtOnce = dialog->IsItemEnabled(CDialogCnfComm::kIdNext);
          rerun = true;
          QTest::mouseClick(dialog->ItemAs<QPushButton>(CDialogCnfComm::kIdNext), Qt::LeftButton);
        },
        &main);
    // Posted, not sent, so the rerun starts from the event loop after this callback returns.
    GetMessageDispatcher()->Post(WM_RTN_TOP, 0, 0);
    // Closed later from the main window's own loop, which must still run.
    auto* poll = new QTimer(&main);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (!rerun || !main.isVisible()) return;
      poll->stop();
      EXPECT_EQ(main.Tab().GetCurSel(), 0);
      EXPECT_EQ(log.events, "SHS");  // hidden while the dialog ran, shown once after it
      main.close();
    });
    poll->start(5);
  });
  EXPECT_EQ(atStart, "S");
  EXPECT_TRUE(rerun);
  EXPECT_TRUE(hiddenMeanwhile);
  EXPECT_TRUE(nextAtOnce);
  EXPECT_EQ(result, 2);  // the main window's own end, not the hiding
}

TEST_F(MainWindowTest, SwitchingTabsRefreshesButtonsAndPasswordItemExists) {
  // The window is built without DoModal: InitTabs creates the tabs directly, with no connection
  // and no start-up dialogs.
  CDlgMain main;
  main.Port().SetProgramFolder(folder_.Path());
  main.InitTabs();
  EXPECT_EQ(main.GetWindowText(), "VMQ Data Writer");
  auto* tabs = main.ItemAs<QTabWidget>(CDlgMain::kIdTab);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "Function");
  EXPECT_EQ(tabs->tabText(1), "Comms Setting");
  EXPECT_EQ(tabs->tabText(2), "Help");
  CDialogCom::SetControllerClass(1);
  tabs->setCurrentIndex(1);
  EXPECT_EQ(main.Tab().GetCurrentTab(), 1);
  tabs->setCurrentIndex(0);  // the operator's switch back refreshes the buttons
  EXPECT_FALSE(main.PageFunc().IsItemShown(CPageFunc::kIdWriteBySelAct));
  EXPECT_TRUE(main.PageFunc().IsItemShown(CPageFunc::kIdBackup));
  CDialogCom::SetControllerClass(0xF0F);
  tabs->setCurrentIndex(2);
  tabs->setCurrentIndex(0);
  EXPECT_FALSE(main.PageFunc().IsItemEnabled(CPageFunc::kIdBackup));
  EXPECT_FALSE(main.PageFunc().IsItemShown(CPageFunc::kIdWriteBySelAct));  // keeps its visibility
  // The menu holds exactly one action, checked for its text and its Alt+P shortcut.
  main.AddSystemMenu();
  ASSERT_EQ(main.actions().size(), 1);
  EXPECT_EQ(main.actions()[0]->text(), "Password(&P)");
  EXPECT_EQ(main.actions()[0]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
}

TEST_F(MainWindowTest, HiddenFunctionButtonsLeaveTheirPlacesEmpty) {
  CDlgMain main;
  main.Port().SetProgramFolder(folder_.Path());
  main.InitTabs();
  main.show();
  CPageFunc& page = main.PageFunc();
  const int ids[] = {CPageFunc::kIdWriteBySelAct, CPageFunc::kIdWriteBySelFile, CPageFunc::kIdBackup, CPageFunc::kIdWriteGroup};
  // processEvents runs first so that layout changes from ShowButtons are applied before the
  // geometries are read.
  auto places = [&] {
    QApplication::processEvents();
    std::vector<QRect> rects;
    for (int id : ids) rects.push_back(page.Item(id)->geometry());
    return rects;
  };
  const std::vector<QRect> shown = places();
  // For each triple of codes, every button and the group must keep the place it had before
  // ShowButtons was first called.
  for (const auto& codes : {std::vector<int>{0, 0, 5}, std::vector<int>{0, 0, 0}, std::vector<int>{5, 5, 5}}) {
    page.ShowButtons(codes[0], codes[1], codes[2]);
    EXPECT_EQ(places(), shown) << codes[0] << codes[1] << codes[2];
  }
}

TEST_F(MainWindowTest, ClosingEndsARunningExchangeBeforeThePortCloses) {
  SimConfig config;
  // NoReply keeps the exchange waiting, so it is still running when the close comes.
  config.faults = {SimFault{SimFaultKind::NoReply, {}}};
  LinkSimulator(config);
  CDlgMain main;
  main.Port().SetProgramFolder(folder_.Path());
  PortSettings settings{3, 38400, 1};
  // The settings are passed by address as the WParam, as a posted message would pass them.
  main.OnOpenPort(reinterpret_cast<WParam>(&settings), 0);
  ASSERT_NE(main.GetPortHandle(), nullptr);
  CDialogCom::SetConnection(&main.Port(), main.GetPortHandle(), settings);

  // Counts each transmission and then hands it to the base class, so the count shows whether any
  // sending happens after the close.
  struct Exchanging : CDialogCom {
    Exchanging() : CDialogCom(134, nullptr) {}
    void OnSending(int index, int attempt) override {
      ++sendings;
      CDialogCom::OnSending(index, attempt);
    }
    int sendings = 0;
  } dialog;
  dialog.BeginComm(1, 1, "x");
  ASSERT_EQ(CDialogCom::GetExchangeOwner(), &dialog);
  // The close is posted, so the wait lets it run; the exchange must end before the port handle is
  // cleared.
  main.PostClose();
  ASSERT_TRUE(WaitUntil([&] { return main.GetPortHandle() == nullptr; }));
  EXPECT_EQ(dialog.GetModbus(), nullptr);
  EXPECT_EQ(dialog.GetProgress(), nullptr);
  EXPECT_EQ(CDialogCom::GetExchangeOwner(), nullptr);
  // No transmission follows the close (the simulator may still be reading
  // what was sent before it, so its count is no measure here).
  const int sendings = dialog.sendings;
  Pump(300);
  EXPECT_EQ(dialog.sendings, sendings);
}

}  // namespace
