// The communicating-dialog base: controller classes, the connection's error
// rules, the SV number report, and exchanges against the simulated controller.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "operations/CDialogCom.h"
#include "shell/CDlgMain.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

constexpr int kEcho = 1;

// A communicating dialog that counts what the main window hands it.
class TestComDialog : public CDialogCom {
 public:
  TestComDialog() : CDialogCom(134, nullptr) {}
  void SetSv(int sv) { svNo_ = sv; }
  void OnRecvData(SendStatus*) override {
    ++replies;
    if (endOnReply) EndComm();
  }
  void OnSending(int index, int attempt) override {
    ++sendings;
    CDialogCom::OnSending(index, attempt);
  }
  int replies = 0;
  int sendings = 0;
  bool endOnReply = false;
};

class DialogComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDialogCom::ResetConnection();
    CDialogCom::SetControllerClass(CDialogCom::kClassFull);
    main_ = std::make_unique<CDlgMain>();  // routes the registered messages
  }
  void TearDown() override {
    main_.reset();
    CDialogCom::ResetConnection();
  }
  TempProgramFolder folder_;
  std::unique_ptr<CDlgMain> main_;
};

struct ClassCase {
  int sv;
  int apl;
  int expected;
};

TEST_F(DialogComTest, ClassifyControllerByTable) {
  const ClassCase cases[] = {
      {99, 20099, 0x100}, {0, 0, 0x100},     {100, 10099, 0},   {100, 10098, 1}, {299, 19999, 0},
      {299, 20000, 1},    {300, 20099, 0},   {300, 10099, 1},   {0xFFFF, 20099, 0}, {0xFFFF, 0, 1},
      {-1, 20099, 0x100},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(CDialogCom::ClassifyController(c.sv, c.apl), c.expected) << "SV " << c.sv << " APL " << c.apl;
    EXPECT_EQ(CDialogCom::GetControllerClass(), c.expected);
  }
}

TEST_F(DialogComTest, BeginCommWithoutPortShowsThePortErrorUntilAPortOpens) {
  ScriptedPrompt prompt;
  TestComDialog dialog;
  prompt.ExpectMessage(1101);
  dialog.BeginComm(kEcho, 1, "x");
  EXPECT_EQ(dialog.GetModbus(), nullptr);
  EXPECT_EQ(dialog.GetProgress(), nullptr);
  EXPECT_TRUE(CDialogCom::GetPortError());
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassNoSvNo);
  const auto shown = prompt.ShownPrompts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message.text,
            "Cannot open COM port.\n[Countermeasures]\nCheck the COM port set in \"device manager\", and select the "
            "correct COM port.");
  EXPECT_EQ(shown[0].message.icon, MbIcon::Error);

  // A port is there, but the error still stands: the same box again.
  SimulatedLine line;
  ASSERT_TRUE(line.Ok());
  CDialogCom::SetPortError(true);
  prompt.ExpectMessage(1101);
  dialog.BeginComm(kEcho, 0, "");
  EXPECT_EQ(dialog.GetModbus(), nullptr);

  // A check that opens the port clears it.
  CDialogCom::SetConnection(&line.Port(), line.Port().Handle(), PortSettings{3, 38400, 1});
  dialog.endOnReply = true;
  dialog.BeginComm(kEcho, 0, "");
  EXPECT_NE(dialog.GetModbus(), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return dialog.replies == 1; }));
  EXPECT_EQ(dialog.GetModbus(), nullptr);
  prompt.VerifyNoneLeft();
}

TEST_F(DialogComTest, EndCommOnAnIdleDialogStillReportsTheSvNumber) {
  TestComDialog dialog;
  dialog.SetSv(250);
  dialog.EndComm();
  EXPECT_EQ(main_->PageFunc().GetSvNo(), 250);
  TestComDialog unread;
  unread.EndComm();
  EXPECT_EQ(main_->PageFunc().GetSvNo(), 0xFFFF);
}

TEST_F(DialogComTest, CommunicationErrorWithoutSvNumberSetsClassF0F) {
  struct Case {
    int sv;
    bool portError;  // else: no communication
    int expected;
  };
  const Case cases[] = {
      {0xFFFF, true, CDialogCom::kClassNoSvNo},
      {0xFFFF, false, CDialogCom::kClassNoSvNo},
      {300, true, CDialogCom::kClassBackupOnly},
      {300, false, CDialogCom::kClassBackupOnly},
  };
  for (const Case& c : cases) {
    ScriptedPrompt prompt;
    CDialogCom::SetControllerClass(CDialogCom::kClassBackupOnly);
    TestComDialog dialog;
    dialog.SetSv(c.sv);
    if (c.portError) {
      prompt.ExpectMessage(1101);
      dialog.OnSendError(0, 0, 1);  // the request could not be written
    } else {
      prompt.ExpectMessage(1109);
      dialog.ShowNoCommError();
    }
    EXPECT_EQ(CDialogCom::GetControllerClass(), c.expected) << "SV " << c.sv;
  }
}

TEST_F(DialogComTest, ThreeTransmissionsWithoutReplyShowTheCommunicationError) {
  SimConfig config;
  config.faults = {SimFault{SimFaultKind::NoReply, {}}};
  SimulatedLine line(config);
  ASSERT_TRUE(line.Ok());
  ScriptedPrompt prompt;
  prompt.ExpectMessage(1202);
  TestComDialog dialog;
  dialog.BeginComm(kEcho, 1, "x");
  EXPECT_TRUE(WaitUntil([&] { return dialog.GetModbus() == nullptr; }));
  EXPECT_EQ(dialog.sendings, 3);
  EXPECT_EQ(dialog.GetProgress(), nullptr);
  EXPECT_TRUE(dialog.IsDialogEnabled());
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassFull);  // 1202 leaves the class
  prompt.VerifyNoneLeft();
}

TEST_F(DialogComTest, CancelInTheProgressWindowEndsTheExchangeAndDropsALateReply) {
  SimConfig config;
  config.faults = {SimFault{SimFaultKind::Late, {}}};
  config.lateMs = 60;  // the reply comes after Cancel, before the time-out
  SimulatedLine line(config);
  ASSERT_TRUE(line.Ok());
  TestComDialog dialog;
  dialog.BeginComm(kEcho, 1, "Communication is being confirmed.");
  ASSERT_NE(dialog.GetProgress(), nullptr);
  EXPECT_FALSE(dialog.IsDialogEnabled());
  QTest::mouseClick(dialog.GetProgress()->ItemAs<QPushButton>(CDlgPrgress::kIdCancel), Qt::LeftButton);
  EXPECT_EQ(dialog.GetModbus(), nullptr);
  EXPECT_EQ(dialog.GetProgress(), nullptr);
  EXPECT_TRUE(dialog.IsDialogEnabled());
  const int sendings = dialog.sendings;
  Pump(400);  // the late reply and any time-out would have come by now
  EXPECT_EQ(dialog.replies, 0);
  EXPECT_EQ(dialog.sendings, sendings);
  EXPECT_EQ(line.Sim().RequestCount(), 1);
}

TEST_F(DialogComTest, ProgressCloseBoxHidesItAndTheOwnerIsEnabledWhenTheExchangeEnds) {
  SimulatedLine line;
  ASSERT_TRUE(line.Ok());
  TestComDialog dialog;
  dialog.endOnReply = true;
  dialog.BeginComm(kEcho, 1, "x");
  ASSERT_NE(dialog.GetProgress(), nullptr);
  EXPECT_TRUE(dialog.GetProgress()->isVisible());
  dialog.GetProgress()->close();
  ASSERT_NE(dialog.GetProgress(), nullptr);
  EXPECT_FALSE(dialog.GetProgress()->isVisible());
  EXPECT_FALSE(dialog.IsDialogEnabled());  // the exchange goes on
  EXPECT_TRUE(WaitUntil([&] { return dialog.replies == 1; }));
  EXPECT_EQ(dialog.GetProgress(), nullptr);
  EXPECT_TRUE(dialog.IsDialogEnabled());
}

TEST_F(DialogComTest, ProgressWindowClosedByItsCloseBoxComesBackAtTheNextStep) {
  SimConfig config;
  config.faults = {SimFault{SimFaultKind::NoReply, {}}};  // each request is sent three times
  SimulatedLine line(config);
  ASSERT_TRUE(line.Ok());
  TestComDialog dialog;
  dialog.BeginComm(kEcho, 1, "x");
  ASSERT_NE(dialog.GetProgress(), nullptr);
  CDlgPrgress* progress = dialog.GetProgress();
  progress->close();
  EXPECT_FALSE(progress->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return dialog.sendings == 2; }));
  ASSERT_EQ(dialog.GetProgress(), progress);
  EXPECT_TRUE(progress->isVisible());  // so its Cancel is at hand again
  QTest::mouseClick(progress->ItemAs<QPushButton>(CDlgPrgress::kIdCancel), Qt::LeftButton);
  EXPECT_EQ(dialog.GetModbus(), nullptr);
}

TEST_F(DialogComTest, WhileItsProgressWindowIsUpEscapeAndTheCloseBoxDoNothing) {
  SimConfig config;
  config.faults = {SimFault{SimFaultKind::NoReply, {}}};
  SimulatedLine line(config);
  ASSERT_TRUE(line.Ok());
  TestComDialog dialog;
  bool stillOpen = false;
  OnNextModal([&](QWidget*) {
    dialog.BeginComm(kEcho, 1, "x");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();  // the close box and Alt+F4
    Pump(50);
    stillOpen = dialog.isVisible() && dialog.GetModbus() != nullptr;
    QTest::mouseClick(dialog.GetProgress()->ItemAs<QPushButton>(CDlgPrgress::kIdCancel), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);  // with the exchange ended, Escape closes again
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_TRUE(stillOpen);
}

TEST_F(DialogComTest, ClosingTheDialogEndsItsExchangeFirst) {
  SimConfig config;
  config.faults = {SimFault{SimFaultKind::NoReply, {}}};
  SimulatedLine line(config);
  ASSERT_TRUE(line.Ok());
  TestComDialog dialog;
  OnNextModal([&](QWidget*) {
    dialog.BeginComm(kEcho, 0, "");
    dialog.close();  // the close box while the reply is awaited
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(dialog.GetModbus(), nullptr);
  const int sendings = dialog.sendings;
  Pump(400);  // time-outs of a running exchange would resend by now
  EXPECT_EQ(dialog.sendings, sendings);
  EXPECT_EQ(line.Sim().RequestCount(), 1);

  // Destroying a dialog whose exchange runs stops the exchange first.
  auto doomed = std::make_unique<TestComDialog>();
  doomed->BeginComm(kEcho, 1, "x");
  doomed.reset();
  Pump(400);
  EXPECT_EQ(CDialogCom::GetExchangeOwner(), nullptr);
}

TEST_F(DialogComTest, AnExchangeStartedWhileAnotherRunsEndsTheOtherFirst) {
  SimConfig config;
  config.faults = {*SimFault::Parse("none:1")};  // the first dialog's request goes unanswered
  SimulatedLine line(config);
  ASSERT_TRUE(line.Ok());
  TestComDialog first;
  TestComDialog second;
  second.endOnReply = true;
  first.BeginComm(kEcho, 1, "x");
  second.BeginComm(kEcho, 1, "y");
  EXPECT_EQ(first.GetModbus(), nullptr);
  EXPECT_EQ(first.GetProgress(), nullptr);
  EXPECT_TRUE(first.IsDialogEnabled());
  EXPECT_TRUE(WaitUntil([&] { return second.replies == 1; }));
  Pump(300);  // a time-out of the first exchange would resend by now
  EXPECT_EQ(first.sendings, 1);
  EXPECT_EQ(first.replies, 0);
  // The first echo's reply is still owed on the line: the reply to the
  // second one's first transmission may be it, so that one goes out again.
  EXPECT_EQ(second.sendings, 2);
}

TEST_F(DialogComTest, EnterIsSwallowedAndEscapeClosesTheDialog) {
  TestComDialog dialog;
  OnNextModal([&](QWidget*) {
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

}  // namespace
