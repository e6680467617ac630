/*
 * Runs the backup dialog. Ref picks a save path and enables Backup. Backup clears the data set and
 * starts the check group. Each reply arrives in OnRecvData, which works out the phase from the
 * check flag and the shared step counter, moves the progress window, stores the values, and then
 * either sends the group's next request or moves to the next stage. The check gives the SV and APL
 * numbers and the controller class; the parameter read follows, then one step record after
 * another. After the last step the data set is saved and the exchange ends.
 */
#include "operations/CDlgBackup.h"

#include <QLayout>

#include "data/CBackupFileRw.h"
#include "link/CCommand.h"
#include "link/CModbus.h"
#include "link/RequestGroupIds.h"
#include "link/SendStatus.h"
#include "platform/IPrompt.h"
#include "platform/StringTable.h"

using namespace RequestGroupIds;

namespace {

// The step records: their number and the registers of one.
constexpr int kSteps = 64;
constexpr int kStepRegisters = 16;

constexpr int kMsgCompleted = 1401;
constexpr int kTextParams = 1509;
constexpr int kTextSteps = 1510;
constexpr int kMsgAskBackup = 1903;
constexpr int kMsgUnusable = 1904;

constexpr ControlText kTexts[] = {
    {0, 600},  // the caption
    {CDlgBackup::kIdFileGroup, 601},
    {CDlgBackup::kIdRef, 602},
    {CDlgBackup::kIdBack, 603},
    {CDlgBackup::kIdBackup, 604},
};

int RequestCount(int group) { return static_cast<int>(CCommand().GetRequestCount(static_cast<std::uint32_t>(group))); }

}  // namespace

CDlgBackup::CDlgBackup(QWidget* parent) : CDialogCom(kTemplateId, parent), data_(std::make_unique<CFileBind>()) {
  // A refused controller (verdict 1) leads back to the top instead of only ending the exchange.
  rtnTop_ = 1;
  OnClicked(kIdRef, [this] { OnBnClickedRef(); });
  OnClicked(kIdBackup, [this] { OnBnClickedBackup(); });
  OnClicked(kIdBack, [this] { Leave(0); });
}

CDlgBackup::~CDlgBackup() = default;

bool CDlgBackup::OnInitDialog() {
  CDialogCom::OnInitDialog();
  // Backup stays disabled until Ref has produced a non-empty path.
  EnableItem(kIdBackup, false);
  SetTexts();
  return true;
}

void CDlgBackup::SetTexts() {
  SetItemTexts(kTexts);
}

// ---- the operator's buttons ----

void CDlgBackup::OnBnClickedRef() {
  if (GetModbus()) return;  // the running backup keeps the file it was started for
  const std::string chosen = CBackupFileRw().SelectSaveFile(kDefaultFileName);
  SetItemText(kIdPath, chosen);
  // A cancelled choice keeps the earlier path_, but the field shows empty and Backup is disabled.
  if (!chosen.empty()) path_ = chosen;
  EnableItem(kIdBackup, !chosen.empty());
}

void CDlgBackup::OnBnClickedBackup() {
  if (GetModbus()) return;  // a backup is running
  data_->Clear();
  BeginComm(kGroupCheck, 0, std::string());
}

void CDlgBackup::Leave(int code) {
  // The exchange and progress window end before the dialog, so no reply reaches a closed dialog.
  if (GetModbus() || GetProgress()) EndComm();
  EndDialog(code);
}

void CDlgBackup::OnClose() {
  // While the progress window shows, the dialog is disabled and its close
  // box does nothing: Cancel in the progress window stops the backup.
  if (!IsDialogEnabled()) return;
  Leave(kIdCancel);
}

DialogBase::KeyAction CDlgBackup::PreTranslateKey(int qtKey) {
  const bool enterOrEscape = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Escape;
  return enterOrEscape ? KeyAction::Swallow : KeyAction::Pass;
}

// ---- the exchange ----

CDlgBackup::Phase CDlgBackup::RunningPhase() const {
  if (checkFlag_) return Phase::Check;
  // Any step counter above zero means step reads; zero with no check flag means the parameter
  // read.
  return GetStepCounter() > 0 ? Phase::Steps : Phase::Params;
}

int CDlgBackup::SetProgress(int index, int attempt) {
  switch (RunningPhase()) {
    case Phase::Check:
      CDialogCom::OnSending(0, attempt);
      return RequestCount(kGroupCheck);
    case Phase::Params:
      CDialogCom::OnSending(index, attempt);
      return RequestCount(kGroupParamRead);
    case Phase::Steps:
      break;
  }
  const int count = RequestCount(kGroupStepRead);
  // The position counts across all steps: with 4 requests per step, step 3 request 1 is (3-1)*4+1
  // = 9.
  CDialogCom::OnSending((GetStepCounter() - 1) * count + index, attempt);
  return count;
}

void CDlgBackup::OnSending(int index, int attempt) { SetProgress(index, attempt); }

void CDlgBackup::OnRecvData(SendStatus* status) {
  const Phase phase = RunningPhase();
  const int index = static_cast<int>(status->requestIndex);
  const int count = SetProgress(index, 0);
  TakeValues(phase, *status);
  // Indexes run 0 to count-1; only the last reply of a group moves to the next stage.
  if (index < count - 1) {
    if (CModbus* exchange = GetModbus()) exchange->SendNext();
    return;
  }
  OnGroupDone(phase);
}

void CDlgBackup::TakeValues(Phase phase, const SendStatus& status) {
  if (phase != Phase::Check) {
    data_->AppendValues(phase == Phase::Steps ? 1 : 0, status.values, static_cast<int>(status.valueCount));
    return;
  }
  if (status.requestIndex == 0) {
    // Big-endian from the low bytes of two values: 0x12 and 0x34 give 0x1234.
    svNo_ = static_cast<int>(((status.values[0] & 0xFFu) << 8) | (status.values[1] & 0xFFu));
  } else {
    aplNo_ = static_cast<int>(status.values[0]);
    // Classification waits for the second reply because it needs both numbers.
    ClassifyController(svNo_, aplNo_);
  }
}

void CDlgBackup::OnGroupDone(Phase phase) {
  switch (phase) {
    case Phase::Check:
      OnCheckDone();
      return;
    case Phase::Params:
      data_->BuildParameterSection(svNo_);
      StartCommand(kGroupStepRead, 1, StringTable::Load(kTextSteps));
      // The range covers every request of all 64 steps.
      SetProgressRange(RequestCount(kGroupStepRead) * kSteps);
      return;
    case Phase::Steps:
      OnStepDone();
      return;
  }
}

void CDlgBackup::OnCheckDone() {
  const int verdict = CheckController();
  // 1 with rtnTop_ returns to the top; 2 (operator declined) only ends the exchange and leaves the
  // dialog open.
  if (verdict == 1 && rtnTop_) {
    ReturnToTop();
  } else if (verdict != 0) {
    EndComm();
  } else {
    StartCommand(kGroupParamRead, 1, StringTable::Load(kTextParams));
  }
}

void CDlgBackup::OnStepDone() {
  const int step = GetStepCounter() + 1;
  SetStepCounter(step);
  if (step <= kSteps) {
    // Each step moves the register offset by 16: step 2 starts at 16, step 64 at 1008.
    if (CModbus* exchange = GetModbus()) exchange->StartWithOffset((step - 1) * kStepRegisters);
    return;
  }
  data_->BuildStepSection();
  // The exchange ends whether or not the save succeeded.
  WriteBackupFile(*data_);
  EndComm();
}

bool CDlgBackup::WriteBackupFile(const CFileBind& data) {
  // Written through a temporary file that then takes the chosen name: a file
  // that cannot be made shows the write error and leaves an earlier one as it was.
  if (!CBackupFileRw().SaveFile(path_, data)) return false;
  ShowMessage(kMsgCompleted, MbIcon::Information);
  return true;
}

void CDlgBackup::EndComm() {
  DeleteModbus();
  CloseProgress();
}

int CDlgBackup::CheckController() {
  switch (GetControllerClass()) {
    case kClassFull:
      return 0;
    case kClassBackupOnly:
      // OK goes on (0); Cancel gives 2.
      return ShowMessage(kMsgAskBackup, MbIcon::Warning, MbButtons::OkCancel) == MbResult::Ok ? 0 : 2;
    default:
      ShowMessage(kMsgUnusable, MbIcon::Warning);
      return 1;
  }
}
