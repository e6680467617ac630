/*
 * Base of the dialogs that talk to the controller. One function-static Connection, shared by all
 * of them, holds the port, settings, error flag, progress total, controller class and exchange
 * owner. Each dialog owns its CModbus exchange and progress window. BeginComm checks the port,
 * ends any other owner's exchange, sets the group flags, shows progress and sends the first
 * request. Replies come back through the virtual OnSending, OnRecvData and OnSendError, and
 * EndComm stops the exchange, closes the window and reports svNo_.
 */
#include "operations/CDialogCom.h"

#include "link/CCommand.h"
#include "link/CModbus.h"
#include "link/RequestGroupIds.h"
#include "operations/RegisteredMessages.h"
#include "platform/IPrompt.h"
#include "platform/StringTable.h"

using namespace RequestGroupIds;

namespace {

// The state of the connection, shared by every communicating dialog (UI thread only).
struct Connection {
  CComport* port = nullptr;
  PortHandle handle{};
  PortSettings settings{0, 0, 0};
  bool portError = false;
  // 1 for the step-record groups, else 0; set by SelectCommand.
  int stepCounter = 0;
  // The request count of the selected group, or a range set by SetProgressRange.
  int progressTotal = 0;
  // Stays Full until ClassifyController or an error sets another class.
  int controllerClass = CDialogCom::kClassFull;
  // The dialog whose CModbus was created last; only that dialog's DeleteModbus clears it.
  CDialogCom* exchangeOwner = nullptr;
};

// A function-local static, built on first use.
Connection& Conn() {
  static Connection connection;
  return connection;
}

constexpr int kMsgCommError = 1202;
constexpr int kMsgPortOpen = 1101;
constexpr int kMsgCountermeasures = 900;
constexpr int kMsgCheckPort = 1102;
constexpr int kMsgNoComm = 1109;
constexpr int kMsgBackupOnly = 1900;
constexpr int kMsgUnusable = 1904;

}  // namespace

CDialogCom::CDialogCom(int templateId, QWidget* parent) : DialogBase(templateId, parent) {}

CDialogCom::~CDialogCom() {
  // No reply may reach a dialog that is gone: the exchange stops first.
  DeleteModbus();
  progress_.reset();
}

// ---- the five operations ----

void CDialogCom::OnRecvData(SendStatus*) {}

// error 1 means the request was not written, which gives the port box; anything else gives the
// generic error box.
void CDialogCom::OnSendError(int index, int attempt, int error) {
  if (progress_) progress_->SetProgress(index, attempt);
  if (error)
    ShowPortOpenError();
  else
    ShowMessage(kMsgCommError, MbIcon::Error);
  EndComm();
}

void CDialogCom::OnSending(int index, int attempt) {
  if (progress_) progress_->SetProgress(index, attempt);
}

void CDialogCom::EndComm() {
  DeleteModbus();
  CloseProgress();
  // svNo_ is sent as it stands, after the exchange and the window are gone.
  if (IMessageDispatcher* dispatcher = GetMessageDispatcher())
    dispatcher->Send(WM_SAVE_SVNO, reinterpret_cast<WParam>(this), svNo_);
}

// Returns 0 only for Full; backup-only and every other class, no-SV-number included, show a
// warning and return 1.
int CDialogCom::CheckController() {
  switch (GetControllerClass()) {
    case kClassFull:
      return 0;
    case kClassBackupOnly:
      ShowMessage(kMsgBackupOnly, MbIcon::Warning);
      return 1;
    default:
      ShowMessage(kMsgUnusable, MbIcon::Warning);
      return 1;
  }
}

// ---- exchange ----

void CDialogCom::BeginComm(int group, int show, const std::string& text) {
  const Connection& c = Conn();
  // portError is set by ShowPortOpenError and cleared by SetConnection, SetPortError or
  // ResetConnection.
  if (!IsPortOpen(c.handle) || c.portError) {
    ShowPortOpenError();
    return;
  }
  // Never more than one exchange on the port: one that another dialog still
  // runs (a page's check behind a tab) ends first.
  if (CDialogCom* other = GetExchangeOwner(); other && other != this) other->EndComm();
  // This dialog's own earlier exchange also stops before a new one is made, so at most one exists.
  DeleteModbus();
  SelectCommand(group);
  ShowProgress(show, text);
  CreateModbus(group);
  modbus_->SendCurrent();  // its messages may end the exchange: nothing follows
}

void CDialogCom::CreateModbus(int group) {
  const Connection& c = Conn();
  // The owner travels as lParam of the exchange's messages; the main window
  // turns it back into this CDialogCom.
  modbus_ = std::make_unique<CModbus>(static_cast<void*>(this), c.port, c.handle, static_cast<std::uint32_t>(c.settings.id),
                                      static_cast<std::uint32_t>(group));
  // Recorded so that BeginComm in another dialog can end this exchange.
  Conn().exchangeOwner = this;
}

void CDialogCom::StartCommand(int group, int show, const std::string& text) {
  StartCommandEx(group, show, text, nullptr);
}

// Reuses the running exchange, so no new CModbus is made; without one, only the flags and the
// window change.
void CDialogCom::StartCommandEx(int group, int show, const std::string& text, const std::uint8_t* data) {
  SelectCommand(group);
  // The window is closed every time and reopened only when show is set, with the new group's
  // total.
  CloseProgress();
  ShowProgress(show, text);
  if (!modbus_) return;
  modbus_->SetRequestGroup(static_cast<std::uint32_t>(group));
  if (data) modbus_->SetDataPointer(data);
  modbus_->SendCurrent();
}

void CDialogCom::SelectCommand(int group) {
  Connection& c = Conn();
  c.progressTotal = static_cast<int>(CCommand().GetRequestCount(static_cast<std::uint32_t>(group)));
  // Step-record groups start the shared counter at 1.
  c.stepCounter = (group == kGroupStepRead || group == kGroupStepWrite) ? 1 : 0;
  // reg0CPhase_ is 1 for the mark group, 2 for the final mark and 0 for all others.
  reg0CPhase_ = group == kGroupMark ? 1 : group == kGroupFinalMark ? 2 : 0;
  encClrFlag_ = group == kGroupEncClr;
  dateCodeFlag_ = group == kGroupDateCode;
  checkFlag_ = group == kGroupCheck;
  writingFlag_ = group == kGroupParamWrite || group == kGroupStepWrite;
}

void CDialogCom::DeleteModbus() {
  if (!modbus_) return;
  // modbus_ is already null before Stop runs.
  std::unique_ptr<CModbus> exchange = std::move(modbus_);
  if (Conn().exchangeOwner == this) Conn().exchangeOwner = nullptr;
  exchange->Stop();
}

// ---- progress window ----

void CDialogCom::ShowProgress(int show, const std::string& text) {
  // show 0 keeps any window that is open, as the scan's re-tune does.
  if (!show) return;
  progress_ = std::make_unique<CDlgPrgress>();
  progress_->CreatePopup(this);
  progress_->SetOwner(this, Conn().progressTotal);
  progress_->SetText(text);
  // The dialog stays disabled while the window shows; CloseProgress enables it again.
  EnableDialog(false);
  progress_->show();
}

void CDialogCom::CloseProgress() {
  if (!progress_) return;
  EnableDialog(true);
  // progress_ is empty before DestroyWindow runs.
  std::unique_ptr<CDlgPrgress> window = std::move(progress_);
  window->DestroyWindow();
}

void CDialogCom::SetProgressRange(int total) {
  // Without a window the call is ignored and the shared total stays as it was.
  if (!progress_) return;
  progress_->SetTotal(total);
  Conn().progressTotal = total;
}

void CDialogCom::SetProgressText(const std::string& text) {
  if (progress_) progress_->SetText(text);
}

// ---- error boxes ----

void CDialogCom::ShowPortOpenError() {
  // The flag blocks BeginComm until SetConnection clears it.
  Conn().portError = true;
  // Without an SV number read, the class becomes kClassNoSvNo.
  if (svNo_ == kNoSvNo) SetControllerClass(kClassNoSvNo);
  const std::string text = StringTable::Load(kMsgPortOpen) + "\n" + StringTable::Load(kMsgCountermeasures) + "\n" +
                           StringTable::Load(kMsgCheckPort);
  ShowMessageText(text, kMsgPortOpen, MbIcon::Error);
}

void CDialogCom::ShowNoCommError() {
  if (svNo_ == kNoSvNo) SetControllerClass(kClassNoSvNo);
  ShowMessage(kMsgNoComm, MbIcon::Error);
}

void CDialogCom::ReturnToTop() {
  if (modbus_ || progress_) EndComm();
  // The dialog ends with 3, and WM_RTN_TOP is posted rather than sent.
  EndDialog(3);
  if (IMessageDispatcher* dispatcher = GetMessageDispatcher())
    dispatcher->Post(WM_RTN_TOP, reinterpret_cast<WParam>(this), 0);
}

// ---- keys and closing ----

DialogBase::KeyAction CDialogCom::PreTranslateKey(int qtKey) {
  return SwallowEnterCloseOnEscape(qtKey);
}

// Only a running exchange is ended: a dialog closed without one has read no
// SV number and reports none, so the Function page keeps the number it has.
void CDialogCom::OnDestroy() {
  if (modbus_) EndComm();
}

// ---- statics ----

int CDialogCom::ClassifyController(int svNo, int aplNo) {
  int cls = kClassUnusable;
  // For example, SV 320 with APL 20099 is Full, SV 320 with APL 20000 is backup-only, SV 150 with
  // APL 10100 is Full, and any SV below 100 is unusable.
  if (svNo >= 300)
    cls = aplNo == 20099 ? kClassFull : kClassBackupOnly;
  else if (svNo >= 100)
    cls = (aplNo >= 10099 && aplNo < 20000) ? kClassFull : kClassBackupOnly;
  SetControllerClass(cls);
  return cls;
}

CDialogCom* CDialogCom::GetExchangeOwner() { return Conn().exchangeOwner; }

int CDialogCom::GetControllerClass() { return Conn().controllerClass; }
void CDialogCom::SetControllerClass(int controllerClass) { Conn().controllerClass = controllerClass; }

void CDialogCom::SetConnection(CComport* port, PortHandle handle, const PortSettings& settings) {
  Connection& c = Conn();
  c.port = port;
  c.handle = handle;
  c.settings = settings;
  c.portError = false;
}

CComport* CDialogCom::GetPort() { return Conn().port; }
PortHandle CDialogCom::GetPortHandle() { return Conn().handle; }
int CDialogCom::GetComPortNo() { return Conn().settings.port; }
int CDialogCom::GetBaudRate() { return Conn().settings.baudRate; }
int CDialogCom::GetControllerId() { return Conn().settings.id; }
bool CDialogCom::GetPortError() { return Conn().portError; }
void CDialogCom::SetPortError(bool error) { Conn().portError = error; }
int CDialogCom::GetStepCounter() { return Conn().stepCounter; }
void CDialogCom::SetStepCounter(int step) { Conn().stepCounter = step; }
int CDialogCom::GetProgressTotal() { return Conn().progressTotal; }
void CDialogCom::SetProgressTotal(int total) { Conn().progressTotal = total; }
// Port, handle, settings, error flag, counters and class all return to their defaults.
void CDialogCom::ResetConnection() {
  CDialogCom* owner = Conn().exchangeOwner;
  Conn() = Connection{};
  Conn().exchangeOwner = owner;  // a running exchange keeps its owner
}
