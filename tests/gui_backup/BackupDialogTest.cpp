// The backup dialog against the simulated controller: the file choice, the
// whole sequence of groups 11, 6 and 8, the controller classes, the progress
// window, and every way a backup can stop without leaving a file behind.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include "data/CBackupFileRw.h"
#include "data/CFileBind.h"
#include "link/CModbus.h"
#include "link/CTimer.h"
#include "operations/CDlgBackup.h"
#include "shell/CDlgMain.h"
#include "tests/gui_backup/BackupFixture.h"
#include "tests/support/SimRecord.h"

namespace {

constexpr int kParamRegisters = 0x180;
constexpr int kStepBase = 0x0400;
constexpr int kStepRegisters = 64 * 16;
constexpr int kAplRegister = 0x00EE;
constexpr int kSignedByteItems = 0x0160;  // 2-byte items kept as signed bytes

class BackupDialogTest : public BackupFixture {
 protected:
  std::unique_ptr<CDlgBackup> Open() {
    auto dialog = std::make_unique<CDlgBackup>(nullptr);
    dialog->CreatePopup(nullptr);
    dialog->show();
    return dialog;
  }

  std::filesystem::path BackupPath(const std::string& name = "BackupFile.bkp") const { return folder_.Path() / name; }

  // Ref. and the save dialog's answer; `replace`: a file there, and the operator replaces it.
  void Choose(CDlgBackup& dialog, const std::filesystem::path& path, bool replace = false) {
    prompt_.ExpectFileSave(path.string());
    if (replace) prompt_.ExpectMessage(605, MbResult::Yes);
    Click(dialog, CDlgBackup::kIdRef);
  }

  // Backup, then waits until the exchange has ended.
  static bool RunBackup(CDlgBackup& dialog) {
    Click(dialog, CDlgBackup::kIdBackup);
    // Long enough for a controller that takes up to 200 ms over each read.
    return WaitUntil([&] { return !dialog.GetModbus() && !dialog.GetProgress(); }, 120000);
  }

  // Values of our own in the parameter area (the APL number kept) and in the
  // step records, so that the file shows where each came from. Registers
  // 0x0160 to 0x017F hold signed bytes in 2-byte items: the file keeps their
  // low byte, so they hold what a signed byte gives.
  static void Fill(SimController& controller) {
    for (int r = 0; r < kParamRegisters; ++r) {
      const auto value = static_cast<std::uint16_t>(r * 37 + 11);
      const auto signedByte = static_cast<std::uint16_t>(static_cast<std::int8_t>(value & 0xFF));
      if (r != kAplRegister) controller.SetRegister(r, r >= kSignedByteItems ? signedByte : value);
    }
    for (int r = 0; r < kStepRegisters; ++r) controller.SetRegister(kStepBase + r, static_cast<std::uint16_t>(r * 101 + 7));
  }

  // The registers as the bytes of an image, high byte first.
  static std::vector<std::uint8_t> Bytes(const SimController& controller, int first, int count) {
    std::vector<std::uint8_t> bytes;
    for (int r = first; r < first + count; ++r) {
      bytes.push_back(static_cast<std::uint8_t>(controller.Register(r) >> 8));
      bytes.push_back(static_cast<std::uint8_t>(controller.Register(r) & 0xFF));
    }
    return bytes;
  }

  // Each backup's end message is scripted once its exchange gets there: the
  // communication error when a request is given up, "Completed" when the
  // last step has been read.
  void ScriptEndMessagesAsTheyCome() {
    GetMessageDispatcher()->SetHandler([this](MessageId m, WParam w, LParam l) {
      const auto* status = reinterpret_cast<const SendStatus*>(w);
      if (m == WM_SENDING && status->attempt >= CModbus::kGiveUpAttempt && status->error == 0)
        prompt_.ExpectMessage(1202);
      if (m == WM_RECV_DATA && CDialogCom::GetStepCounter() == 64) prompt_.ExpectMessage(1401);
      return Route(m, w, l);
    });
  }

  // Start register of a recorded read request.
  static int StartOf(const std::vector<std::uint8_t>& frame) { return frame[2] << 8 | frame[3]; }

  // The SV code of the file's header and a check that its images equal the controller's.
  static void ExpectFileEqualsController(const std::filesystem::path& path, const SimController& controller, int sv) {
    CFileBind back;
    ASSERT_EQ(CBackupFileRw().ReadFile(path.string(), &back, sv, 0), 1);
    EXPECT_EQ(back.GetSvCode(), sv);
    const std::vector<std::uint8_t> params(back.GetParamBytes(0), back.GetParamBytes(0) + 2 * kParamRegisters);
    const std::vector<std::uint8_t> steps(back.GetStepBytes(0), back.GetStepBytes(0) + 2 * kStepRegisters);
    EXPECT_EQ(params, Bytes(controller, 0, kParamRegisters));
    EXPECT_EQ(steps, Bytes(controller, kStepBase, kStepRegisters));
  }

  // One backup to `path` whose end message is scripted as it comes: either
  // "Completed" with the controller's exact content, or the communication
  // error with no file. True when it completed.
  bool BackupCompletesOrFailsCleanly(CDlgBackup& dialog, const std::filesystem::path& path,
                                     const SimController& controller) {
    Choose(dialog, path);
    const size_t before = prompt_.ShownMessageIds().size();
    if (!RunBackup(dialog)) {
      ADD_FAILURE() << "the backup never ended";
      return false;
    }
    prompt_.VerifyNoneLeft();
    const std::vector<int> shown = prompt_.ShownMessageIds();
    EXPECT_EQ(shown.size(), before + 1);
    if (shown.size() != before + 1) return false;
    if (shown.back() == 1401) {
      ExpectFileEqualsController(path, controller, 300);
      return true;
    }
    EXPECT_EQ(shown.back(), 1202);
    EXPECT_FALSE(std::filesystem::exists(path));
    return false;
  }

  // Backups to files of their own, Backup clicked again after each failure,
  // until one completes or `maxRuns` have run; each completes or fails
  // cleanly. Whether each completed, in order.
  std::vector<bool> BackUpUntilOneCompletes(CDlgBackup& dialog, const SimController& controller, size_t maxRuns) {
    std::vector<bool> completed;
    while (completed.empty() || (!completed.back() && completed.size() < maxRuns)) {
      const std::string run = std::to_string(completed.size() + 1);
      SCOPED_TRACE("run " + run);
      const std::filesystem::path path = BackupPath("slow-" + run + ".bkp");
      std::filesystem::remove(path);
      completed.push_back(BackupCompletesOrFailsCleanly(dialog, path, controller));
      if (HasFatalFailure()) break;
    }
    return completed;
  }

  // Requests that a late fault of `config` hits.
  static int LateRequests(const SimConfig& config) {
    int late = 0;
    for (const SimFault& fault : config.faults) {
      if (fault.kind != SimFaultKind::Late) continue;
      for (const auto& [first, last] : fault.ranges) late += last - first + 1;
    }
    return late;
  }

  // Backup on a paced line, at the real reply time-out, from a controller as
  // slow as `config` makes it, and Backup again until one completes. The
  // controller answers in order: every late reply has gone out before the
  // last backup's last one.
  void BackUpFromASlowController(SimConfig config, size_t maxRuns) {
    config.pace = true;  // at 38400 baud
    SimServer& sim = Connect(config);
    Fill(sim.Controller());
    auto dialog = Open();
    const std::vector<bool> completed = BackUpUntilOneCompletes(*dialog, sim.Controller(), maxRuns);
    EXPECT_TRUE(completed.back());
    EXPECT_EQ(sim.LateSent(), LateRequests(config));
    const auto frames = sim.Received();
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f[1] == 0x08; }))
        << "no reply was owed when a request was due";
  }
};

TEST_F(BackupDialogTest, BackupStaysDisabledUntilAFileIsChosen) {
  auto dialog = Open();
  EXPECT_FALSE(dialog->IsItemEnabled(CDlgBackup::kIdBackup));
  Choose(*dialog, BackupPath());
  EXPECT_EQ(dialog->GetItemText(CDlgBackup::kIdPath), BackupPath().string());
  EXPECT_TRUE(dialog->IsItemEnabled(CDlgBackup::kIdBackup));
  prompt_.ExpectFileSaveCancel();
  Click(*dialog, CDlgBackup::kIdRef);
  EXPECT_EQ(dialog->GetItemText(CDlgBackup::kIdPath), "");
  EXPECT_FALSE(dialog->IsItemEnabled(CDlgBackup::kIdBackup));
  const auto shown = prompt_.ShownPrompts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].file.fileName, "BackupFile.bkp");
  EXPECT_EQ(shown[0].file.defaultExtension, "bkp");
}

TEST_F(BackupDialogTest, TextsComeFromTheStringTableInBothLanguages) {
  struct Case {
    Language language;
    std::vector<std::string> texts;  // caption, group, Ref., Back, Backup
  };
  const Case cases[] = {
      {Language::English, {"Backup", "Backup file select", "Ref.", "Back", "Backup"}},
      {Language::Japanese, {"バックアップ", "バックアップファイル選択", "参照", "戻る", "バックアップ"}},
  };
  for (const Case& c : cases) {
    StringTable::SetLanguage(c.language);
    auto dialog = Open();
    const std::vector<std::string> shown = {
        dialog->GetWindowText(), dialog->GetItemText(CDlgBackup::kIdFileGroup), dialog->GetItemText(CDlgBackup::kIdRef),
        dialog->GetItemText(CDlgBackup::kIdBack), dialog->GetItemText(CDlgBackup::kIdBackup)};
    EXPECT_EQ(shown, c.texts);
  }
}

TEST_F(BackupDialogTest, BacksUpTheParameterAreaAndAllStepsWithTheSvNumberOfTheRun) {
  SimConfig config;
  config.sv = 250;  // with APL 10099: full use
  config.apl = 10099;
  SimServer& sim = Connect(config);
  Fill(sim.Controller());
  auto dialog = Open();
  Choose(*dialog, BackupPath());
  prompt_.ExpectMessage(1401);
  ASSERT_TRUE(RunBackup(*dialog));
  prompt_.VerifyNoneLeft();
  EXPECT_EQ(prompt_.ShownPrompts().back().message.icon, MbIcon::Information);
  ExpectFileEqualsController(BackupPath(), sim.Controller(), 250);

  // 2 + 25 + 64 reads: SV and APL, the parameter area in order, each step at its offset.
  const auto frames = DistinctRequests(sim.Received());
  ASSERT_EQ(frames.size(), 91u);
  EXPECT_EQ(StartOf(frames[0]), 0x900C);
  EXPECT_EQ(StartOf(frames[1]), kAplRegister);
  for (int i = 2; i < 27; ++i) {
    EXPECT_EQ(frames[i][1], 0x03);
    EXPECT_LT(StartOf(frames[i]), kParamRegisters);
    if (i > 2) {
      EXPECT_GT(StartOf(frames[i]), StartOf(frames[i - 1]));
    }
  }
  for (int step = 0; step < 64; ++step) EXPECT_EQ(StartOf(frames[27 + step]), kStepBase + step * 16) << step;
  EXPECT_TRUE(svReports_.empty());  // the backup reports no SV number
  EXPECT_TRUE(dialog->IsDialogEnabled());

  // A second run replaces the file with the controller's new values.
  sim.Controller().SetRegister(kStepBase + 5, 0xBEEF);
  prompt_.ExpectMessage(1401);
  ASSERT_TRUE(RunBackup(*dialog));
  ExpectFileEqualsController(BackupPath(), sim.Controller(), 250);
}

TEST_F(BackupDialogTest, BackupOnlyControllerAsksFirst) {
  struct Case {
    MbResult answer;
    bool written;
    size_t requests;
  };
  const Case cases[] = {{MbResult::Ok, true, 91}, {MbResult::Cancel, false, 2}};
  for (const Case& c : cases) {
    SimConfig config;
    config.apl = 1;  // SV 3.00 with another APL number: backup only
    SimServer& sim = Connect(config);
    Fill(sim.Controller());
    auto dialog = Open();
    std::filesystem::remove(BackupPath());
    const size_t before = prompt_.ShownPrompts().size();
    Choose(*dialog, BackupPath());
    prompt_.ExpectMessage(1903, c.answer);
    if (c.written) prompt_.ExpectMessage(1401);
    ASSERT_TRUE(RunBackup(*dialog));
    prompt_.VerifyNoneLeft();
    const auto question = prompt_.ShownPrompts()[before + 1].message;  // after the save dialog
    EXPECT_EQ(question.buttons, MbButtons::OkCancel);
    EXPECT_EQ(question.icon, MbIcon::Warning);
    EXPECT_EQ(std::filesystem::exists(BackupPath()), c.written);
    EXPECT_EQ(sim.Received().size(), c.requests);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassBackupOnly);
    if (c.written) ExpectFileEqualsController(BackupPath(), sim.Controller(), 300);
  }
}

TEST_F(BackupDialogTest, UnusableControllerSendsTheOperatorBackToTheTop) {
  SimConfig config;
  config.sv = 99;
  SimServer& sim = Connect(config);
  auto dialog = Open();
  Choose(*dialog, BackupPath());
  prompt_.ExpectMessage(1904);
  ASSERT_TRUE(RunBackup(*dialog));
  ASSERT_TRUE(WaitUntil([&] { return !returnsToTop_.empty(); }));
  EXPECT_EQ(dialog->result(), 3);
  EXPECT_EQ(returnsToTop_, std::vector<WParam>{reinterpret_cast<WParam>(dialog.get())});
  EXPECT_FALSE(std::filesystem::exists(BackupPath()));
  EXPECT_EQ(sim.Received().size(), 2u);
}

// A failure while the steps are read: the message of the failure, no new
// file, and an earlier file of that name as it was.
TEST_F(BackupDialogTest, FailureDuringTheStepsLeavesTheEarlierFile) {
  struct Case {
    const char* fault;
    int message;
  };
  const Case cases[] = {
      {"none:40-42", 1202},  // three transmissions without a reply
      {"cut:40", 1101},      // the line is cut: the next write fails, the port error
  };
  for (const Case& c : cases) {
    SimConfig config;
    config.faults = {*SimFault::Parse(c.fault)};
    Connect(config);
    WriteFile(BackupPath(), "EARLIER");
    auto dialog = Open();
    Choose(*dialog, BackupPath(), true);
    prompt_.ExpectMessage(c.message);
    ASSERT_TRUE(RunBackup(*dialog)) << c.fault;
    prompt_.VerifyNoneLeft();
    EXPECT_EQ(ReadFile(BackupPath()), "EARLIER") << c.fault;
    EXPECT_EQ(Names(folder_.Path()), (std::vector<std::string>{"BackupFile.bkp", "System"})) << c.fault;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->IsDialogEnabled());
  }
}

// The file that cannot be made: the write-failure message instead of
// "Completed", and whatever stood at that name stays as it was.
TEST_F(BackupDialogTest, FileThatCannotBeWrittenShowsTheWriteFailure) {
  Connect();
  struct Case {
    std::string name;
    bool folder;  // the chosen name is a folder; else an earlier file
  };
  const Case cases[] = {
      {"Folder.bkp", true},
      {std::string(250, 'b') + ".bkp", false},  // no room for a temporary name beside it
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = BackupPath(c.name);
    if (c.folder)
      std::filesystem::create_directory(path);
    else
      WriteFile(path, "EARLIER");
    auto dialog = Open();
    Choose(*dialog, path, true);
    // A folder is no earlier file: the message says only that nothing was written.
    prompt_.ExpectMessage(c.folder ? 1792 : 1790);
    ASSERT_TRUE(RunBackup(*dialog));
    prompt_.VerifyNoneLeft();
    const std::string text = "The backup file \"" + path.string() + "\" could not be written.";
    EXPECT_EQ(prompt_.ShownPrompts().back().message.text,
              c.folder ? text : text + "\nAn earlier file of that name has been left unchanged.");
    if (c.folder)
      EXPECT_TRUE(std::filesystem::is_empty(path));
    else
      EXPECT_EQ(ReadFile(path), "EARLIER");
    std::vector<std::string> expected = {c.name, "System"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder_.Path()), expected);
    std::filesystem::remove(path);
  }
}

// Back and the close box stay usable while the SV and APL numbers are read;
// either ends the exchange before the dialog ends, so no message follows.
TEST_F(BackupDialogTest, ClosingDuringTheCheckEndsTheExchangeFirst) {
  struct Case {
    bool closeBox;
    int result;
  };
  const Case cases[] = {{false, 0}, {true, 2}};
  for (const Case& c : cases) {
    SimConfig config;
    config.faults = {SimFault{SimFaultKind::NoReply, {}}};
    SimServer& sim = Connect(config);
    auto dialog = Open();
    Choose(*dialog, BackupPath());
    Click(*dialog, CDlgBackup::kIdBackup);
    ASSERT_NE(dialog->GetModbus(), nullptr);
    EXPECT_EQ(dialog->GetProgress(), nullptr);
    if (c.closeBox)
      dialog->close();
    else
      Click(*dialog, CDlgBackup::kIdBack);
    EXPECT_EQ(dialog->GetModbus(), nullptr);
    EXPECT_EQ(CDialogCom::GetExchangeOwner(), nullptr);
    EXPECT_EQ(dialog->result(), c.result);
    Pump(400);  // past three reply time-outs: an exchange still running would show 1202
    EXPECT_EQ(sim.RequestCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(BackupPath()));
  }
}

// While the SV and APL numbers are read no progress window disables the
// dialog, yet Ref. does nothing: no save dialog opens over the exchange, and
// the backup ends with the file it was started for. Afterwards Ref. works again.
TEST_F(BackupDialogTest, RefDoesNothingWhileTheExchangeRuns) {
  SimConfig config;
  config.faults = {*SimFault::Parse("none:1")};  // the first reply comes only after a resend
  SimServer& sim = Connect(config);
  Fill(sim.Controller());
  auto dialog = Open();
  Choose(*dialog, BackupPath());
  Click(*dialog, CDlgBackup::kIdBackup);
  ASSERT_NE(dialog->GetModbus(), nullptr);
  ASSERT_EQ(dialog->GetProgress(), nullptr);
  ASSERT_TRUE(dialog->IsItemEnabled(CDlgBackup::kIdRef));
  Click(*dialog, CDlgBackup::kIdRef);  // nothing is scripted: a save dialog would fail the test
  EXPECT_EQ(prompt_.ShownPrompts().size(), 1u);
  EXPECT_EQ(dialog->GetItemText(CDlgBackup::kIdPath), BackupPath().string());
  EXPECT_TRUE(dialog->IsItemEnabled(CDlgBackup::kIdBackup));

  prompt_.ExpectMessage(1401);
  ASSERT_TRUE(WaitUntil([&] { return !dialog->GetModbus() && !dialog->GetProgress(); }, 30000));
  prompt_.VerifyNoneLeft();
  ExpectFileEqualsController(BackupPath(), sim.Controller(), 300);

  Choose(*dialog, BackupPath("Next.bkp"));
  EXPECT_EQ(dialog->GetItemText(CDlgBackup::kIdPath), BackupPath("Next.bkp").string());
  prompt_.VerifyNoneLeft();
}

// The progress window shows each phase; while it shows, the dialog is
// disabled and its close box does nothing; Cancel there stops the backup
// without a message and without a file.
TEST_F(BackupDialogTest, ProgressWindowShowsThePhasesAndItsCancelStopsTheBackup) {
  SimConfig config;
  // A lost reply in group 6 (its resend is request 11, the sync that follows
  // request 12); step 22 (request 51) waits.
  config.faults = {*SimFault::Parse("none:10,51-53")};
  Connect(config);
  auto dialog = Open();
  Choose(*dialog, BackupPath());
  Click(*dialog, CDlgBackup::kIdBackup);
  auto progressText = [&] { return dialog->GetProgress() ? dialog->GetProgress()->GetItemText(CDlgPrgress::kIdText) : ""; };
  ASSERT_TRUE(WaitUntil([&] { return progressText() == "Backuping parameter."; }, 5000));
  EXPECT_FALSE(dialog->IsDialogEnabled());
  EXPECT_EQ(dialog->GetProgress()->GetTotal(), 25);
  ASSERT_TRUE(WaitUntil([&] { return progressText() == "Backuping step data."; }, 10000));
  EXPECT_EQ(dialog->GetProgress()->GetTotal(), 64);
  ASSERT_TRUE(WaitUntil([&] { return CDialogCom::GetStepCounter() == 22; }, 10000));
  dialog->close();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_NE(dialog->GetModbus(), nullptr);
  const int percent = dialog->GetProgress()->ItemAs<QProgressBar>(CDlgPrgress::kIdBar)->value();
  EXPECT_GE(percent, 33);  // step 22 of 64
  EXPECT_LE(percent, 34);
  Click(*dialog->GetProgress(), CDlgPrgress::kIdCancel);
  EXPECT_EQ(dialog->GetModbus(), nullptr);
  EXPECT_EQ(dialog->GetProgress(), nullptr);
  EXPECT_TRUE(dialog->IsDialogEnabled());
  Pump(400);
  EXPECT_FALSE(std::filesystem::exists(BackupPath()));
  EXPECT_EQ(prompt_.ShownMessageIds(), std::vector<int>{});
}

TEST_F(BackupDialogTest, EnterAndEscapeDoNothingAndASecondBackupWhileRunningIsIgnored) {
  SimConfig config;
  config.faults = {*SimFault::Parse("none:1")};  // the first reply comes only after a resend
  SimServer& sim = Connect(config);
  auto dialog = Open();
  Choose(*dialog, BackupPath());
  QTest::keyClick(dialog->Item(CDlgBackup::kIdPath), Qt::Key_Escape);
  QTest::keyClick(dialog->Item(CDlgBackup::kIdPath), Qt::Key_Return);
  Pump(50);
  EXPECT_TRUE(dialog->isVisible());
  prompt_.ExpectMessage(1401);
  Click(*dialog, CDlgBackup::kIdBackup);
  Click(*dialog, CDlgBackup::kIdBackup);  // the first run goes on alone
  ASSERT_TRUE(WaitUntil([&] { return !dialog->GetModbus() && !dialog->GetProgress(); }, 30000));
  // 91 reads, one resend and one sync: the APL number is read once, after
  // the sync has shown that the reply owed to the SV read's resend is not
  // to come.
  const auto frames = sim.Received();
  ASSERT_EQ(frames.size(), 93u);
  EXPECT_EQ(frames[2][1], 0x08);
  EXPECT_EQ(DistinctRequests(frames).size(), 92u);
}

// A technician backs up twice in a row, clicking Backup again (to another
// file) as soon as the first one's end message is dismissed. The last step
// read's reply comes late, and the controller answers nothing meanwhile, so
// replies owed to the first backup reach the line after it has ended. Each
// backup either completes with the controller's exact content or ends with
// the communication error and writes nothing. One may fail only if it began
// while the late reply was still to come; then the next starts at once, and
// within a few runs one completes.
TEST_F(BackupDialogTest, BackupRunTwiceInARowWithALateReplyNearTheEndOfTheFirst) {
  struct Case {
    int lateMs;
    bool firstCompletes;
  };
  const Case cases[] = {
      {150, true},    // the reply to the resend is owed as the second backup starts
      {700, false},   // given up; the owed replies come during a later backup
      {1500, false},  // ... several backups later
  };
  constexpr int kLastStepRead = 91;  // 2 + 25 + 64 requests
  constexpr size_t kMaxRuns = 8;     // a run that fails lasts three reply time-outs
  ASSERT_EQ(CTimer::Delay().count(), CTimer::kDelay.count());  // the line's own reply time-out
  ScriptEndMessagesAsTheyCome();
  for (const Case& c : cases) {
    SCOPED_TRACE("late by " + std::to_string(c.lateMs) + " ms");
    SimConfig config;
    config.pace = true;  // at 38400 baud
    config.lateMs = c.lateMs;
    SimServer& sim = Connect(config);
    Fill(sim.Controller());
    sim.SetFaults({*SimFault::Parse("late:" + std::to_string(kLastStepRead))});
    auto dialog = Open();
    std::vector<bool> completed;
    while (completed.size() < 2 || (!completed.back() && completed.size() < kMaxRuns)) {
      const int run = static_cast<int>(completed.size()) + 1;
      SCOPED_TRACE("run " + std::to_string(run));
      const std::filesystem::path path = BackupPath(std::to_string(c.lateMs) + "-" + std::to_string(run) + ".bkp");
      const bool busy = sim.LateSent() == 0;
      completed.push_back(BackupCompletesOrFailsCleanly(*dialog, path, sim.Controller()));
      if (HasFatalFailure()) return;
      if (!completed.back()) {
        EXPECT_TRUE(busy) << "a backup begun after the late reply had come failed";
      }
      if (run == 1) {
        EXPECT_EQ(completed.back(), c.firstCompletes);
        const auto frames = sim.Received();
        ASSERT_GT(frames.size(), static_cast<size_t>(kLastStepRead));
        EXPECT_EQ(StartOf(frames[kLastStepRead - 1]), kStepBase + 63 * 16);
        EXPECT_EQ(frames[kLastStepRead], frames[kLastStepRead - 1]);  // sent again before its reply came
      }
    }
    EXPECT_TRUE(completed.back());
    if (c.firstCompletes) {
      EXPECT_EQ(completed, (std::vector<bool>{true, true}));
    }
    EXPECT_EQ(sim.LateSent(), 1);
  }
}

// A slow spell: the controller takes its time over several requests in a
// row, a retransmission too, so a reply comes after its request has gone
// out again and the transmissions made meanwhile are answered one by one
// afterwards, each as slowly. A spell may also grow: each transmission in
// it takes longer than the one before, so the line stays quiet longer than
// any reply seen so far. Every such reply has the form of the next read's,
// yet none is taken for it: each backup either completes with the
// controller's exact content or ends with the communication error and
// writes nothing, and Backup again completes.
TEST_F(BackupDialogTest, BackupThroughASlowSpellTakesNoReplyForAnotherRequest) {
  struct Spell {
    std::vector<const char*> faults;  // numbered in the first backup's requests
    std::vector<int> lateMs;          // of a late fault without its own time; one row each
  };
  // Past one reply time-out, at two, just short of the give-up at three.
  const std::vector<int> evenly = {130, 200, 260};
  const std::vector<int> ownTimes = {0};  // each fault carries its own
  const Spell spells[] = {
      {{"late:12-13"}, evenly},  // among the parameter reads of 16 registers
      {{"late:26-28"}, evenly},  // the last parameter reads, before the first step
      {{"late:40-42"}, evenly},  // among the step reads
      {{"late:60-64"}, evenly},
      // Growing: what follows the first (its resend, or the sync after it) slower still.
      {{"late@120:12", "late@180:13"}, ownTimes},
      {{"late@150:14", "late@300:15"}, ownTimes},
      {{"late@200:20", "late@400:21-22"}, ownTimes},  // a third at the longer time
      {{"late@120:40", "late@180:41-42"}, ownTimes},
      {{"late@150:50", "late@300:51"}, ownTimes},
      {{"late@200:70", "late@400:71"}, ownTimes},
  };
  constexpr size_t kMaxRuns = 6;
  ASSERT_EQ(CTimer::Delay().count(), CTimer::kDelay.count());
  ScriptEndMessagesAsTheyCome();
  for (const Spell& spell : spells) {
    for (const int late : spell.lateMs) {
      SimConfig config;
      std::string row;
      for (const char* fault : spell.faults) {
        config.faults.push_back(*SimFault::Parse(fault));
        row += std::string(fault) + " ";
      }
      config.lateMs = late;
      SCOPED_TRACE(row + (late ? "by " + std::to_string(late) + " ms" : ""));
      BackUpFromASlowController(config, kMaxRuns);
      if (HasFatalFailure()) return;
    }
  }
}

// A controller that takes a random time over every request, now within the
// reply time-out and now past it (up to 140 ms, within a sync's shortest
// quiet period; up to 200 ms, past it, so that a sync goes out again and
// the read waits for its reply too): replies come after their request has
// gone out again, and the sync before the next request waits behind them. Each backup either
// completes with the controller's exact content or ends with the
// communication error and writes nothing, and Backup again completes.
TEST_F(BackupDialogTest, BackupFromAControllerOfRandomServiceTimesTakesNoReplyForAnotherRequest) {
  struct Road {
    int minMs;
    int maxMs;
    unsigned seed;
  };
  const Road roads[] = {{20, 130, 1}, {60, 140, 1}, {20, 200, 2}};
  constexpr size_t kMaxRuns = 6;
  ASSERT_EQ(CTimer::Delay().count(), CTimer::kDelay.count());
  ScriptEndMessagesAsTheyCome();
  for (const Road& road : roads) {
    SCOPED_TRACE(std::to_string(road.minMs) + "-" + std::to_string(road.maxMs) + " ms, seed " +
                 std::to_string(road.seed));
    SimConfig config;
    config.serviceMinMs = road.minMs;
    config.serviceMaxMs = road.maxMs;
    config.serviceSeed = road.seed;
    BackUpFromASlowController(config, kMaxRuns);
    if (HasFatalFailure()) return;
  }
}

// The controller stays silent through the SV read and the backup gives up
// with the communication error; after a pause the technician clicks Backup
// again, and it completes. The silent transmissions are still owed, however
// long ago they went out: the second backup begins with one sync, and then
// every read goes out once.
TEST_F(BackupDialogTest, BackupAgainAfterGivingUpOnASilentControllerCompletes) {
  ASSERT_EQ(CTimer::Delay().count(), CTimer::kDelay.count());
  for (const int pauseMs : {0, 1000, 3000}) {
    SCOPED_TRACE("pause " + std::to_string(pauseMs) + " ms");
    SimConfig config;
    config.pace = true;
    config.faults = {*SimFault::Parse("none:1-3")};
    SimServer& sim = Connect(config);
    Fill(sim.Controller());
    auto dialog = Open();
    std::filesystem::remove(BackupPath());
    Choose(*dialog, BackupPath());
    prompt_.ExpectMessage(1202);
    ASSERT_TRUE(RunBackup(*dialog));
    prompt_.VerifyNoneLeft();
    EXPECT_FALSE(std::filesystem::exists(BackupPath()));
    ASSERT_EQ(sim.RequestCount(), 3);  // the SV read, three times
    EXPECT_TRUE(dialog->IsItemEnabled(CDlgBackup::kIdBackup));

    Pump(pauseMs);
    prompt_.ExpectMessage(1401);
    ASSERT_TRUE(RunBackup(*dialog));
    prompt_.VerifyNoneLeft();
    ExpectFileEqualsController(BackupPath(), sim.Controller(), 300);
    const auto all = sim.Received();
    ASSERT_EQ(all.size(), 3u + 92u);
    EXPECT_EQ(all[3][1], 0x08);  // the sync
    const std::vector<std::vector<std::uint8_t>> second(all.begin() + 4, all.end());
    const auto frames = DistinctRequests(second);
    ASSERT_EQ(frames.size(), 91u);
    EXPECT_EQ(StartOf(frames[0]), 0x900C);
    EXPECT_EQ(StartOf(frames[1]), kAplRegister);
    EXPECT_EQ(StartOf(frames[90]), kStepBase + 63 * 16);
  }
}

// The Function page's Backup button opens the dialog modally; the main
// window routes its exchange.
TEST_F(BackupDialogTest, FunctionPageOpensTheBackupDialog) {
  SimServer& sim = Connect();
  Fill(sim.Controller());
  CDlgMain main;  // routes the registered messages from here on
  main.InitTabs();
  bool ran = false;
  OnNextModal([&](QWidget* window) {
    auto* dialog = qobject_cast<CDlgBackup*>(window);
    ASSERT_NE(dialog, nullptr);
    ran = true;
    EXPECT_FALSE(dialog->IsItemEnabled(CDlgBackup::kIdBackup));
    Choose(*dialog, BackupPath());
    prompt_.ExpectMessage(1401);
    ASSERT_TRUE(RunBackup(*dialog));
    Click(*dialog, CDlgBackup::kIdBack);
  });
  Click(main.PageFunc(), CPageFunc::kIdBackup);
  EXPECT_TRUE(ran);
  ExpectFileEqualsController(BackupPath(), sim.Controller(), 300);
}

}  // namespace
