#include "operations/CDlgCnffile.h"

#include <QLayout>
#include <QTimer>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "data/CIniRw.h"
#include "link/CCommand.h"
#include "link/CModbus.h"
#include "link/RequestGroupIds.h"
#include "link/SendStatus.h"
#include "platform/IComboList.h"
#include "platform/IPrompt.h"
#include "platform/StringTable.h"

using namespace RequestGroupIds;

namespace {

// The step records: their number and the registers of one.
constexpr int kSteps = 64;
constexpr int kStepRegisters = 16;

// Parameter image bytes the write sets.
constexpr int kReg0CLowByte = 25;  // low byte of register 0x000C
constexpr int kAplByte = 476;      // register 0x00EE
constexpr int kDateCodeByte = 478; // register 0x00EF
constexpr std::uint8_t kMarkLow = 200;

// Progress window texts and the end messages.
constexpr int kStrWritingParams = 1503;
constexpr int kStrWritingSteps = 1504;
constexpr int kStrVerifying = 1505;
constexpr int kMsgDoneWithParams = 1302;
constexpr int kMsgDoneStepsOnly = 1303;

constexpr char kControllerModel[] = "VMQ*1*";

constexpr ControlText kTexts[] = {
    {0, 500}, {1055, 501}, {1056, 502}, {1059, 503}, {1057, 505}, {1058, 506}, {1039, 507}, {1032, 508},
};

std::string S(int id) { return StringTable::Load(id); }

int Count(int group) { return static_cast<int>(CCommand().GetRequestCount(static_cast<std::uint32_t>(group))); }

// The text with its first "%s" replaced by arg; a text without one stays as it is.
std::string FormatOne(std::string text, const std::string& arg) {
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

// A decimal number as text shown with two decimals ("2" is "2.00"). The text
// is read as far as it forms a number, 0 when it forms none, in the C
// notation whatever the user's locale.
std::string TwoDecimals(const std::string& text) {
  const char* first = text.c_str();
  const char* last = first + text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(*first))) ++first;
  if (first < last && *first == '+') ++first;
  double value = 0.0;
  if (std::from_chars(first, last, value).ec != std::errc()) value = 0.0;
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return text;  // too long to show as a fixed number
  return std::string(buffer, result.ptr);
}

CDlgCnffile::Clock& ClockRef() {
  static CDlgCnffile::Clock clock;
  return clock;
}

}  // namespace

const CDlgCnffile::GroupHandler CDlgCnffile::kHandlers[] = {
    {kGroupCheck, &CDlgCnffile::OnCheckReply},
    {kGroupMark, &CDlgCnffile::OnMarkReply},
    {kGroupDateCode, &CDlgCnffile::OnDateCodeReply},
    {kGroupParamWrite, &CDlgCnffile::OnParamWriteReply},
    {kGroupParamRead, &CDlgCnffile::OnReadBackReply},
    {kGroupEncClr, &CDlgCnffile::OnEncClrReply},
    {kGroupFinalMark, &CDlgCnffile::OnFinalMarkReply},
    {kGroupStepWrite, &CDlgCnffile::OnStepWriteReply},
    {kGroupStepRead, &CDlgCnffile::OnReadBackReply},
};

CDlgCnffile::CDlgCnffile(QWidget* parent) : CDialogCom(kTemplateId, parent), paceTimer_(new QTimer(this)) {
  rtnTop_ = 1;
  paceTimer_->setObjectName("readBackWait");
  paceTimer_->setSingleShot(true);
  paceTimer_->setTimerType(Qt::PreciseTimer);
  connect(paceTimer_, &QTimer::timeout, this, [this] { OnPaceTimer(); });
  OnClicked(kIdWrite, [this] { OnBnClickedWrite(); });
  OnClicked(kIdBack, [this] { OnBack(); });
}

CDlgCnffile::~CDlgCnffile() {
  // Nothing of the exchange may reach the dialog once it is gone.
  paceTimer_->stop();
  DeleteModbus();
}

// ---- the request ----

void CDlgCnffile::SetData(int contentRow, std::uint8_t* paramImage, std::uint8_t* stepImage,
                          std::uint8_t finalLow0C, const std::string& productNo,
                          const std::string& secondText, const std::string& version) {
  contentRow_ = contentRow;
  paramImage_ = paramImage;
  stepImage_ = stepImage;
  reg0CData_[3] = finalLow0C;
  if (paramImage_) paramImage_[kReg0CLowByte] = kMarkLow;
  productNo_ = productNo;
  secondText_ = secondText;
  version_ = TwoDecimals(version);
}

CFileBind& CDlgCnffile::GetFileBind() { return fileBind_; }

void CDlgCnffile::FillWriteContentCombo(IComboList& combo) {
  for (const WriteContent& row : kWriteContents) combo.InsertString(row.index, GetWriteContentText(row.index));
  combo.SetCurSel(0);
}

std::string CDlgCnffile::GetWriteContentText(int row) {
  if (row < 0 || row >= kWriteContentCount) return {};
  return S(kWriteContents[row].stringId);
}

const WriteContent* CDlgCnffile::Content() const {
  return contentRow_ >= 0 && contentRow_ < kWriteContentCount ? &kWriteContents[contentRow_] : nullptr;
}

bool CDlgCnffile::WritesParams() const { return Content() && Content()->writeParams; }
bool CDlgCnffile::WritesSteps() const { return Content() && Content()->writeSteps; }

// ---- the window ----

bool CDlgCnffile::OnInitDialog() {
  CDialogCom::OnInitDialog();
  ShowData();
  SetTexts();
  return true;
}

void CDlgCnffile::ShowData() {
  SetItemTextMb(kIdActProduct, productNo_);
  SetItemTextMb(kIdCtrlProduct, std::string(kControllerModel) + "-" + productNo_);
  SetItemText(kIdContent, Content() ? GetWriteContentText(Content()->index) : std::string());
  SetItemText(kIdVersion, version_);
}

void CDlgCnffile::SetTexts() {
  SetItemTexts(kTexts);
}

void CDlgCnffile::OnBack() {
  EndComm();
  EndDialog(kResultBack);
}

void CDlgCnffile::OnClose() {
  // While a progress window runs the dialog is disabled: its close box does nothing then.
  if (GetProgress()) return;
  EndComm();
  EndDialog(kResultClosed);
}

// ---- the date code ----

std::uint16_t CDlgCnffile::DateCodeOf(const std::tm& local) {
  char digits[8] = {};
  if (std::strftime(digits, sizeof digits, "%y%m", &local) == 0) return 0;
  return static_cast<std::uint16_t>(std::strtol(digits, nullptr, 16));
}

void CDlgCnffile::SetClock(Clock clock) { ClockRef() = std::move(clock); }

void CDlgCnffile::StampDate() {
  const std::time_t now = ClockRef() ? ClockRef()() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::uint16_t code = DateCodeOf(local);
  dateCode_[0] = static_cast<std::uint8_t>(code >> 8);
  dateCode_[1] = static_cast<std::uint8_t>(code & 0xFF);
  paramImage_[kDateCodeByte] = dateCode_[0];
  paramImage_[kDateCodeByte + 1] = dateCode_[1];
}

void CDlgCnffile::SetAplNo() {
  paramImage_[kAplByte] = static_cast<std::uint8_t>((aplNo_ >> 8) & 0xFF);
  paramImage_[kAplByte + 1] = static_cast<std::uint8_t>(aplNo_ & 0xFF);
}

// ---- the sequence ----

void CDlgCnffile::OnBnClickedWrite() {
  if (GetModbus() || !Content() || !paramImage_ || (WritesSteps() && !stepImage_)) return;
  encClr_ = CIniRw::GetEncClr();
  StampDate();
  group_ = kGroupCheck;
  BeginComm(kGroupCheck, 0, "");
  if (!GetModbus()) group_ = 0;  // nothing started, or ended at once
}

void CDlgCnffile::Run(int group, int show, int textId, const std::uint8_t* data) {
  group_ = group;
  StartCommandEx(group, show, textId ? S(textId) : std::string(), data);
}

void CDlgCnffile::OnRecvData(SendStatus* status) {
  const int index = static_cast<int>(status->requestIndex);
  const int count = SetProgress(index, 0);
  const bool last = index >= count - 1;
  for (const GroupHandler& h : kHandlers) {
    if (h.group == group_) {
      (this->*h.handler)(*status, last);
      return;
    }
  }
}

// Group 11 (its request count is not the one SetProgress gives): the SV
// number, then the APL number and the controller check.
void CDlgCnffile::OnCheckReply(const SendStatus& status, bool) {
  if (status.requestIndex == 0) {
    svNo_ = static_cast<int>((status.values[0] & 0xFF) * 256 + (status.values[1] & 0xFF));
    GetModbus()->SendNext();
    return;
  }
  aplNo_ = static_cast<int>(status.values[0]);
  ClassifyController(svNo_, aplNo_);
  if (CheckController() != 0) {
    if (rtnTop_)
      ReturnToTop();
    else
      EndComm();
    return;
  }
  SetAplNo();
  Run(kGroupMark, 0, 0, nullptr);
}

// Group 2: register 0x000C read, then written with the controller's own high
// byte and 200.
void CDlgCnffile::OnMarkReply(const SendStatus& status, bool) {
  if (status.requestIndex == 0) {
    reg0CData_[0] = static_cast<std::uint8_t>(status.values[0] & 0xFF);
    GetModbus()->SetDataPointer(reg0CData_);
    GetModbus()->SendNext();
    return;
  }
  Run(kGroupDateCode, 0, 0, dateCode_);
}

void CDlgCnffile::OnDateCodeReply(const SendStatus&, bool) {
  if (WritesParams())
    Run(kGroupParamWrite, 1, kStrWritingParams, paramImage_);
  else
    StartClosingStep();
}

void CDlgCnffile::OnParamWriteReply(const SendStatus&, bool last) {
  if (!last) {
    GetModbus()->SendNext();  // the data pointer has moved on to the next block
    return;
  }
  Run(kGroupParamRead, 1, kStrVerifying, paramImage_);
}

// Groups 6 and 8: the next read request, or what follows, after the wait.
void CDlgCnffile::OnReadBackReply(const SendStatus&, bool last) {
  lastReplied_ = last;
  repliedAt_ = std::chrono::steady_clock::now();
  paceTimer_->start(kReadBackWait);
}

void CDlgCnffile::OnPaceTimer() {
  if (!GetModbus()) return;  // the exchange ended during the wait
  const auto waited = std::chrono::steady_clock::now() - repliedAt_;
  if (waited < kReadBackWait) {
    // A timer may fire a little early: the line keeps its full wait.
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(kReadBackWait - waited);
    paceTimer_->start(rest);
    return;
  }
  OnReadBackWaitOver();
}

void CDlgCnffile::OnReadBackWaitOver() {
  if (group_ == kGroupParamRead) {
    if (lastReplied_)
      StartClosingStep();
    else
      GetModbus()->SendNext();
    return;
  }
  const int step = GetStepCounter();
  if (step >= kSteps) {
    OnWriteFinished();
    return;
  }
  SetStepCounter(step + 1);
  GetModbus()->StartWithOffset(step * kStepRegisters);
}

void CDlgCnffile::StartClosingStep() {
  if (encClr_)
    Run(kGroupEncClr, 0, 0, encClrData_);
  else
    Run(kGroupFinalMark, 0, 0, nullptr);
}

void CDlgCnffile::OnEncClrReply(const SendStatus& status, bool) {
  if (status.requestIndex == 0) {
    GetModbus()->SetDataPointer(encClrData_);
    GetModbus()->SendNext();
    return;
  }
  Run(kGroupFinalMark, 0, 0, nullptr);
}

// Group 3: register 0x000C read, then written with the controller's own high
// byte and the request's final low byte.
void CDlgCnffile::OnFinalMarkReply(const SendStatus& status, bool) {
  if (status.requestIndex == 0) {
    reg0CData_[2] = static_cast<std::uint8_t>(status.values[0] & 0xFF);
    GetModbus()->SetDataPointer(reg0CData_ + 2);
    GetModbus()->SendNext();
    return;
  }
  if (!WritesSteps()) {
    OnWriteFinished();
    return;
  }
  Run(kGroupStepWrite, 1, kStrWritingSteps, stepImage_);
  SetProgressRange(Count(kGroupStepWrite) * kSteps);
}

// Step n written: step n + 1 from the next 32 bytes of the image, or the read-back.
void CDlgCnffile::OnStepWriteReply(const SendStatus&, bool) {
  const int step = GetStepCounter();
  if (step < kSteps) {
    SetStepCounter(step + 1);
    GetModbus()->StartWithOffset(step * kStepRegisters);
    return;
  }
  SetStepCounter(0);
  Run(kGroupStepRead, 1, kStrVerifying, stepImage_);
  SetProgressRange(Count(kGroupStepWrite) * kSteps);
}

// ---- progress ----

int CDlgCnffile::SetProgress(int index, int attempt) {
  int count = Count(kGroupParamWrite);
  int position = index;
  if (group_ == kGroupMark || group_ == kGroupFinalMark) {
    count = Count(kGroupMark);
  } else if (group_ == kGroupEncClr) {
    count = Count(kGroupEncClr);
  } else if ((group_ == kGroupStepRead || group_ == kGroupStepWrite) && GetStepCounter() > 0) {
    count = Count(kGroupStepWrite);
    position = (GetStepCounter() - 1) * count + index;
  }
  CDialogCom::OnSending(position, attempt);
  return count;
}

void CDlgCnffile::OnSending(int index, int attempt) { SetProgress(index, attempt); }

// ---- the end ----

void CDlgCnffile::EndComm() {
  paceTimer_->stop();
  group_ = 0;
  DeleteModbus();
  CloseProgress();
  SetStepCounter(0);
}

void CDlgCnffile::OnWriteFinished() {
  EndComm();
  const std::string product = GetItemText(kIdCtrlProduct);
  const int id = WritesParams() ? kMsgDoneWithParams : kMsgDoneStepsOnly;
  ShowMessageText(FormatOne(S(id), product), id, MbIcon::Information);
}
