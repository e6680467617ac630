#include <QTest>

#include "link/CModbus.h"
#include "operations/CDlgPrgress.h"
#include "platform/PlainComboList.h"
#include "tests/gui_write/WriteFixture.h"

namespace {

using D = CDlgCnffile;
using Groups = std::vector<std::pair<int, int>>;  // group, requests

class WriteTest : public WriteFixture {};

// ---- the whole write ----

struct WriteCase {
  const char* name;
  int row;
  int encClr;
  Groups groups;
  int message;
};

const WriteCase kWriteCases[] = {
    {"Both", 0, 0, {{11, 2}, {2, 2}, {10, 1}, {7, 25}, {6, 25}, {3, 2}, {9, 64}, {8, 64}}, 1302},
    {"BothEncClr", 0, 1, {{11, 2}, {2, 2}, {10, 1}, {7, 25}, {6, 25}, {5, 2}, {3, 2}, {9, 64}, {8, 64}}, 1302},
    {"ParamsOnly", 1, 0, {{11, 2}, {2, 2}, {10, 1}, {7, 25}, {6, 25}, {3, 2}}, 1302},
    {"StepsOnlyEncClr", 2, 1, {{11, 2}, {2, 2}, {10, 1}, {5, 2}, {3, 2}, {9, 64}, {8, 64}}, 1303},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteSequenceTest : public WriteFixture, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteSequenceTest, RunsTheGroupsInOrderAndTheControllerHoldsTheRequest) {
  const WriteCase& c = GetParam();
  Connect();
  WriteSettings({"ENC_CLR=" + std::to_string(c.encClr)});
  SimController& controller = sim_->Controller();
  // What the controller holds before: another pattern, and values in the encoder registers.
  ParamImage before{};
  for (std::size_t i = 0; i < before.bytes.size(); ++i) before.bytes[i] = static_cast<std::uint8_t>(0xA5 ^ i);
  SetRegister(before, 0x00EE, 20099);  // the controller's own APL number
  StepImage stepsBefore{};
  stepsBefore.bytes.fill(0xEE);
  controller.LoadParamArea(before);
  controller.LoadStepArea(stepsBefore);
  controller.SetRegister(0x9208, 0x1111);
  controller.SetRegister(0x920B, 0x2222);
  controller.SetRegister(0x920C, 0x3333);
  const std::uint8_t ownHigh = static_cast<std::uint8_t>(controller.Register(0x000C) >> 8);
  FillImages();
  const StepImage steps = step_;

  prompt_.ExpectMessage(c.message);
  auto dialog = OpenDialog(c.row);
  Click(*dialog, D::kIdWrite);
  Click(*dialog, D::kIdWrite);  // a second press while the exchange runs does nothing
  ASSERT_TRUE(WaitIdle(*dialog));

  EXPECT_EQ(RecordedGroups(), c.groups);
  const bool params = c.row != 2;
  const bool stepData = c.row != 1;

  // The request's image carries the marks of the write.
  const std::uint16_t dateCode = ThisMonthsDateCode();
  EXPECT_EQ(param_.bytes[25], 200);
  EXPECT_EQ(param_.bytes[476] << 8 | param_.bytes[477], 20099);
  EXPECT_EQ(param_.bytes[478] << 8 | param_.bytes[479], dateCode);

  // The controller holds the image, except where the write sets values.
  ParamImage expected = params ? param_ : before;
  SetRegister(expected, 0x000C, static_cast<std::uint16_t>(ownHigh << 8 | kFinalLow));
  SetRegister(expected, 0x00EF, dateCode);
  if (params) SetRegister(expected, 0x00EE, 20099);
  EXPECT_EQ(controller.ParamArea().bytes, expected.bytes);
  EXPECT_EQ(controller.StepArea().bytes, stepData ? steps.bytes : stepsBefore.bytes);
  const std::uint16_t enc = c.encClr ? 0 : 1;
  EXPECT_EQ(controller.Register(0x9208), enc * 0x1111);
  EXPECT_EQ(controller.Register(0x920B), enc * 0x2222);
  EXPECT_EQ(controller.Register(0x920C), enc * 0x3333);

  // The box, with the information icon, after the exchange; the dialog stays open.
  ASSERT_EQ(prompt_.ShownPrompts().size(), 1u);
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Information);
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.text, StringTable::Load(c.message));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->IsDialogEnabled());
  EXPECT_EQ(dialog->GetProgress(), nullptr);
  EXPECT_EQ(CDialogCom::GetStepCounter(), 0);
  EXPECT_TRUE(svNumbers_.empty());  // the write reports no SV number
}

INSTANTIATE_TEST_SUITE_P(Contents, WriteSequenceTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteTest, DateCodeComesFromTheClockOfTheWrite) {
  Connect();
  WriteSettings({"ENC_CLR=0"});
  FillImages();
  CDlgCnffile::SetClock([] { return LocalTime(2027, 3); });
  prompt_.ExpectMessage(1302);
  auto dialog = OpenDialog(1);
  ASSERT_TRUE(RunWrite(*dialog));
  EXPECT_EQ(param_.bytes[478], 0x27);
  EXPECT_EQ(param_.bytes[479], 0x03);
  EXPECT_EQ(sim_->Controller().Register(0x00EF), 0x2703);
}

TEST(DateCodeTest, ReadsTheYearAndMonthDigitsAsHex) {
  const struct {
    int year, month;
    std::uint16_t code;
  } cases[] = {{2026, 12, 0x2612}, {2027, 1, 0x2701}, {2027, 3, 0x2703}, {2030, 10, 0x3010}, {2099, 9, 0x9909}};
  for (const auto& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = 1;
    EXPECT_EQ(CDlgCnffile::DateCodeOf(t), c.code) << c.year << "-" << c.month;
  }
}

// ---- refused controllers ----

struct RefusalCase {
  int sv;
  int apl;
  int message;
  int controllerClass;
};

class RefusalTest : public WriteFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, EndsWithThreeAndGoesBackToTheTopWritingNothing) {
  const RefusalCase& c = GetParam();
  Connect(c.sv, c.apl);
  FillImages();
  prompt_.ExpectMessage(c.message);
  CDlgCnffile dialog;
  dialog.SetData(0, param_.data(), step_.data(), kFinalLow, kProduct, "", "1");
  QTimer::singleShot(0, [&] { Click(dialog, D::kIdWrite); });
  EXPECT_EQ(dialog.DoModal(), D::kResultRefused);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !returnsToTop_.empty(); }, 5000));
  EXPECT_EQ(returnsToTop_[0], reinterpret_cast<WParam>(static_cast<CDialogCom*>(&dialog)));
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Warning);
  EXPECT_EQ(CDialogCom::GetControllerClass(), c.controllerClass);
  EXPECT_EQ(RecordedGroups(), (Groups{{11, 2}}));
  EXPECT_EQ(dialog.GetModbus(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Classes, RefusalTest,
                         ::testing::Values(RefusalCase{300, 10099, 1900, CDialogCom::kClassBackupOnly},
                                           RefusalCase{99, 20099, 1904, CDialogCom::kClassUnusable}));

// ---- failures and cancel ----

TEST_F(WriteTest, LineCutDuringTheStepWriteLeavesTheDialogOpenAndWriteAgainRunsItAll) {
  Connect();
  WriteSettings({"ENC_CLR=0"});
  StepImage stepsBefore{};
  stepsBefore.bytes.fill(0xEE);
  sim_->Controller().LoadStepArea(stepsBefore);
  FillImages();
  prompt_.ExpectMessage(1202);
  auto dialog = OpenDialog(0);
  Click(*dialog, D::kIdWrite);
  // Once nine steps are on the line, the controller answers nothing more.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return LastGroup().first == 9 && LastGroup().second >= 9; }, 60000));
  sim_->SetFaults({SimFault{SimFaultKind::NoReply, {}}});
  ASSERT_TRUE(WaitIdle(*dialog));
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Error);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->IsDialogEnabled());
  EXPECT_EQ(dialog->GetProgress(), nullptr);

  // The step that got no reply: the last request on the line, sent three
  // times; or, when the reply before it came late on a loaded machine, the
  // step after the last one on the line, held back by a sync that got none.
  auto frames = sim_->Received();
  std::size_t syncs = 0;
  for (; !frames.empty() && IsSync(frames.back()); frames.pop_back()) ++syncs;
  ASSERT_GE(frames.size(), 3u);
  const int last = ((frames.back()[2] << 8 | frames.back()[3]) - 0x400) / 16 + 1;
  if (syncs == 0) {
    EXPECT_EQ(frames[frames.size() - 1], frames[frames.size() - 2]);
    EXPECT_EQ(frames[frames.size() - 2], frames[frames.size() - 3]);
  } else {
    EXPECT_EQ(syncs, 3u);
  }
  const int failed = syncs == 0 ? last : last + 1;
  ASSERT_GE(failed, 10);
  ASSERT_LE(failed, 64);
  EXPECT_EQ(RecordedGroups(), (Groups{{11, 2}, {2, 2}, {10, 1}, {7, 25}, {6, 25}, {3, 2}, {9, last}}));

  // Parameters complete (register 0x000C final); the steps before the failed
  // one written (the controller may have taken that one without its reply
  // reaching us), the steps after it as before.
  const SimController& controller = sim_->Controller();
  EXPECT_EQ(controller.Register(0x000C) & 0xFF, kFinalLow);
  EXPECT_EQ(controller.Register(0x0010), param_.bytes[0x20] << 8 | param_.bytes[0x21]);
  const StepImage held = controller.StepArea();
  const long done = (failed - 1) * 32L;
  EXPECT_TRUE(std::equal(held.bytes.begin(), held.bytes.begin() + done, step_.bytes.begin()));
  EXPECT_TRUE(std::equal(held.bytes.begin() + done + 32, held.bytes.end(), stepsBefore.bytes.begin() + done + 32));

  // The line is back: Write runs the whole sequence again, after one sync
  // for the step write still owed.
  sim_->SetFaults({});
  const std::size_t first = sim_->Received().size();
  prompt_.ExpectMessage(1302);
  ASSERT_TRUE(RunWrite(*dialog));
  EXPECT_TRUE(IsSync(sim_->Received()[first]));
  EXPECT_EQ(RecordedGroups(first), (Groups{{11, 2}, {2, 2}, {10, 1}, {7, 25}, {6, 25}, {3, 2}, {9, 64}, {8, 64}}));
  EXPECT_EQ(controller.StepArea().bytes, step_.bytes);
}

TEST_F(WriteTest, CancelDuringTheParameterReadBackActsBeforeTheNextReadRequest) {
  Connect();
  WriteSettings({"ENC_CLR=0"});
  FillImages();
  auto dialog = OpenDialog(0);
  Click(*dialog, D::kIdWrite);
  // In the wait after the third read-back reply: the next request has not gone out.
  QTimer* wait = ReadBackWait(*dialog);
  ASSERT_NE(wait, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return wait->isActive() && LastGroup() == std::make_pair(6, 3); }, 30000));
  const std::size_t sent = sim_->Received().size();
  ASSERT_NE(dialog->GetProgress(), nullptr);
  EXPECT_FALSE(dialog->IsDialogEnabled());
  Click(*dialog->GetProgress(), CDlgPrgress::kIdCancel);

  EXPECT_FALSE(wait->isActive());
  EXPECT_EQ(dialog->GetModbus(), nullptr);
  EXPECT_EQ(dialog->GetProgress(), nullptr);
  EXPECT_TRUE(dialog->IsDialogEnabled());
  QTest::qWait(300);
  EXPECT_EQ(sim_->Received().size(), sent);
  EXPECT_EQ(sim_->Controller().Register(0x000C) & 0xFF, 200);  // the final value was never written
}

// The progress window counts the parameter blocks out of 25 and the steps
// out of 64, each group on a window of its own.
TEST_F(WriteTest, ProgressCountsBlocksAndStepsOverTheWholeGroup) {
  Connect();
  WriteSettings({"ENC_CLR=0"});
  FillImages();
  prompt_.ExpectMessage(1302);
  auto dialog = OpenDialog(0);
  Click(*dialog, D::kIdWrite);
  QTimer* wait = ReadBackWait(*dialog);
  ASSERT_NE(wait, nullptr);
  const struct {
    int group;
    int replies;
    const char* text;
    const char* percent;
  } points[] = {{6, 3, "Verifying.", "8%"}, {8, 32, "Verifying.", "48%"}};
  for (const auto& p : points) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wait->isActive() && LastGroup() == std::make_pair(p.group, p.replies); }, 60000));
    CDlgPrgress* progress = dialog->GetProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetItemText(CDlgPrgress::kIdText), p.text);
    EXPECT_EQ(progress->GetItemText(CDlgPrgress::kIdPercent), p.percent) << p.group;
    EXPECT_EQ(progress->GetTotal(), p.group == 6 ? 25 : 64);
  }
  ASSERT_TRUE(WaitIdle(*dialog));
}

// Closing the dialog while a group without a progress window runs ends the
// exchange before the dialog goes: the late reply reaches nothing.
struct CloseCase {
  const char* name;
  int code;
};

class CloseWhileRunningTest : public WriteFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWhileRunningTest, EndsTheExchangeFirst) {
  const CloseCase& c = GetParam();
  // Request 4, the write of register 0x000C in group 2, is answered late.
  Connect(300, 20099, {SimFault{SimFaultKind::Late, {{4, 4}}}});
  WriteSettings({"ENC_CLR=0"});
  FillImages();
  auto dialog = OpenDialog(0);
  Click(*dialog, D::kIdWrite);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim_->Received().size() >= 4; }, 10000));
  ASSERT_NE(dialog->GetModbus(), nullptr);
  if (c.code == D::kResultBack)
    Click(*dialog, D::kIdBack);
  else if (std::string(c.name) == "Escape")
    QTest::keyClick(dialog->Item(D::kIdContent), Qt::Key_Escape);
  else
    dialog->PostClose();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
  EXPECT_EQ(dialog->result(), c.code);
  EXPECT_EQ(dialog->GetModbus(), nullptr);
  EXPECT_EQ(CDialogCom::GetExchangeOwner(), nullptr);
  const std::size_t sent = sim_->Received().size();
  dialog.reset();
  QTest::qWait(400);  // the late reply arrives now
  EXPECT_EQ(sim_->Received().size(), sent);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWhileRunningTest,
                         ::testing::Values(CloseCase{"Back", 1}, CloseCase{"Escape", 2}, CloseCase{"CloseBox", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A read-back reply lost on the line: the read goes out again and the reply
// to it is taken for that read; before the next request one sync shows that
// the lost reply is not to come. The write completes, and the controller
// holds exactly what was written.
struct LostReadBackCase {
  const char* name;
  const char* content;  // the write case, by name
  int group;            // 6 or 8
  int read;             // the read of the group whose reply is lost, from 0
};

class LostReadBackReplyTest : public WriteFixture, public ::testing::WithParamInterface<LostReadBackCase> {
 protected:
  // Each read-back reply taken, checked against the registers it was read
  // from: the last request on the line is the read it answers (nothing goes
  // out while a reply is handled).
  void CheckReadBackRepliesAsTheyCome() {
    dispatcher_.SetHandler([this](MessageId m, WParam w, LParam l) {
      const auto frames = m == WM_RECV_DATA ? sim_->Received() : std::vector<std::vector<std::uint8_t>>{};
      if (!frames.empty()) {
        const auto& read = frames.back();
        const int group = GroupOf(read);
        if (group == 6 || group == 8) {
          const int start = read[2] << 8 | read[3];
          const int count = read[4] << 8 | read[5];
          std::vector<std::uint8_t> bytes;
          for (int r = start; r < start + count; ++r) {
            bytes.push_back(static_cast<std::uint8_t>(sim_->Controller().Register(r) >> 8));
            bytes.push_back(static_cast<std::uint8_t>(sim_->Controller().Register(r) & 0xFF));
          }
          SendStatus held;
          EXPECT_TRUE(CModbus::DecodeReadData(held, start, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
          const auto* taken = reinterpret_cast<const SendStatus*>(w);
          EXPECT_EQ(std::vector<std::uint32_t>(taken->values, taken->values + taken->valueCount),
                    std::vector<std::uint32_t>(held.values, held.values + held.valueCount))
              << "read of register " << start;
          ++readBackReplies_;
        }
      }
      return Route(m, w, l);
    });
  }

  int readBackReplies_ = 0;
};

TEST_P(LostReadBackReplyTest, ReadIsSentAgainAndOneSyncFollows) {
  const LostReadBackCase& c = GetParam();
  const WriteCase& write = *std::find_if(std::begin(kWriteCases), std::end(kWriteCases),
                                         [&](const WriteCase& w) { return std::string(w.name) == c.content; });
  // The lost request's number on the line: the requests of the groups before, then the read.
  int before = 0;
  for (auto g = write.groups.begin(); g->first != c.group; ++g) before += g->second;
  const int lost = before + c.read + 1;
  int clean = 0;
  for (const auto& [group, requests] : write.groups) clean += requests;
  Connect(300, 20099, {*SimFault::Parse("none:" + std::to_string(lost))});
  WriteSettings({"ENC_CLR=" + std::to_string(write.encClr)});
  SimController& controller = sim_->Controller();
  StepImage stepsBefore{};
  stepsBefore.bytes.fill(0xEE);
  controller.LoadStepArea(stepsBefore);
  const std::uint8_t ownHigh = static_cast<std::uint8_t>(controller.Register(0x000C) >> 8);
  FillImages();
  const StepImage steps = step_;
  CheckReadBackRepliesAsTheyCome();

  prompt_.ExpectMessage(write.message);
  auto dialog = OpenDialog(write.row);
  ASSERT_TRUE(RunWrite(*dialog));
  prompt_.VerifyNoneLeft();

  // The lost read twice, the sync, then the next request; nothing else added.
  const auto frames = sim_->Received();
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(clean + 2));
  EXPECT_EQ(GroupOf(frames[lost - 1]), c.group);
  EXPECT_EQ(frames[lost], frames[lost - 1]);
  EXPECT_TRUE(IsSync(frames[lost + 1]));
  EXPECT_FALSE(IsSync(frames[lost + 2]));
  EXPECT_NE(frames[lost + 2], frames[lost - 1]);
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const auto& f) { return IsSync(f); }), 1);
  EXPECT_EQ(RecordedGroups(), write.groups);
  int readBacks = 0;
  for (const auto& [group, requests] : write.groups) readBacks += group == 6 || group == 8 ? requests : 0;
  EXPECT_EQ(readBackReplies_, readBacks);

  ParamImage expected = param_;
  SetRegister(expected, 0x000C, static_cast<std::uint16_t>(ownHigh << 8 | kFinalLow));
  SetRegister(expected, 0x00EF, ThisMonthsDateCode());
  EXPECT_EQ(controller.ParamArea().bytes, expected.bytes);
  EXPECT_EQ(controller.StepArea().bytes, write.row != 1 ? steps.bytes : stepsBefore.bytes);  // 1: parameters only
}

INSTANTIATE_TEST_SUITE_P(
    ReadBacks, LostReadBackReplyTest,
    ::testing::Values(LostReadBackCase{"ParamRead", "ParamsOnly", 6, 3},
                      LostReadBackCase{"LastParamRead", "ParamsOnly", 6, 24},  // the closing step's read follows
                      LostReadBackCase{"StepRead", "Both", 8, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteTest, WriteWithoutAnOpenPortShowsThePortErrorAndSendsNothing) {
  StartController(kId, kBaud);
  FillImages();
  prompt_.ExpectMessage(1101);
  auto dialog = OpenDialog(0);
  Click(*dialog, D::kIdWrite);
  EXPECT_EQ(prompt_.Pending(), 0u);
  EXPECT_EQ(dialog->GetModbus(), nullptr);
  QTest::qWait(100);
  EXPECT_TRUE(sim_->Received().empty());
}

// ---- the window ----

TEST_F(WriteTest, ShowsTheRequest) {
  const struct {
    int row;
    const char* version;
    const char* shown;
  } cases[] = {{0, "2", "2.00"}, {1, "1.5", "1.50"}, {2, " 3.456", "3.46"}, {0, "x", "0.00"}};
  for (const auto& c : cases) {
    FillImages();
    auto dialog = OpenDialog(c.row, c.version);
    EXPECT_EQ(param_.bytes[25], 200);
    EXPECT_EQ(dialog->GetItemText(D::kIdVersion), c.shown) << c.version;
    EXPECT_EQ(dialog->GetItemText(D::kIdActProduct), kProduct);
    EXPECT_EQ(dialog->GetItemText(D::kIdCtrlProduct), std::string("VMQ*1*-") + kProduct);
    EXPECT_EQ(dialog->GetItemText(D::kIdContent), CDlgCnffile::GetWriteContentText(c.row));
    EXPECT_EQ(dialog->GetWindowText(), "Check");
    EXPECT_EQ(dialog->GetItemText(D::kIdWrite), "Write");
    EXPECT_EQ(dialog->GetItemText(D::kIdBack), "Back");
  }
}

TEST_F(WriteTest, KeepsAFixedSizeAndEnterDoesNothing) {
  FillImages();
  for (Language language : {Language::English, Language::Japanese}) {
    StringTable::SetLanguage(language);
    auto dialog = OpenDialog(0);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    QTest::keyClick(dialog->Item(D::kIdContent), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_TRUE(dialog->isVisible());
    if (const char* folder = std::getenv("VMQ_SCREENSHOT_DIR")) {
      const char* tag = language == Language::English ? "en" : "ja";
      dialog->grab().save(QString("%1/cnffile-%2.png").arg(folder, tag));
    }
  }
}

TEST(WriteContentTest, FillsTheThreeRowsAndSelectsTheFirst) {
  StringTable::SetLanguage(Language::English);
  PlainComboList combo;
  CDlgCnffile::FillWriteContentCombo(combo);
  EXPECT_EQ(combo.Entries(), (std::vector<std::string>{"Parameter & Step data", "Parameter only", "Step data only"}));
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(CDlgCnffile::GetWriteContentText(3), "");
  StringTable::SetLanguage(Language::Japanese);
  EXPECT_EQ(CDlgCnffile::GetWriteContentText(1), StringTable::Load(802, Language::Japanese));
  StringTable::SetLanguage(Language::English);
}

}  // namespace
