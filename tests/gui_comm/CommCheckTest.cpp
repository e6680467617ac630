#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <chrono>

#include "link/CTimer.h"
#include "operations/CDlgComm.h"
#include "operations/CDlgComm2.h"
#include "operations/CPageComm.h"
#include "tests/gui_comm/CommFixture.h"
#include "tests/support/SimRecord.h"

namespace {

using C = CDialogCnfComm;

void Choose(DialogBase& dialog, int id, const QString& text) {
  auto* box = dialog.ItemAs<QComboBox>(id);
  box->setCurrentIndex(box->findText(text));
}

// Function code and first register of a request frame.
std::pair<int, int> Request(const std::vector<std::uint8_t>& frame) { return {frame[1], frame[2] << 8 | frame[3]}; }

// The requests the simulator read from frame `from` on.
std::vector<std::pair<int, int>> RequestsFrom(const std::vector<std::vector<std::uint8_t>>& frames, size_t from) {
  std::vector<std::pair<int, int>> requests;
  for (size_t k = from; k < frames.size(); ++k) requests.push_back(Request(frames[k]));
  return requests;
}

class CommCheckTest : public CommFixture {};

// The reply time-out for one test; the line's own again once it ends.
class ReplyTimeOut {
 public:
  explicit ReplyTimeOut(std::chrono::milliseconds delay) { CTimer::SetDelay(delay); }
  ~ReplyTimeOut() { CTimer::SetDelay(CTimer::kDelay); }
  ReplyTimeOut(const ReplyTimeOut&) = delete;
  ReplyTimeOut& operator=(const ReplyTimeOut&) = delete;
};

// The start-up dialog, noting the bar of its progress window at each transmission.
class WatchedComm : public CDlgComm {
 public:
  WatchedComm() : CDlgComm(0, nullptr) {}
  void OnSending(int index, int attempt) override {
    CDlgComm::OnSending(index, attempt);
    if (CDlgPrgress* progress = GetProgress()) bars.push_back(progress->ItemAs<QProgressBar>(CDlgPrgress::kIdBar)->value());
  }
  std::vector<int> bars;
};

TEST_F(CommCheckTest, ManualCheckReadsTheControllerShowsTheSettingsAndSavesThem) {
  StartController(1, 38400);
  WriteSettings({"COM_NUM=20", "COM_PORT=3", "COM_SELECT=0", "COM_BITRATE=9600", "COM_CONNECTION_ID=7"});
  prompt_.ExpectMessage(1104);
  auto screen = Open<CDlgComm>(0);
  CDlgComm& dialog = *screen;
  EXPECT_EQ(ShownSettings(dialog), (Shown{"COM3", "9600", "7"}));
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdNext));
  Choose(dialog, C::kIdCtrlId, "1");
  Choose(dialog, C::kIdBaud, "38400");
  ASSERT_TRUE(RunCheck(dialog));

  // One echo test, then the SV number and the APL number.
  const auto frames = sim_->Received();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(Request(frames[0]).first, 0x08);
  EXPECT_EQ(Request(frames[1]), std::make_pair(0x03, 0x900C));
  EXPECT_EQ(Request(frames[2]), std::make_pair(0x03, 0x00EE));
  ASSERT_EQ(prompt_.ShownPrompts().size(), 1u);
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.text, CommOkText(3, 1, 38400));
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Information);

  EXPECT_EQ(CIniRw::GetComSelect(), 0);
  EXPECT_EQ(CIniRw::GetComPort(), 3);
  EXPECT_EQ(CIniRw::GetComBitrate(), 38400);
  EXPECT_EQ(CIniRw::GetConnectionId(), 1);
  EXPECT_EQ(CIniRw::GetEncClr(), 1);  // missing: written as 1
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassFull);
  EXPECT_EQ(svNumbers_.back(), 300);
  EXPECT_TRUE(returnsToTop_.empty());
}

TEST_F(CommCheckTest, EncoderClearOptionIsWrittenOnlyWhenMissing) {
  struct Case {
    const char* line;
    int expected;
  } cases[] = {{"ENC_CLR=0", 0}, {"ENC_CLR=1", 1}, {"", 1}};
  StartController(1, 38400);
  for (const Case& c : cases) {
    WriteManualSettings(1, 38400, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    prompt_.ExpectMessage(1104);
    ASSERT_TRUE(RunCheck(*Open<CDlgComm2>()));
    EXPECT_EQ(CIniRw::GetEncClr(), c.expected) << c.line;
  }
}

TEST_F(CommCheckTest, AutomaticScanTriesEveryRateOfOneIdBeforeTheNextAndKeepsTheStoredBaudAndId) {
  StartController(2, 9600);
  WriteSettings({"COM_PORT=3", "COM_SELECT=1", "COM_BITRATE=57600", "COM_CONNECTION_ID=9", "ENC_CLR=1"});
  prompt_.ExpectMessage(1104);
  auto screen = Open<CDlgComm>(0);
  CDlgComm& dialog = *screen;
  EXPECT_TRUE(dialog.GetCheck(C::kIdAuto));
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdBaud));
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdCtrlId));
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdInitialize));
  ASSERT_TRUE(RunCheck(dialog, 60000));

  const int rates[] = {9600, 19200, 38400, 57600, 115200, 230400};
  ASSERT_EQ(tried_.size(), 7u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(tried_[k].id, 1) << k;
    EXPECT_EQ(tried_[k].baudRate, rates[k]) << k;
    EXPECT_EQ(tried_[k].port, 3) << k;
  }
  EXPECT_EQ(tried_[6].id, 2);
  EXPECT_EQ(tried_[6].baudRate, 9600);
  EXPECT_EQ(opens_, 1);  // the port is opened once and re-tuned for each candidate

  // Three transmissions for each failed candidate, then the check at ID 2.
  const auto frames = sim_->Received();
  ASSERT_EQ(frames.size(), 21u);
  for (size_t k = 0; k < 18; ++k) EXPECT_EQ(frames[k][0], 1) << k;
  EXPECT_EQ(frames[18][0], 2);
  EXPECT_EQ(Request(frames[19]), std::make_pair(0x03, 0x900C));

  EXPECT_EQ(prompt_.ShownPrompts()[0].message.text, CommOkText(3, 2, 9600));
  EXPECT_EQ(CIniRw::GetComSelect(), 1);
  EXPECT_EQ(CIniRw::GetComPort(), 3);
  EXPECT_EQ(CIniRw::GetComBitrate(), 57600);
  EXPECT_EQ(CIniRw::GetConnectionId(), 9);
  // The screen still shows the saved values; the scan lives in its indices.
  EXPECT_EQ(Text(dialog, C::kIdBaud), "57600");
  EXPECT_EQ(Text(dialog, C::kIdCtrlId), "9");
  EXPECT_EQ(CDialogCom::GetBaudRate(), 9600);
  EXPECT_EQ(CDialogCom::GetControllerId(), 2);
}

TEST_F(CommCheckTest, AutomaticScanCountsCandidatesFromTheFirstTransmissionOn) {
  StartController(2, 9600);
  WriteSettings({"COM_PORT=3", "COM_SELECT=1", "ENC_CLR=1"});
  prompt_.ExpectMessage(1104);
  WatchedComm dialog;
  dialog.CreatePopup(nullptr);
  ASSERT_TRUE(RunCheck(dialog, 60000));
  // Seven candidates of 192, the echo test and the SV/APL reading alike:
  // never a full bar on the way.
  ASSERT_GE(dialog.bars.size(), 20u);
  for (size_t k = 0; k < dialog.bars.size(); ++k) EXPECT_LE(dialog.bars[k], 4) << k;
  EXPECT_EQ(dialog.bars.front(), 1);  // candidate 1 of 192, first transmission
}

TEST_F(CommCheckTest, ManualCheckWithoutAnswerShowsTheNoCommunicationMessageAndSavesNothing) {
  StartController(5, 38400);
  WriteManualSettings(1, 38400);
  prompt_.ExpectMessage(1109);
  ASSERT_TRUE(RunCheck(*Open<CDlgComm>(0)));
  EXPECT_EQ(FramesRead(3).size(), 3u);
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Error);
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassNoSvNo);
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kEncClr), 0);  // nothing written
}

TEST_F(CommCheckTest, ControllerThatAnswersOnlyTheEchoTestCountsAsNoAnswer) {
  StartController(1, 38400, 300, 20099, {*SimFault::Parse("none:2-4")});  // the SV read goes unanswered
  WriteManualSettings(1, 38400);
  prompt_.ExpectMessage(1109);
  ASSERT_TRUE(RunCheck(*Open<CDlgComm>(0)));
  const auto frames = FramesRead(4);
  ASSERT_EQ(frames.size(), 4u);
  for (size_t k = 1; k < 4; ++k) EXPECT_EQ(Request(frames[k]), std::make_pair(0x03, 0x900C)) << k;
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kEncClr), 0);
}

// A check given up with replies still owed, then Check again at once, which
// closes the port and opens it again. The time-out is 300 ms, so that on a
// loaded machine too the old replies come after the second check's echo
// test went out.
class CheckAgainTest : public CommCheckTest {
 protected:
  using Requests = std::vector<std::pair<int, int>>;
  static constexpr std::pair<int, int> kEcho{0x08, 0x0000}, kSv{0x03, 0x900C}, kApl{0x03, 0x00EE};

  // The first check puts `firstCheck` on the line and ends in the
  // communication error with one late reply sent; the second shows 1104 with
  // the controller's own SV and APL numbers. `second`: the frames of the
  // second check.
  void CheckTwice(const std::vector<std::string>& faults, const Requests& firstCheck,
                  std::vector<std::vector<std::uint8_t>>& second) {
    std::vector<SimFault> parsed;
    for (const std::string& fault : faults) parsed.push_back(*SimFault::Parse(fault));
    StartController(1, 38400, 300, 20099, parsed);
    WriteManualSettings(1, 38400, {"ENC_CLR=1"});
    prompt_.ExpectMessage(1109);
    auto screen = Open<CDlgComm>(0);
    CDlgComm& dialog = *screen;
    ASSERT_TRUE(RunCheck(dialog));
    const auto first = FramesRead(firstCheck.size());
    ASSERT_EQ(RequestsFrom(first, 0), firstCheck);
    ASSERT_EQ(sim_->LateSent(), 1) << "a reply owed at the give-up came before it";
    ASSERT_EQ(prompt_.ShownPrompts().size(), 1u);
    EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Error);

    CDialogCom::SetControllerClass(CDialogCom::kClassUnusable);  // the second check classifies afresh
    prompt_.ExpectMessage(1104);
    ASSERT_TRUE(RunCheck(dialog));
    ASSERT_EQ(prompt_.ShownPrompts().size(), 2u);
    EXPECT_EQ(prompt_.ShownPrompts()[1].message.text, CommOkText(3, 1, 38400));
    EXPECT_EQ(svNumbers_.back(), 300);
    EXPECT_EQ(dialog.GetSvNo(), 300);
    EXPECT_EQ(dialog.GetAplNo(), 20099);
    EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassFull);
    const auto frames = sim_->Received();
    second.assign(frames.begin() + static_cast<std::ptrdiff_t>(first.size()), frames.end());
  }

  const ReplyTimeOut timeOut_{std::chrono::milliseconds(300)};
};

// The APL read given up behind a sync. The SV read's first transmission
// (frame 2) is lost, so the APL read waits for a sync; the sync's first
// reply (frame 4) is late, so it goes out again (frame 5), and that reply
// comes later still; the APL read goes out three times meanwhile (frames
// 6-8) and is given up, its replies owed behind the sync's, each 100 ms
// after the one before. The old sync's reply comes about 300 ms after the
// second check's echo test went out and answers nothing; the echo test's
// own reply comes after all the owed replies, and the reads go out after a
// sync: once the echo test, a sync, then each read once.
TEST_F(CheckAgainTest, AfterAGivenUpReadTakesNoReplyOwedFromTheFirstCheck) {
  std::vector<std::vector<std::uint8_t>> second;
  ASSERT_NO_FATAL_FAILURE(CheckTwice({"none:2", "late@600:4", "late@1950:5", "late@100:6-8"},
                                     {kEcho, kSv, kSv, kEcho, kEcho, kApl, kApl, kApl}, second));
  EXPECT_EQ(sim_->LateSent(), 5) << "the echo test was answered before the replies owed from the first check";
  const Requests requests = RequestsFrom(second, 0);
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests.front(), kEcho);
  EXPECT_EQ(Requests(requests.end() - 2, requests.end()), (Requests{kSv, kApl})) << ::testing::PrintToString(requests);
  EXPECT_TRUE(IsSyncFrame(second[second.size() - 3]));
  EXPECT_LE(requests.size(), 6u) << "the echo test goes out at most three times, the sync here once";
}

// The SV read given up behind a slow echo. The echo test's first reply is
// late (400 ms), so it goes out again (frame 2), and that one takes the
// controller 1,100 ms; the first reply ends the echo test, and the SV read
// goes out three times meanwhile (frames 3-5, each 200 ms) and is given up.
// The second check's echo test is answered by the old echo's reply, the
// same frame, about 200 ms after it went out, while the old SV replies are
// still to come. The reads must not take them, or the APL number would
// read as the SV number and the controller pass for one that may only be
// backed up: once the echo test, then a sync, then the reads.
TEST_F(CheckAgainTest, AfterAnSvReadGivenUpBehindASlowEchoReadsTheControllersOwnNumbers) {
  std::vector<std::vector<std::uint8_t>> second;
  ASSERT_NO_FATAL_FAILURE(
      CheckTwice({"late@400:1", "late@1100:2", "late@200:3-5"}, {kEcho, kEcho, kSv, kSv, kSv}, second));
  const Requests requests = RequestsFrom(second, 0);
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests.front(), kEcho);
  EXPECT_FALSE(IsSyncFrame(second[0]));
  EXPECT_TRUE(IsSyncFrame(second[1])) << ::testing::PrintToString(requests);
  EXPECT_EQ(Requests(requests.end() - 2, requests.end()), (Requests{kSv, kApl})) << ::testing::PrintToString(requests);
}

TEST_F(CommCheckTest, LineLostDuringAScanShowsThePortOpenErrorAndStopsTheScan) {
  StartController(1, 38400, 300, 20099, {*SimFault::Parse("cut:1")});
  WriteSettings({"COM_PORT=3", "COM_SELECT=1", "COM_BITRATE=38400", "COM_CONNECTION_ID=1"});
  prompt_.ExpectMessage(1101);
  ASSERT_TRUE(RunCheck(*Open<CDlgComm>(0)));
  EXPECT_EQ(tried_.size(), 3u);  // 9600 and 19200 unanswered, then the line is cut at 38400
  EXPECT_TRUE(CDialogCom::GetPortError());
}

TEST_F(CommCheckTest, PortThatCannotTakeTheNextRateEndsTheScanWithThePortOpenError) {
  StartController(2, 9600);
  WriteSettings({"COM_PORT=3", "COM_SELECT=1", "COM_BITRATE=38400", "COM_CONNECTION_ID=1"});
  failRetune_ = true;
  prompt_.ExpectMessage(1101);
  auto screen = Open<CDlgComm>(0);
  CDlgComm& dialog = *screen;
  Click(dialog, C::kIdCheck);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.GetModbus() && !dialog.GetProgress(); }, 20000));
  EXPECT_EQ(tried_.size(), 2u);
  EXPECT_EQ(FramesRead(3).size(), 3u);
  // Next stays as it was; End and Check are there to go on.
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdNext));
  EXPECT_TRUE(dialog.IsItemEnabled(C::kIdEnd));
  EXPECT_TRUE(dialog.IsItemEnabled(C::kIdCheck));
  EXPECT_TRUE(dialog.IsDialogEnabled());
}

TEST_F(CommCheckTest, NotAvailableShowsThePortOpenErrorAndEnablesNext) {
  WriteManualSettings(1, 38400);
  prompt_.ExpectMessage(1101);
  auto dialog = Open<CDlgComm>(0);
  dialog->ItemAs<QComboBox>(C::kIdPort)->setEditText("Not Available");
  ASSERT_TRUE(RunCheck(*dialog, 5000));
  ASSERT_EQ(tried_.size(), 1u);
  EXPECT_EQ(tried_[0].port, 0);
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.text,
            "Cannot open COM port.\n[Countermeasures]\nCheck the COM port set in \"device manager\", and select the "
            "correct COM port.");
  EXPECT_TRUE(CDialogCom::GetPortError());
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassNoSvNo);
}

TEST_F(CommCheckTest, PortHeldByAnotherProgramShowsThePortOpenError) {
  StartController(1, 38400);
  WriteManualSettings(1, 38400);
  const int other = ::open(sim_->Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  prompt_.ExpectMessage(1101);
  auto dialog = Open<CDlgComm>(0);
  ASSERT_TRUE(RunCheck(*dialog, 5000));
  EXPECT_EQ(sim_->Received().size(), 0u);
  ::close(other);

  // Once the other program lets go, a new check opens the port.
  prompt_.ExpectMessage(1104);
  ASSERT_TRUE(RunCheck(*dialog));
  EXPECT_FALSE(CDialogCom::GetPortError());
}

TEST_F(CommCheckTest, BackupOnlyControllerSendsTheSelectionDialogBackToTheTop) {
  StartController(1, 38400, 300, 10099);
  WriteManualSettings(1, 38400, {"ENC_CLR=1"});
  prompt_.ExpectMessage(1104).ExpectMessage(1900);
  CDlgComm2 dialog(nullptr);
  QTimer::singleShot(0, [&] { Click(dialog, C::kIdCheck); });
  EXPECT_EQ(dialog.DoModal(), 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !returnsToTop_.empty(); }, 5000));
  EXPECT_EQ(returnsToTop_[0], reinterpret_cast<WParam>(static_cast<CDialogCom*>(&dialog)));
  EXPECT_EQ(prompt_.ShownPrompts()[1].message.icon, MbIcon::Warning);
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassBackupOnly);
  EXPECT_EQ(CIniRw::GetComSelect(), 0);  // the check itself succeeded and was saved
}

TEST_F(CommCheckTest, UnusableControllerOnThePageSendsItBackToTheTop) {
  StartController(1, 38400, 99, 20099);
  WriteManualSettings(1, 38400, {"ENC_CLR=1"});
  prompt_.ExpectMessage(1104).ExpectMessage(1904);
  QWidget top;
  CPageComm page(nullptr);
  page.CreatePage(&top);
  Click(page, C::kIdCheck);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !returnsToTop_.empty(); }, 20000));
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassUnusable);
}

TEST_F(CommCheckTest, StartUpDialogShowsTheRefusalAndStaysOpen) {
  StartController(1, 38400, 300, 10099);
  WriteManualSettings(1, 38400, {"ENC_CLR=1"});
  prompt_.ExpectMessage(1104).ExpectMessage(1900);
  CDlgComm dialog(0, nullptr);
  QTimer::singleShot(0, [&] { Click(dialog, C::kIdCheck); });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (prompt_.Pending() == 0 && dialog.IsItemEnabled(C::kIdNext) && !dialog.GetModbus()) Click(dialog, C::kIdNext);
  });
  poll.start(20);
  EXPECT_EQ(dialog.DoModal(), 1);
  QTest::qWait(50);
  EXPECT_TRUE(returnsToTop_.empty());
}

TEST_F(CommCheckTest, CheckWhileACheckRunsDoesNothing) {
  StartController(1, 38400);
  WriteManualSettings(1, 38400, {"ENC_CLR=1"});
  prompt_.ExpectMessage(1104);
  auto screen = Open<CDlgComm>(0);
  CDlgComm& dialog = *screen;
  Click(dialog, C::kIdCheck);
  ASSERT_NE(dialog.GetModbus(), nullptr);
  EXPECT_FALSE(dialog.IsDialogEnabled());  // the progress window is the operator's control
  dialog.OpenPort();
  ASSERT_TRUE(WaitForCheckEnd(dialog, 20000));
  EXPECT_EQ(opens_, 1);
  EXPECT_TRUE(dialog.IsDialogEnabled());
}

TEST_F(CommCheckTest, CancelEndsTheCheckSilentlyAndSavesNothing) {
  StartController(5, 38400);  // never answers ID 1: the check waits in its retries
  WriteManualSettings(1, 38400);
  auto screen = Open<CDlgComm>(0);
  CDlgComm& dialog = *screen;
  Click(dialog, C::kIdCheck);
  ASSERT_NE(dialog.GetProgress(), nullptr);
  QTest::mouseClick(dialog.GetProgress()->ItemAs<QAbstractButton>(CDlgPrgress::kIdCancel), Qt::LeftButton);
  EXPECT_EQ(dialog.GetModbus(), nullptr);
  QTest::qWait(400);  // a late time-out of the ended exchange shows nothing
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdNext));
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kEncClr), 0);
}

}  // namespace
